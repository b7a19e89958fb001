"""The package as pip installed it: found from any folder without an environment variable,
its library inside it (unless VESK_LIBRARY says otherwise), and python3 -m vesk giving the
command's bytes."""
import os
import subprocess
import sys

import pytest

from conftest import ROOT, command_environment, run_command

import vesk


def python(args, cwd, env=None, stdin=b""):
    p = subprocess.run([sys.executable] + args, cwd=cwd, env=env, input=stdin, capture_output=True)
    return p.stdout, p.stderr, p.returncode


def test_installed_package_loads_its_own_library_from_another_folder(tmp_path):
    env = {k: v for k, v in os.environ.items() if k not in ("VESK_LIBRARY", "PYTHONPATH")}
    code = ("import vesk, os; r = vesk.repair('<p>Hello <b>world', vesk_mark=False, show_body_only=True); "
            "print(os.path.dirname(vesk.__file__)); print(vesk.library_path()); print(repr(r.output), r.status)")
    out, err, status = python(["-c", code], cwd=str(tmp_path), env=env)
    assert status == 0, err.decode()
    package, library, result = out.decode().splitlines()
    # Installed into this environment, not read from the source tree.
    assert os.path.commonpath([package, sys.prefix]) == sys.prefix, package
    assert not package.startswith(os.path.join(ROOT, "bindings")), package
    assert os.path.dirname(library) == package
    assert result == "'<p>Hello <b>world</b></p>\\n' 1"


def test_vesk_library_wins_when_set(tmp_path):
    env = dict(os.environ, VESK_LIBRARY=str(tmp_path / "no-such-library.so"))
    out, err, status = python(["-c", "import vesk; vesk.library_version()"], cwd=str(tmp_path), env=env)
    assert status != 0 and b"could not be loaded" in err and b"no-such-library" in err


def test_type_hints_and_docstrings_for_the_interface():
    import typing
    assert typing.get_type_hints(vesk.repair)["return"] is vesk.Result
    assert typing.get_type_hints(vesk.Message)["line"] is int
    for thing in (vesk.repair, vesk.Document, vesk.Document.set_option, vesk.Message, vesk.Result):
        assert thing.__doc__ and len(thing.__doc__) > 40, thing


@pytest.fixture
def site(tmp_path):
    """A folder of documents with the cases the walk tells apart."""
    files = {
        "site/b.html": b"<title>b</title><p>b",
        "site/B.htm": b"<!DOCTYPE html>\n<html>\n<head>\n<title>B</title>\n</head>\n<body>\n<p>B</p>\n</body>\n</html>\n",
        "site/a/z.xhtml": b"<title>z</title><p>z<b>",
        "site/a.html": b"<title>a</title><table><tr><td>x</form>",
        "site/.hidden/h.html": b"<p>hidden",
        "site/notes.txt": b"no document",
        "site/data.xml": b"<doc>x</doc>",
        "empty/readme.txt": b"nothing",
        "one.html": b"<title>one</title><p>one",
    }
    base = tmp_path / "source"
    for name, data in files.items():
        path = base / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    os.symlink("../empty", base / "site" / "link")
    return base


@pytest.mark.parametrize("args", [
    ["--vesk-mark", "no", "site"],
    ["-q", "--vesk-mark", "no", "--check", "site", "one.html"],
    ["--vesk-mark", "no", "--check", "--message-format", "json", "site"],
    ["-iq", "--wrap", "40", "-asxhtml", "one.html", "empty", "-utf8", "site/b.html"],
    ["-q", "-o", "out.html", "site", "one.html"],
    ["-xml", "-q", "site"],
    ["-e", "--gnu-emacs", "yes", "site", "missing.html"],
    ["--vesk-mark", "no", "-m", "site"],
    ["-q", "one.html", "-i"],
])
def test_module_runs_like_the_command(site, tmp_path, command, args):
    import shutil
    results = []
    for runner in ("command", "module"):
        work = tmp_path / runner
        shutil.copytree(site, work, symlinks=True)
        if runner == "command":
            got = run_command(command, args, cwd=str(work), stdin=b"<p>from standard input")
        else:
            got = python(["-m", "vesk"] + args, cwd=str(work), env=command_environment(),
                         stdin=b"<p>from standard input")
        files = {str(p.relative_to(work)): p.read_bytes() for p in sorted(work.rglob("*")) if p.is_file()}
        results.append((got, files))
    (want, want_files), (got, got_files) = results
    assert got[1].decode() == want[1].decode()
    assert got == want
    assert got_files == want_files
