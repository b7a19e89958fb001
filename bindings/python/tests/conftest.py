"""Fixtures of the package's tests: the vesk command to compare with, the shared corpus, and
a local Dask cluster of two worker processes on this machine.

The tests run against the installed package (pip install into a virtual environment, see
.ci/run), from a folder outside the source tree; VESK_COMMAND names the command (default:
build/vesk of the source tree)."""
import concurrent.futures
import os
import subprocess

import pytest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
CORPUS = os.path.normpath(os.path.join(ROOT, "..", "shared", "corpus"))


def command_environment():
    env = {k: v for k, v in os.environ.items() if k not in ("HTML_VESK", "LC_ALL", "LC_MESSAGES", "VESK_LIBRARY")}
    env["LANG"] = "C"
    return env


@pytest.fixture(scope="session")
def command():
    path = os.environ.get("VESK_COMMAND") or os.path.join(ROOT, "build", "vesk")
    if not os.access(path, os.X_OK):
        pytest.skip("no vesk command at %s (set VESK_COMMAND)" % path)
    return path


@pytest.fixture(scope="session")
def corpus():
    if not os.path.isdir(CORPUS):
        pytest.skip("no corpus at %s" % CORPUS)
    return CORPUS


def run_command(command, args, cwd=None, stdin=None):
    """(stdout, stderr, status) of the command."""
    p = subprocess.run([command] + list(args), cwd=cwd, input=stdin if stdin is not None else b"",
                       capture_output=True, env=command_environment())
    return p.stdout, p.stderr, p.returncode


def run_each(command, args, paths, stdin_from_file=False):
    """The command on each path alone, on several processes: {path: (stdout, stderr, status)}."""
    def one(path):
        if stdin_from_file:
            with open(path, "rb") as f:
                return path, run_command(command, args, stdin=f.read())
        return path, run_command(command, list(args) + [path])
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        return dict(pool.map(one, paths))


@pytest.fixture(scope="session")
def cluster():
    distributed = pytest.importorskip("distributed")
    # Two worker processes, reached over the loopback address only.
    local = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                     dashboard_address=None)
    yield local
    local.close()


@pytest.fixture
def client(cluster):
    import distributed
    with distributed.Client(cluster) as c:
        yield c
