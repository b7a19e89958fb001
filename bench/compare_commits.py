#!/usr/bin/env python3
"""Measures the vesk command as built at several commits, and the two peer commands, on the
same inputs in the same run: instructions (callgrind, one run each, which a shared machine
does not disturb), wall and CPU time (median of several runs, the commands taking turns) and
peak resident memory, plus where the instructions go by phase for the last commit.

Usage: bench/compare_commits.py [--repeat N] [--work DIR] [--markdown FILE]
                                --input FILE [--input FILE ...] LABEL=COMMIT [LABEL=COMMIT ...]

Each commit is checked out in a worktree under the work folder and built in Release. The
command runs as `vesk -q FILE` with its output written to a file; the peers as
`xmllint --html --format FILE` and `hxnormalize -x FILE` (when installed).
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Phases of the pipeline by the functions whose inclusive cost stands for them; the tree
# builder's own share is what buildDocumentTree costs beyond the tokenizer and the closing
# passes it calls.
PHASES = [
    ("reading, decoding and tokenizing", ["::getToken("]),
    ("closing passes (element checks, obsolete elements, pruning, white space)",
     ["::checkElements(", "::replaceObsoleteElements(", "::pruneEmptyElements(", "::cleanWhiteSpace("]),
    ("repairs and document-level passes", ["::repairAndTransform("]),
    ("printing and output encoding", ["::writeDocument("]),
    ("releasing the document", ["::releaseDocument("]),
]
BUILDER = "::buildDocumentTree("


def build(commit, label, work):
    tree = os.path.join(work, "src-" + label)
    if not os.path.isdir(tree):
        subprocess.run(["git", "-C", ROOT, "worktree", "add", "--detach", "-f", tree, commit], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    out = os.path.join(work, "build-" + label)
    subprocess.run(["cmake", "-S", tree, "-B", out, "-DCMAKE_BUILD_TYPE=Release", "-DVESK_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", out, "-j", str(os.cpu_count() or 2), "--target", "vesk_command"],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(out, "vesk")


def run_timed(argv, out_path):
    """Wall seconds, CPU seconds (user + system) and peak resident MB of one run."""
    with open(out_path, "wb") as out, open(os.devnull, "wb") as err:
        start = time.perf_counter()
        p = subprocess.Popen(argv, stdout=out, stderr=err)
        _, _, usage = os.wait4(p.pid, 0)
        wall = time.perf_counter() - start
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def instructions(argv, work, keep=None):
    target = keep or os.devnull
    p = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + target] + argv,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    m = re.search(r"Collected : (\d+)", p.stderr)
    return int(m.group(1)) if m else None


def phase_shares(profile):
    """The program's instructions and each phase's, from a callgrind profile."""
    out = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", profile],
                         capture_output=True, text=True).stdout
    total = None
    seen = {}
    for line in out.splitlines():
        m = re.match(r"\s*([\d,]+) \(\s*[\d.]+%\)\s+(.*)$", line)
        if not m:
            continue
        value = int(m.group(1).replace(",", ""))
        name = m.group(2)
        if "PROGRAM TOTALS" in name:
            total = value
            continue
        for key in [BUILDER] + [k for _, keys in PHASES for k in keys]:
            if key in name:
                seen[key] = max(seen.get(key, 0), value)
    costs = {phase: sum(seen.get(k, 0) for k in keys) for phase, keys in PHASES}
    if BUILDER in seen:
        inside = costs[PHASES[0][0]] + costs[PHASES[1][0]]
        costs["building the tree proper"] = max(0, seen[BUILDER] - inside)
    return total, costs


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--repeat", type=int, default=5)
    ap.add_argument("--work")
    ap.add_argument("--markdown")
    ap.add_argument("--input", action="append", required=True)
    ap.add_argument("commits", nargs="+", metavar="LABEL=COMMIT")
    args = ap.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="vesk-commits-")
    os.makedirs(work, exist_ok=True)

    commands = []
    for spec in args.commits:
        label, _, commit = spec.partition("=")
        commands.append(("vesk " + label, [build(commit, label, work), "-q"]))
    peers = [("xmllint --html --format", ["xmllint", "--html", "--format"]), ("hxnormalize -x", ["hxnormalize", "-x"])]
    present = [(n, a) for n, a in peers if subprocess.run(["sh", "-c", "command -v " + a[0]],
                                                             stdout=subprocess.DEVNULL).returncode == 0]

    md = []
    for path in args.input:
        size = os.path.getsize(path) / 1e6
        md.append("\n#### %s (%.1f MB)\n" % (os.path.basename(path), size))
        md.append("| command | instructions | wall s | CPU s | MB/s (wall) | peak MB | peak / input |")
        md.append("|---|---:|---:|---:|---:|---:|---:|")
        runs = {name: [] for name, _ in commands + present}
        everyone = commands + present
        for name, argv in everyone:  # a first round, not counted: the input in the file cache
            run_timed(argv + [path], os.path.join(work, "out.html"))
        for r in range(args.repeat):
            # Each round in another order, so that no command always runs first or after the same one.
            for name, argv in everyone[r % len(everyone):] + everyone[:r % len(everyone)]:
                runs[name].append(run_timed(argv + [path], os.path.join(work, "out.html")))
        for name, argv in commands + present:
            count = instructions(argv + [path], work) if name.startswith("vesk") else None
            wall = statistics.median(r[0] for r in runs[name])
            cpu = statistics.median(r[1] for r in runs[name])
            peak = max(r[2] for r in runs[name])
            md.append("| %s | %s | %.3f | %.3f | %.1f | %.1f | %.2fx |" % (
                name, "{:,}".format(count) if count else "-", wall, cpu, size / wall, peak, peak / size))
        last_name, last_argv = commands[-1]
        profile = os.path.join(work, "profile.out")
        instructions(last_argv + [path], work, keep=profile)
        total, costs = phase_shares(profile)
        if total:
            md.append("\nWhere the instructions of %s go (inclusive shares):\n" % last_name)
            md.append("| phase | share |")
            md.append("|---|---:|")
            order = [PHASES[0][0], "building the tree proper"] + [p for p, _ in PHASES[1:]]
            for phase in order:
                if costs.get(phase):
                    md.append("| %s | %.0f%% |" % (phase, 100.0 * costs[phase] / total))
        print("measured " + path, file=sys.stderr, flush=True)
    text = "\n".join(md) + "\n"
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
