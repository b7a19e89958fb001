#!/usr/bin/env python3
"""Records the expected results of an end-to-end case from what the vesk command does now.

Usage: tools/record_case.py CASE-FOLDER [VESK]

Runs the command the way the case runner does (in a copy of the case folder, with HTML_VESK
cleared, LANG=C and HOME set to the working folder) and writes expected.stdout,
expected.stderr and expected.status (empty outputs and status 0 are not written). Every file
named in the case's expected.files/ folder is recorded from the working folder too (create
empty ones to start). A case's times file is applied before the run; expected.times is
written by hand. Read the recorded files before committing them: they are only as right
as the program is today.
"""
import os
import shutil
import subprocess
import sys
import tempfile

SPECIAL = {"args", "stdin", "env", "absent.files", "times"}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    case = os.path.abspath(sys.argv[1])
    vesk = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "build/vesk")
    args = []
    if os.path.exists(os.path.join(case, "args")):
        with open(os.path.join(case, "args"), encoding="utf-8") as f:
            args = [line.rstrip("\r\n") for line in f]
    env = {k: v for k, v in os.environ.items() if k not in ("HTML_VESK", "LC_ALL", "LC_MESSAGES")}
    env["LANG"] = "C"
    if os.path.exists(os.path.join(case, "env")):
        with open(os.path.join(case, "env"), encoding="utf-8") as f:
            for line in f:
                if "=" in line:
                    k, v = line.rstrip("\r\n").split("=", 1)
                    env[k] = v
    work = tempfile.mkdtemp(prefix="vesk-record-")
    try:
        for name in os.listdir(case):
            if name in SPECIAL or name.startswith("expected."):
                continue
            src = os.path.join(case, name)
            (shutil.copytree if os.path.isdir(src) else shutil.copy2)(src, os.path.join(work, name))
        times_path = os.path.join(case, "times")
        if os.path.exists(times_path):
            with open(times_path, encoding="utf-8") as f:
                for line in f:
                    fields = line.split()
                    if len(fields) == 3:
                        os.utime(os.path.join(work, fields[0]), (int(fields[1]), int(fields[2])))
        env["HOME"] = work
        stdin_path = os.path.join(case, "stdin")
        with open(stdin_path if os.path.exists(stdin_path) else os.devnull, "rb") as stdin:
            run = subprocess.run(["vesk"] + args, executable=vesk, cwd=work, env=env, stdin=stdin,
                                 capture_output=True)
        files = os.path.join(case, "expected.files")
        if os.path.isdir(files):
            for name in os.listdir(files):
                produced = os.path.join(work, name)
                if os.path.exists(produced):
                    shutil.copyfile(produced, os.path.join(files, name))
                else:
                    print(f"warning: {name} was not written")
    finally:
        shutil.rmtree(work)
    for name, data in (("expected.stdout", run.stdout), ("expected.stderr", run.stderr)):
        path = os.path.join(case, name)
        if data:
            with open(path, "wb") as f:
                f.write(data)
        elif os.path.exists(path):
            os.remove(path)
    status = os.path.join(case, "expected.status")
    if run.returncode:
        with open(status, "w") as f:
            f.write(f"{run.returncode}\n")
    elif os.path.exists(status):
        os.remove(status)
    print(f"{os.path.basename(case)}: status {run.returncode}, {len(run.stdout)} bytes out, "
          f"{len(run.stderr)} bytes of messages")


if __name__ == "__main__":
    main()
