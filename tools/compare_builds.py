#!/usr/bin/env python3
"""Runs two builds of the vesk command on every file of the shared corpus under several option
sets and reports every run whose standard output, standard error or exit status differ.

Usage: tools/compare_builds.py OLD-VESK NEW-VESK [--corpus DIR] [--sets NAME,...] [--jobs N]

A refactoring or a speed-up must leave these byte-identical; the script exits with status 1
when any run differs and prints the first lines of each difference.
"""
import argparse
import concurrent.futures
import difflib
import os
import subprocess
import sys

OPTION_SETS = {
    "default": [],
    "asxhtml": ["-asxhtml"],
    "indent": ["-indent", "-wrap", "60"],
    "xml": ["-xml"],
    "clean": ["-clean", "--force-output", "yes"],
    "ascii-upper": ["-ascii", "-upper", "-numeric", "--force-output", "yes"],
    "quiet-emacs": ["-q", "--gnu-emacs", "yes", "--show-warnings", "no", "-omit"],
    "access": ["-access", "3", "-b"],
}


def run(vesk, args, path):
    env = {k: v for k, v in os.environ.items() if k not in ("HTML_VESK", "LC_ALL", "LC_MESSAGES")}
    env["LANG"] = "C"
    try:
        p = subprocess.run([vesk] + args + [path], capture_output=True, env=env, timeout=120)
        return p.stdout, p.stderr, p.returncode
    except subprocess.TimeoutExpired:
        return b"", b"timeout", -1


def compare(old, new, name, args, path):
    a = run(old, args, path)
    b = run(new, args, path)
    if a == b:
        return None
    lines = []
    for label, x, y in (("stdout", a[0], b[0]), ("stderr", a[1], b[1])):
        if x != y:
            diff = difflib.unified_diff(x.decode("utf-8", "replace").splitlines(),
                                        y.decode("utf-8", "replace").splitlines(),
                                        "old " + label, "new " + label, lineterm="", n=1)
            lines += list(diff)[:12]
    if a[2] != b[2]:
        lines.append("status %d -> %d" % (a[2], b[2]))
    return "%s [%s]\n  %s" % (path, name, "\n  ".join(lines))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap.add_argument("--corpus", default=os.path.join(root, "..", "shared", "corpus"))
    ap.add_argument("--sets", default=",".join(OPTION_SETS))
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    opts = ap.parse_args()
    files = []
    for dirpath, _, names in os.walk(opts.corpus):
        files += [os.path.join(dirpath, n) for n in sorted(names) if n.endswith((".html", ".htm", ".xml"))]
    if not files:
        sys.exit("no corpus files under " + opts.corpus)
    sets = [s for s in opts.sets.split(",") if s]
    runs = differ = 0
    with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
        futures = [pool.submit(compare, opts.old, opts.new, s, OPTION_SETS[s], f) for s in sets for f in files]
        for fut in futures:
            runs += 1
            result = fut.result()
            if result:
                differ += 1
                if differ <= 20:
                    print(result)
    print("%d runs, %d differ" % (runs, differ))
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
