"""python3 -m vesk.dask [--scheduler ADDRESS] --output DIR [options] PATH...

Repairs the documents that the paths name (folders walked as the vesk command walks them)
on a Dask cluster, and writes each under DIR at its path relative to the common root of the
paths. Without --scheduler, a local cluster runs on every core of this machine. The options
are the vesk command's common switches and --name value pairs, applied to every document;
-modify, -output, -file and --check do not apply to a batch.

Each document's messages are written on standard error in the order of the documents, as
the command writes them; then one line of totals and a line for each file without an
output. On a terminal a progress bar stands below them. The exit status is 2 when any
document had errors or a file gave no output, 1 when any had warnings, else 0.
"""
import os
import sys
from typing import Dict, List, Optional

import vesk
from vesk import _command
import vesk.dask as batch

USAGE_EXTRA = ("\n\n--scheduler ADDRESS  the Dask scheduler (default: a local cluster on every core)\n"
               "--output DIR         where the repaired documents go (required)\n"
               "--partition-size N   documents per task (default: about four tasks per worker)\n")


class ProgressBar:
    """A one-line bar on a terminal, cleared for the lines written above it."""

    def __init__(self, stream) -> None:
        self.stream = stream
        self.shown = False
        self.done = 0
        self.total = 0

    def update(self, done: int, total: int) -> None:
        self.done, self.total = done, total
        width = 40
        filled = width * done // total if total else width
        self.stream.write("\r\x1b[K[%s%s] %d/%d documents" % ("#" * filled, "." * (width - filled), done, total))
        self.stream.flush()
        self.shown = True

    def clear(self) -> None:
        if self.shown:
            self.stream.write("\r\x1b[K")
            self.shown = False

    def redraw(self) -> None:
        if self.total:
            self.update(self.done, self.total)


def read_options(argv: List[str]):
    """(scheduler, output folder, partition size, options, paths) from a command line, or
    exits with a message."""
    scheduler: Optional[str] = None
    output: Optional[str] = None
    partition: Optional[int] = None
    rest: List[str] = []
    i = 0
    while i < len(argv):
        a = argv[i]
        if a in ("--scheduler", "--output", "--partition-size"):
            if i + 1 >= len(argv):
                sys.exit("%s needs a value" % a)
            if a == "--scheduler":
                scheduler = argv[i + 1]
            elif a == "--output":
                output = argv[i + 1]
            else:
                partition = int(argv[i + 1])
            i += 2
            continue
        rest.append(a)
        i += 1
    options: Dict[str, str] = {}
    paths: List[str] = []
    for step in _command.read_arguments(rest):
        if step.kind == "file":
            paths.append(step.value)
        elif step.kind == "option":
            if step.value is None:
                sys.exit("--%s needs a value" % step.name)
            options[step.name] = step.value
        elif step.kind == "indent":
            options["indent"] = "auto"
        elif step.kind == "encoding":
            options["char-encoding"] = step.value
        elif step.kind == "language":
            options["language"] = step.value
        elif step.kind == "help":
            _command.print_help("python3 -m vesk.dask --output DIR", USAGE_EXTRA)
            sys.exit(0)
        elif step.kind == "version":
            print("vesk.dask, library %s" % vesk.library_version())
            sys.exit(0)
        else:
            sys.exit("%s does not apply to a batch" % {"config": "-config", "error-file": "-file"}.get(
                step.kind, "-" + (step.value or step.kind)))
    if output is None:
        sys.exit("usage: python3 -m vesk.dask [--scheduler ADDRESS] --output DIR [options] PATH...")
    if not paths:
        sys.exit("no file or folder named")
    return scheduler, output, partition, options, paths


def main(argv: Optional[List[str]] = None) -> int:
    scheduler, output, partition, options, paths = read_options(sys.argv[1:] if argv is None else argv)
    client = None
    if scheduler:
        import distributed
        client = distributed.Client(scheduler)
    bar = ProgressBar(sys.stderr) if sys.stderr.isatty() else None

    def show(result: batch.FileResult) -> None:
        if not result.report:
            return
        if bar:
            bar.clear()
        sys.stderr.write(result.report)
        if bar:
            bar.redraw()
        sys.stderr.flush()

    try:
        summary = batch.repair_files(paths, output, client, partition_size=partition, on_result=show,
                                     on_progress=bar.update if bar else None, **options)
    except vesk.OptionError as e:
        sys.exit(str(e))
    finally:
        if client is not None:
            client.close()
    if bar:
        bar.clear()
    sys.stderr.write("%d documents: %d with errors, %d with warnings, %d failures; %d bytes in, %d bytes out\n"
                     % (summary.documents, summary.errors, summary.warnings, len(summary.failures),
                        summary.bytes_in, summary.bytes_out))
    for failure in summary.failures:
        sys.stderr.write("failed: %s: %s\n" % (failure.path, failure.reason))
    sys.stderr.flush()
    if summary.errors or summary.failures:
        return 2
    return 1 if summary.warnings else 0


if __name__ == "__main__":
    sys.exit(main())
