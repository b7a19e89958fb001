"""Documents per second on one machine: the vesk command with --jobs 0 against vesk.dask on a
local cluster, over copies of the shared corpus.

Usage: python3 batch_rate.py --vesk build/vesk [--copies 10] [--workers N] [--runs 3]

Copies the corpus documents COPIES times into a temporary folder, then times, best of RUNS:
the command over all of them with --jobs 0 and -q, writing to standard output (sent
nowhere); the command with -m over a fresh copy; and vesk.dask.repair_files into an output
folder, on a LocalCluster of WORKERS single-threaded worker processes (default: every
core), started once before the timed runs. Prints one line per way, with documents per
second. The machine is shared: read the figures as ratios measured in the same run.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import vesk
import vesk.dask


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vesk", required=True)
    parser.add_argument("--corpus", default=os.path.join(os.path.dirname(__file__), "..", "..", "..", "..",
                                                         "shared", "corpus"))
    parser.add_argument("--copies", type=int, default=10)
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    import distributed

    documents = list(vesk.walk_documents(os.path.normpath(args.corpus)))
    top = tempfile.mkdtemp(prefix="vesk-batch-rate-")
    try:
        source = os.path.join(top, "in")
        for k in range(args.copies):
            for path in documents:
                target = os.path.join(source, "copy%02d" % k, os.path.relpath(path, args.corpus))
                os.makedirs(os.path.dirname(target), exist_ok=True)
                shutil.copyfile(path, target)
        count = len(documents) * args.copies
        env = {k: v for k, v in os.environ.items() if k not in ("HTML_VESK",)}

        def best(run):
            times = []
            for _ in range(args.runs):
                start = time.perf_counter()
                run()
                times.append(time.perf_counter() - start)
            return min(times)

        def command_stdout():
            subprocess.run([args.vesk, "--jobs", "0", "-q", source], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=env)

        def command_modify():
            work = os.path.join(top, "modify")
            shutil.rmtree(work, ignore_errors=True)
            shutil.copytree(source, work)
            start = time.perf_counter()
            subprocess.run([args.vesk, "--jobs", "0", "-q", "-m", work], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=env)
            return time.perf_counter() - start

        started = time.perf_counter()
        cluster = distributed.LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                                           host="127.0.0.1", dashboard_address=None)
        client = distributed.Client(cluster)
        client.run(vesk.library_version)  # each worker loads the library before the clock starts
        start_up = time.perf_counter() - started

        def dask_files():
            out = os.path.join(top, "out")
            shutil.rmtree(out, ignore_errors=True)
            vesk.dask.repair_files([source], out, client, quiet=True)

        results = [("vesk --jobs 0, to standard output", best(command_stdout)),
                   ("vesk --jobs 0 -m, back over the files", min(command_modify() for _ in range(args.runs))),
                   ("vesk.dask.repair_files, %d workers" % args.workers, best(dask_files))]
        client.close()
        cluster.close()
        print("%d documents (%d copies of %d), %d cores" % (count, args.copies, len(documents), os.cpu_count() or 1))
        for name, seconds in results:
            print("%-45s %7.2f s  %8.0f documents/s" % (name, seconds, count / seconds))
        print("%-45s %7.2f s" % ("(starting the local cluster, once)", start_up))
    finally:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
