"""Batches on a local Dask cluster of two worker processes: every document of the corpus
comes out as the command writes it, and a worker killed mid-batch loses none."""
import os
import signal
import threading

import pytest

from conftest import run_each

import vesk

dask_bag = pytest.importorskip("dask.bag")
import vesk.dask  # noqa: E402

# Option sets as repair_files takes them, and as the command takes them.
OPTION_SETS = [
    {},
    {"indent": "auto", "clean": True, "wrap": 60, "output_xhtml": True, "accessibility_check": 2},
]


def command_args(options):
    args = []
    for name, value in options.items():
        args += ["--" + name.replace("_", "-"), vesk._option_text(value)]
    return args


def expected_output(root, out_dir, path):
    return os.path.join(out_dir, os.path.relpath(path, root))


@pytest.mark.parametrize("options", OPTION_SETS, ids=["defaults", "indent-clean-xhtml-access"])
def test_every_corpus_document_as_the_command_writes_it(client, command, corpus, tmp_path, options):
    # Every file of the corpus, named one by one (its README too, read as a document).
    documents = sorted(os.path.join(folder, name) for folder, _, names in os.walk(corpus) for name in names)
    assert len(documents) > 900
    reports = {}
    summary = vesk.dask.repair_files(documents, str(tmp_path), client,
                                     on_result=lambda r: reports.__setitem__(r.path, r), **options)
    want = run_each(command, command_args(options), documents)
    assert list(reports) == documents  # every one, in order
    assert summary.documents == len(documents)
    differing = []
    for path in documents:
        stdout, stderr, status = want[path]
        result = reports[path]
        target = expected_output(corpus, str(tmp_path), path)
        written = open(target, "rb").read() if os.path.exists(target) else None
        if written != (stdout if stdout else None) or (result.report + result.closing).encode() != stderr \
                or result.status != status:
            differing.append(path)
    assert differing == []
    # Every document that the command fails on is named among the failures, with why: kept
    # back by its errors, or not read (an empty file cannot be).
    failing = [path for path in documents if want[path][2] == 2]
    assert sorted(f.path for f in summary.failures) == sorted(failing)
    unread = [f for f in summary.failures if f.reason.startswith("not read")]
    assert summary.errors == len(failing) - len(unread)
    assert summary.bytes_in == sum(os.path.getsize(p) for p in documents)
    assert summary.bytes_out == sum(len(want[p][0]) for p in documents)


def test_a_bag_of_texts_and_bytes_gives_what_the_command_writes_from_standard_input(client, command, corpus):
    paths = sorted(vesk.walk_documents(os.path.join(corpus, "html5lib")))[::20]
    data = [open(p, "rb").read() for p in paths]
    # Texts come back as texts; bytes as bytes.
    inputs = [d if k % 2 else d.decode("utf-8", "surrogateescape") for k, d in enumerate(data)]
    bag = dask_bag.from_sequence(inputs, npartitions=4)
    results = vesk.dask.repair_bag(bag, vesk_mark=False).compute()
    want = run_each(command, ["--vesk-mark", "no"], paths, stdin_from_file=True)
    assert len(results) == len(paths)
    for k, (path, result) in enumerate(zip(paths, results)):
        stdout, stderr, status = want[path]
        output = result.output if isinstance(result.output, bytes) else result.output.encode("utf-8", "surrogateescape")
        assert isinstance(result.output, bytes) == bool(k % 2)
        assert output == stdout, path
        assert (result.report + result.closing).encode() == stderr, path
        assert result.status == min(status, 2), path


def test_options_the_library_refuses_are_refused_on_the_client(client, tmp_path):
    with pytest.raises(vesk.OptionError):
        vesk.dask.repair_bag(dask_bag.from_sequence(["<p>x"]), wrap="wide")
    with pytest.raises(vesk.OptionError):
        vesk.dask.repair_files([str(tmp_path)], str(tmp_path / "out"), client, write_back=True)


def test_a_worker_killed_mid_batch_loses_no_document(cluster, command, corpus, tmp_path):
    import distributed
    # The largest page many times over, one document per task, so that the batch lasts while
    # a worker dies.
    pages = os.path.join(corpus, "pages")
    biggest = max(vesk.walk_documents(pages), key=os.path.getsize)
    source = tmp_path / "in"
    source.mkdir()
    data = open(biggest, "rb").read()
    for k in range(120):
        (source / ("page-%03d.html" % k)).write_bytes(data)
    stdout, _, _ = run_each(command, [], [biggest])[biggest]
    with distributed.Client(cluster) as c:
        pids = c.run(os.getpid)
        killed = []
        lock = threading.Lock()

        def kill_once(done, total):
            with lock:
                if killed or done < 5:
                    return
                busy = [w for w, tasks in c.processing().items() if tasks]
                if busy:
                    os.kill(pids[busy[0]], signal.SIGKILL)
                    killed.append(busy[0])

        summary = vesk.dask.repair_files([str(source)], str(tmp_path / "out"), c, partition_size=1,
                                         on_progress=kill_once)
        assert killed, "no worker was busy to be killed"
    assert summary.documents == 120 and summary.failures == []
    written = sorted(os.listdir(tmp_path / "out"))
    assert written == sorted(os.listdir(source))
    assert all((tmp_path / "out" / name).read_bytes() == stdout for name in written)


def test_the_batch_command_writes_the_outputs_and_the_messages_in_order(cluster, command, corpus, tmp_path):
    import subprocess
    import sys
    from conftest import command_environment
    docs = os.path.join(corpus, "docs")
    pages = os.path.join(corpus, "pages")
    args = ["-i", "--wrap", "72", "--vesk-mark", "no"]
    p = subprocess.run([sys.executable, "-m", "vesk.dask", "--scheduler", cluster.scheduler_address,
                        "--output", str(tmp_path / "out")] + args + [docs, pages, os.path.join(corpus, "missing.html")],
                       capture_output=True, env=command_environment(), cwd=str(tmp_path))
    documents = list(vesk.walk_documents(docs)) + list(vesk.walk_documents(pages))
    want = run_each(command, args, documents)
    # The messages of every document in order, as the command writes them, then the totals.
    reports = [vesk.repair_file(path, indent="auto", wrap=72, vesk_mark=False).report for path in documents]
    missing_path = os.path.join(corpus, "missing.html")
    missing = vesk.repair_file(missing_path).report
    lines = p.stderr.decode()
    assert lines.startswith("".join(reports) + missing)
    tail = lines[len("".join(reports) + missing):].splitlines()
    assert tail[0].startswith("%d documents: " % (len(documents) + 1))
    assert tail[1:] == ['failed: %s: not read: "%s" is not a file!' % (missing_path, missing_path)]
    assert p.returncode == 2
    root = os.path.dirname(docs)
    for path in documents:
        with open(os.path.join(tmp_path, "out", os.path.relpath(path, root)), "rb") as f:
            assert f.read() == want[path][0], path
