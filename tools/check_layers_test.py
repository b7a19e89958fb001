#!/usr/bin/env python3
"""Tests of tools/check_layers.py: the project's own tree passes, and small made-up trees with
a wrong include, a same-layer include, a console reaching into the library, or a folder
without its row fail, naming the file and the include."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "check_layers.py")
README = """# Layers

| layer | folder | what it holds | may include |
|---|---|---|---|
| 0 | `core/` | basics | nothing |
| 1 | `tree/` | records | core |
| 2 | `clean/`, `access/` | passes | tree and below |
| 3 | `document/` | pipeline | everything |
| 4 | `capi/` | wrapper | the public headers only |
"""


def run(root):
    p = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
    return p.returncode, p.stdout


def check_tree(files):
    """Checks a made-up project: the files of a well-layered one, changed by {path: text}
    (None removes a file)."""
    with tempfile.TemporaryDirectory() as top:
        base = {
            "library/README.md": README,
            "library/core/a.h": "#pragma once\n",
            "library/tree/b.h": '#include "core/a.h"\n',
            "library/clean/c.cpp": '#include "tree/b.h"\n',
            "library/access/d.cpp": '#include "vesk/x.h"\n',
            "library/document/e.cpp": '#include "clean/c.h"\n',
            "library/capi/f.cpp": '#include "vesk/x.h"\n',
            "include/vesk/x.h": "#pragma once\n",
            "console/main.cpp": '#include "vesk/x.h"\n',
        }
        base.update(files)
        for path, text in base.items():
            if text is None:
                continue
            full = os.path.join(top, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        return run(top)


class CheckLayersTest(unittest.TestCase):
    def test_project_tree_passes(self):
        code, out = run(os.path.dirname(HERE))
        self.assertEqual(code, 0, out)

    def test_well_layered_tree_passes(self):
        code, out = check_tree({})
        self.assertEqual(code, 0, out)

    def test_faults_are_named(self):
        cases = [
            ("upward include", {"library/core/a.h": '#pragma once\n#include "tree/b.h"\n'},
             'library/core/a.h:2: includes "tree/b.h": tree/ is above core/'),
            ("same layer", {"library/clean/c.cpp": '#include "access/d.h"\n'},
             'library/clean/c.cpp:1: includes "access/d.h": access/ and clean/ are one layer'),
            ("console reaches in", {"console/main.cpp": '#include "tree/b.h"\n'},
             'console/main.cpp:1: includes "tree/b.h"'),
            ("public header reaches in", {"include/vesk/x.h": '#include "core/a.h"\n'},
             'include/vesk/x.h:1: includes "core/a.h"'),
            ("wrapper reaches in", {"library/capi/f.cpp": '#include "document/e.h"\n'},
             'library/capi/f.cpp:1: includes "document/e.h": capi/ may include only the public headers'),
            ("folder without a row", {"library/extra/f.cpp": "\n"}, "library/extra/: folder has no row"),
            ("row without a folder", {"library/access/d.cpp": None}, "access/ is listed but library/access/ does not exist"),
            ("unknown folder", {"library/tree/b.h": '#include "nowhere/z.h"\n'}, "no such library folder"),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                code, out = check_tree(files)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)

    def test_cycle_is_reported(self):
        code, out = check_tree({"library/core/a.h": '#include "tree/b.h"\n'})
        self.assertEqual(code, 1)
        self.assertRegex(out, r"cycle between folders: (core/ -> tree/ -> core/|tree/ -> core/ -> tree/)")


if __name__ == "__main__":
    unittest.main()
