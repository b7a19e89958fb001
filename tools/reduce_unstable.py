#!/usr/bin/env python3
"""Cuts a document on which a second run of vesk changes the output down to a small one that
still shows it, and drops the options it does not need.

Usage:
  tools/reduce_unstable.py FILE [--vesk PATH] [--options "OPTIONS"]
  tools/reduce_unstable.py FINDING --fuzzer build-fuzz/fuzz/stability_fuzzer [--vesk PATH]
  tools/reduce_unstable.py FINDING... --fuzzer build-fuzz/fuzz/stability_fuzzer [--jobs N]

With --fuzzer, FILE is a finding of the stability fuzz target: the fuzzer is run on it to
learn the options it chose and where the document starts. Otherwise FILE is the document
and --options the options (as on the command line, for instance "--indent auto -clean").

A run is the command as a user runs it: `vesk -q --force-output yes OPTIONS FILE`, then the
same on its output. The input counts as unstable when the two outputs differ (or the second
run fails where the first did not). Removal of lines, then of ever smaller runs of bytes,
keeps whatever leaves it unstable; with --same-line, only what leaves the two outputs parting
the same way: the same few characters on either side of the first difference, in both (so
that the reduction does not slide to another cause; a whole line would hold a long attribute
value or text that the reduction must be free to cut). Prints the options, the reduced document and both outputs; --write DIR keeps them.

Given several files (or a folder of them, as a fuzz run leaves its findings), it reduces each,
N at a time, and prints one line for each distinct result: how many findings gave it, the
options, the reduced document, and the first line where the outputs part (both versions, cut
to the part around the first difference), most frequent first, so that a run's findings can
be sorted into classes at a glance.
"""
import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile


def vesk_env():
    env = {k: v for k, v in os.environ.items() if k not in ("HTML_VESK", "LC_ALL", "LC_MESSAGES")}
    env["LANG"] = "C"
    return env


class Runner:
    def __init__(self, vesk, work):
        self.vesk = vesk
        self.work = work
        self.env = vesk_env()
        self.count = 0

    def once(self, options, data):
        self.count += 1
        path = os.path.join(self.work, "in.html")
        with open(path, "wb") as f:
            f.write(data)
        try:
            p = subprocess.run([self.vesk, "-q", "--force-output", "yes", "--newline", "LF"] + options + [path],
                               capture_output=True, env=self.env, timeout=60)
        except subprocess.TimeoutExpired:
            return None
        if p.returncode > 2:
            return None
        return p.stdout

    def twice(self, options, data):
        first = self.once(options, data)
        if first is None:
            return None, None
        return first, self.once(options, first)


def first_difference(a, b):
    """The line number and the second output's line where the two outputs part."""
    la, lb = a.split(b"\n"), b.split(b"\n")
    for i in range(max(len(la), len(lb))):
        x = la[i] if i < len(la) else None
        y = lb[i] if i < len(lb) else None
        if x != y:
            return i + 1, y
    return 0, None


def parting(a, b, reach=8):
    """The characters on either side of the first byte where two outputs differ, in both."""
    at = 0
    while at < len(a) and at < len(b) and a[at] == b[at]:
        at += 1
    return a[max(0, at - reach):at + reach], b[max(0, at - reach):at + reach]


def unstable(runner, options, data, keep_line=None):
    first, second = runner.twice(options, data)
    if first is None:
        return False
    if second is None:
        return keep_line is None
    if first == second:
        return False
    if keep_line is not None:
        return parting(first, second) == keep_line
    return True


def reduce_units(units, still_unstable):
    """Removes chunks of the list that it stays unstable without, halving the chunk size
    down to one unit, then one unit at a time until none can go."""
    chunk = max(1, len(units) // 2)
    while True:
        i, removed = 0, False
        while i < len(units):
            trial = units[:i] + units[i + chunk:]
            if trial and still_unstable(trial):
                units, removed = trial, True
            else:
                i += chunk
        if chunk > 1:
            chunk //= 2
        elif not removed:
            return units


def reduce_document(runner, options, data, keep_line):
    def test(d):
        return unstable(runner, options, d, keep_line)

    lines = data.splitlines(keepends=True)
    lines = reduce_units(lines, lambda u: test(b"".join(u)))
    data = b"".join(lines)
    chars = [data[i:i + 1] for i in range(len(data))]
    chars = reduce_units(chars, lambda u: test(b"".join(u)))
    return b"".join(chars)


def split_options(options):
    """The command-line options as groups: a switch alone, or `--name value`."""
    groups, i = [], 0
    while i < len(options):
        if options[i].startswith("--") and i + 1 < len(options):
            groups.append(options[i:i + 2])
            i += 2
        else:
            groups.append(options[i:i + 1])
            i += 1
    return groups


def reduce_options(runner, groups, data, keep_line):
    i = 0
    while i < len(groups):
        trial = groups[:i] + groups[i + 1:]
        if unstable(runner, sum(trial, []), data, keep_line):
            groups = trial
        else:
            i += 1
    return groups


def from_finding(fuzzer, path):
    p = subprocess.run([fuzzer, path], capture_output=True, timeout=120)
    text = p.stderr.decode("utf-8", "replace")
    m = re.search(r"(?:changes the output|could not be read back) under:(.*)", text)
    if not m:
        sys.exit("the fuzzer finds nothing in %s:\n%s" % (path, text[-2000:]))
    m2 = re.search(r"the document starts at byte (\d+)", text)
    start = int(m2.group(1)) if m2 else 0
    opts = m.group(1).strip()
    options = [] if opts == "(defaults)" else shlex.split(opts)
    with open(path, "rb") as f:
        return options, f.read()[start:]


def reduce(vesk, options, data, same_line):
    """The reduced options and document with both outputs, or None when stable."""
    with tempfile.TemporaryDirectory(prefix="vesk-reduce-") as work:
        runner = Runner(vesk, work)
        first, second = runner.twice(options, data)
        if first is None or first == second:
            return None
        keep = parting(first, second) if same_line and second is not None else None
        groups = reduce_options(runner, split_options(options), data, keep)
        data = reduce_document(runner, sum(groups, []), data, keep)
        groups = reduce_options(runner, groups, data, keep)
        options = sum(groups, [])
        first, second = runner.twice(options, data)
        print("(%d runs)" % runner.count, file=sys.stderr)
        return options, data, first, second


def parting_lines(first, second, width=60):
    """The first line where the outputs part, both versions, from a little before the first
    character that differs."""
    number, _ = first_difference(first, second or b"")
    la, lb = first.split(b"\n"), (second or b"").split(b"\n")
    x = la[number - 1] if 0 < number <= len(la) else b""
    y = lb[number - 1] if 0 < number <= len(lb) else b""
    at = 0
    while at < len(x) and at < len(y) and x[at] == y[at]:
        at += 1
    start = max(0, at - width // 3)
    return tuple(repr(v[start:start + width].decode("utf-8", "backslashreplace")) for v in (x, y))


def summarise(args, paths):
    from concurrent.futures import ThreadPoolExecutor

    def one(path):
        try:
            options, data = from_finding(args.fuzzer, path) if args.fuzzer else (shlex.split(args.options),
                                                                                   open(path, "rb").read())
            return reduce(args.vesk, options, data, args.same_line)
        except (SystemExit, subprocess.TimeoutExpired, OSError):
            return None

    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(one, paths))
    counts, stable = {}, 0
    for result in results:
        if result is None:
            stable += 1
            continue
        options, data, first, second = result
        key = (" ".join(shlex.quote(o) for o in options) or "(defaults)",
               repr(data.decode("utf-8", "backslashreplace")), parting_lines(first, second))
        counts[key] = counts.get(key, 0) + 1
    for (options, data, (x, y)), n in sorted(counts.items(), key=lambda kv: (-kv[1], kv[0])):
        print("%3d  %s  %s\n       %s -> %s" % (n, options, data, x, y))
    print("%d findings, %d distinct, %d stable or not read" % (len(paths), len(counts), stable))
    return 0


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("file", nargs="+")
    ap.add_argument("--vesk", default=os.path.join(root, "build", "vesk"))
    ap.add_argument("--fuzzer")
    ap.add_argument("--options", default="")
    ap.add_argument("--same-line", action="store_true")
    ap.add_argument("--write", metavar="DIR")
    ap.add_argument("--jobs", type=int, default=4, help="findings reduced at once, given several")
    args = ap.parse_args()

    paths = []
    for name in args.file:
        if os.path.isdir(name):
            paths += sorted(os.path.join(name, f) for f in os.listdir(name))
        else:
            paths.append(name)
    if len(paths) != 1 or os.path.isdir(args.file[0]):
        return summarise(args, paths)

    if args.fuzzer:
        options, data = from_finding(args.fuzzer, paths[0])
    else:
        options = shlex.split(args.options)
        with open(paths[0], "rb") as f:
            data = f.read()

    result = reduce(args.vesk, options, data, args.same_line)
    if result is None:
        print("stable under the command: %s" % (" ".join(options) or "(defaults)"))
        return 1
    options, data, first, second = result

    print("options:", " ".join(shlex.quote(o) for o in options) or "(defaults)")
    print("input:  ", repr(data.decode("utf-8", "backslashreplace")))
    print("first:  ", repr(first.decode("utf-8", "backslashreplace")))
    print("second: ", repr((second or b"(the second run failed)").decode("utf-8", "backslashreplace")))
    if args.write:
        os.makedirs(args.write, exist_ok=True)
        for name, content in (("input.html", data), ("first.html", first), ("second.html", second or b"")):
            with open(os.path.join(args.write, name), "wb") as f:
                f.write(content)
        with open(os.path.join(args.write, "options"), "w") as f:
            f.write(" ".join(shlex.quote(o) for o in options) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
