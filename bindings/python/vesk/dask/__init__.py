"""Batches of documents on a Dask cluster.

    >>> import dask.bag, vesk.dask
    >>> bag = dask.bag.from_sequence(["<p>one", "<p>two"], npartitions=2)
    >>> [r.status for r in vesk.dask.repair_bag(bag, show_body_only=True).compute()]
    [0, 0]

repair_bag turns a bag of documents into a bag of vesk.Result; repair_files reads, repairs
and writes files on the workers and returns a Summary. Each worker process loads the vesk
library once, on its first document, so every machine of the cluster needs the package
installed (pip install, or cmake --install) and the files where the workers can reach them
under the same paths (a shared file system) for repair_files.

What comes out is byte for byte what the vesk command gives for each document on its own
with the same options (``vesk --name value ... FILE``): the same output, exit status and
messages (Result.report + Result.closing is its standard error).
"""
import math
import os
from dataclasses import dataclass, field
from typing import Callable, Dict, Iterable, List, NamedTuple, Optional, Sequence, Tuple, Union

import vesk

__all__ = ["repair_bag", "repair_files", "Summary", "Failure", "FileResult", "collect_documents"]

# Options that would send documents elsewhere than the output folder.
_REFUSED = ("write-back", "output-file", "error-file", "check-formatted")


class Failure(NamedTuple):
    """A file that gave no output, and why."""
    path: str
    reason: str


class FileResult(NamedTuple):
    """What happened to one file of repair_files.

    output_path is where the document was written (None when it was not), status the exit
    status of the command for the file alone, errors and warnings its counts, report and
    closing its messages as the command writes them (see vesk.Result), failure why there is
    no output (None when there is one)."""
    path: str
    output_path: Optional[str]
    status: int
    errors: int
    warnings: int
    report: str
    closing: str
    bytes_in: int
    bytes_out: int
    failure: Optional[str]


@dataclass
class Summary:
    """The totals of repair_files.

    documents: files processed; errors: of them, those with errors; warnings: those with
    warnings and no errors; failures: every file without an output, with the reason (not
    read, kept back by its errors, not written), and every folder that held no document or
    could not be read; bytes_in and bytes_out: the sizes of the files read and written."""
    documents: int = 0
    errors: int = 0
    warnings: int = 0
    failures: List[Failure] = field(default_factory=list)
    bytes_in: int = 0
    bytes_out: int = 0

    def add(self, result: FileResult) -> None:
        self.documents += 1
        if result.errors > 0:
            self.errors += 1
        elif result.warnings > 0:
            self.warnings += 1
        if result.failure is not None:
            self.failures.append(Failure(result.path, result.failure))
        self.bytes_in += result.bytes_in
        self.bytes_out += result.bytes_out


def _check_options(options: Dict[str, vesk.OptionValue]) -> None:
    """Refuses on the client what every worker would refuse."""
    for name in options:
        if name.replace("_", "-") in _REFUSED:
            raise vesk.OptionError("option %r does not apply to a batch: outputs go to the output folder" % name)
    with vesk.Document() as doc:
        doc.set_options(options)


def _repair_partition(documents: Iterable[Union[str, bytes]], options: Dict[str, vesk.OptionValue]) -> List[vesk.Result]:
    return [vesk.repair(document, **options) for document in documents]


def repair_bag(bag, **options: vesk.OptionValue):
    """A bag of documents (str or bytes) to a bag of vesk.Result(output, status, messages), one
    for each, in order; options as for vesk.repair. Raises OptionError at once (on the
    client) for an option the library refuses."""
    with vesk.Document() as doc:
        doc.set_options(options)
    return bag.map_partitions(_repair_partition, options)


def _write_atomically(path: str, data: bytes) -> None:
    folder = os.path.dirname(path)
    if folder:
        os.makedirs(folder, exist_ok=True)
    temporary = "%s.vesk-%d" % (path, os.getpid())
    try:
        with open(temporary, "wb") as f:
            f.write(data)
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise


def _process_file(path: str, output_path: str, options: Dict[str, vesk.OptionValue]) -> FileResult:
    try:
        bytes_in = os.path.getsize(path)
    except OSError:
        bytes_in = 0
    try:
        result, read, produced, errors, warnings = vesk._run_file(path, options)
    except Exception as e:  # anything else the library raised for this file alone
        return FileResult(path, None, 2, 0, 0, "", "", bytes_in, 0, "not processed: %s" % e)
    failure = None
    written = None
    if not read:
        said = [m.text for m in result.messages if m.level == vesk.Level.DOCUMENT and m.text]
        failure = "not read: " + (said[0].strip() if said else "the file could not be read")
    elif not produced:
        failure = ("not written: the document has errors (force_output writes it)" if errors
                   else "not written: markup is off")
    else:
        try:
            _write_atomically(output_path, result.output)
            written = output_path
        except OSError as e:
            failure = "not written: %s" % e
    return FileResult(path, written, result.status, errors, warnings, result.report, result.closing,
                      bytes_in, len(result.output) if written else 0, failure)


def _process_files(items: Sequence[Tuple[str, str]], options: Dict[str, vesk.OptionValue]) -> List[FileResult]:
    return [_process_file(path, output_path, options) for path, output_path in items]


def collect_documents(paths: Iterable[Union[str, os.PathLike]], xml: bool = False
                      ) -> Tuple[List[str], str, List[Failure]]:
    """The documents that paths name, as the command takes them (a folder stands for the
    documents under it), the common root of the paths, and the folders that gave nothing."""
    documents: List[str] = []
    roots: List[str] = []
    problems: List[Failure] = []
    for path in paths:
        path = os.fspath(path)
        if os.path.isdir(path):
            roots.append(os.path.abspath(path))
            unreadable: List[str] = []
            found = list(vesk.walk_documents(path, xml, unreadable=unreadable.append))
            problems.extend(Failure(folder, "folder not read") for folder in unreadable)
            if not found and not unreadable:
                problems.append(Failure(path, "no document in the folder"))
            documents.extend(found)
        else:
            roots.append(os.path.dirname(os.path.abspath(path)))
            documents.append(path)
    root = os.path.commonpath(roots) if roots else os.getcwd()
    return documents, root, problems


def _client_or_local(client):
    """The client given, else the current one, else a local cluster on every core (closed
    by the caller through the second value)."""
    if client is not None:
        return client, None
    import distributed
    try:
        return distributed.get_client(), None
    except ValueError:
        pass
    cluster = distributed.LocalCluster(n_workers=os.cpu_count() or 1, threads_per_worker=1, processes=True,
                                       dashboard_address=None)
    client = distributed.Client(cluster)
    return client, (client, cluster)


def repair_files(paths: Iterable[Union[str, os.PathLike]], out_dir: Union[str, os.PathLike], client=None, *,
                 partition_size: Optional[int] = None,
                 on_result: Optional[Callable[[FileResult], None]] = None,
                 on_progress: Optional[Callable[[int, int], None]] = None,
                 **options: vesk.OptionValue) -> Summary:
    """Reads, repairs and writes each file on the workers of a Dask cluster.

    paths are files and folders (walked for documents as the command walks them); each
    document is written under out_dir at its path relative to the common root of paths.
    client is a distributed.Client (None: the current client, else a local cluster on every
    core for the call). Files go to the workers in partitions of partition_size (default:
    about four per worker, at most 64 files each); a worker lost mid-batch costs nothing,
    as Dask runs its partitions again elsewhere. on_result, when given, is called on the
    client with each FileResult in the order of the documents; on_progress with the number
    of documents done and the total. Options as for vesk.repair; write_back, output_file,
    error_file and check_formatted are refused. Returns the Summary."""
    _check_options(options)
    import distributed
    documents, root, problems = collect_documents(paths, bool(options.get("input_xml") or options.get("input-xml")))
    out_dir = os.path.abspath(os.fspath(out_dir))
    items = [(path, os.path.join(out_dir, os.path.relpath(os.path.abspath(path), root))) for path in documents]
    summary = Summary()
    summary.failures.extend(problems)
    if not items:
        return summary
    client, owned = _client_or_local(client)
    try:
        if partition_size is None:
            workers = max(1, len(client.scheduler_info().get("workers", {})))
            partition_size = max(1, min(64, math.ceil(len(items) / (4 * workers))))
        chunks = [items[k:k + partition_size] for k in range(0, len(items), partition_size)]
        futures = client.map(_process_files, chunks, [options] * len(chunks), pure=False)
        index = {future.key: k for k, future in enumerate(futures)}
        done: Dict[int, List[FileResult]] = {}
        next_chunk = 0
        finished = 0
        for future, results in distributed.as_completed(futures, with_results=True):
            done[index[future.key]] = results
            finished += len(results)
            while next_chunk in done:
                for result in done.pop(next_chunk):
                    summary.add(result)
                    if on_result:
                        on_result(result)
                next_chunk += 1
            if on_progress:
                on_progress(finished, len(items))
    finally:
        if owned:
            owned[0].close()
            owned[1].close()
    return summary
