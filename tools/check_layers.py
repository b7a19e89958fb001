#!/usr/bin/env python3
"""Checks that the library's folders include only the folders below them.

Usage: tools/check_layers.py [ROOT]

The layer order is read from the table at the top of library/README.md (one row per folder,
bottom layer first; folders in one row form one layer and may not include each other). A file
under library/FOLDER/ may include its own folder, any folder of a lower layer and the public
headers (vesk/...); a folder whose row says it may include "the public headers only" may
include no other folder at all. The public headers in include/vesk/ may include only each other; the
command in console/ only its own files and the public headers. Every folder under library/
must have its row, and every row its folder. The folder graph is also checked for cycles.

Prints one line per fault (the file, the line and the include) and exits with status 1 when
there is any; standard library only.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc", ".c")


def read_layers(readme):
    """The layers in order, each a list of folder names, from the README's table rows
    `| N | `folder/` ... |` (a row may name several folders: `a/`, `b/`), and the set of
    folders whose last cell says they may include the public headers only."""
    layers = {}
    public_only = set()
    with open(readme, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^\|\s*(\d+)\s*\|(.*)$", line)
            if not m:
                continue
            cells = m.group(2).split("|")
            folders = re.findall(r"`([a-z_]+)/`", cells[0])
            if folders:
                layers.setdefault(int(m.group(1)), []).extend(folders)
                if "public headers only" in cells[-2 if cells[-1].strip() == "" else -1]:
                    public_only.update(folders)
    return [layers[k] for k in sorted(layers)], public_only


def source_files(top):
    for dirpath, dirnames, filenames in os.walk(top):
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(dirpath, name)


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def check(root):
    faults = []
    library = os.path.join(root, "library")
    readme = os.path.join(library, "README.md")
    if not os.path.exists(readme):
        return ["library/README.md: missing (it holds the layer order)"]
    layers, public_only = read_layers(readme)
    if not layers:
        return ["library/README.md: no layer table found"]
    rank = {}
    for i, folders in enumerate(layers):
        for folder in folders:
            if folder in rank:
                faults.append("library/README.md: %s/ is listed twice" % folder)
            rank[folder] = i
    present = sorted(d for d in os.listdir(library) if os.path.isdir(os.path.join(library, d)))
    for folder in present:
        if folder not in rank:
            faults.append("library/%s/: folder has no row in library/README.md" % folder)
    for folder in rank:
        if folder not in present:
            faults.append("library/README.md: %s/ is listed but library/%s/ does not exist" % (folder, folder))

    edges = {}
    for path in source_files(library):
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        folder = rel.split("/")[1]
        for number, target in includes(path):
            first = target.split("/")[0] if "/" in target else None
            if first is None or first == folder:
                continue  # a file of the same folder
            where = "%s:%d: includes \"%s\"" % (rel, number, target)
            if first == "vesk":
                continue  # the public headers are below every folder
            if first not in rank:
                faults.append(where + ": no such library folder")
                continue
            if folder in public_only:
                faults.append(where + ": %s/ may include only the public headers (vesk/...)" % folder)
                continue
            edges.setdefault(folder, set()).add(first)
            if folder not in rank:
                continue
            if rank[first] > rank[folder]:
                faults.append(where + ": %s/ is above %s/" % (first, folder))
            elif rank[first] == rank[folder]:
                faults.append(where + ": %s/ and %s/ are one layer and may not include each other" % (first, folder))

    for top, allowed in (("include", ("vesk",)), ("console", ())):
        for path in source_files(os.path.join(root, top)):
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            for number, target in includes(path):
                first = target.split("/")[0] if "/" in target else None
                if first is None or first in allowed or (top == "console" and first == "vesk"):
                    continue
                faults.append("%s:%d: includes \"%s\": %s/ may include only the public headers (vesk/...)"
                              % (rel, number, target, top))

    # A cycle between folders (also reported when the order above is broken).
    state = {}

    def visit(node, stack):
        state[node] = 1
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 1:
                cycle = stack[stack.index(nxt):] + [nxt] if nxt in stack else [node, nxt]
                faults.append("cycle between folders: " + " -> ".join(f + "/" for f in cycle))
            elif not state.get(nxt):
                visit(nxt, stack + [nxt])
        state[node] = 2

    for node in sorted(edges):
        if not state.get(node):
            visit(node, [node])
    return faults


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print("%d layer fault%s" % (len(faults), "" if len(faults) == 1 else "s"))
        sys.exit(1)
    print("layers ok")


if __name__ == "__main__":
    main()
