#!/usr/bin/env python3
"""Installs the build into a temporary prefix and uses it as another program would.

Usage: install_test.py CHECK --build DIR --source DIR [--cc CC] [--extra-flags FLAGS]
                       [--preload LIBS]

CHECK is one of:
  layout         the installed files and the libraries' names and links
  pkg-config     a C99 program built with `pkg-config --cflags --libs vesk` repairs a document
  cmake-package  the same program built by a CMake project through find_package(vesk)
  man-page       `man -l` renders the manual page, and it names every option of the catalogue
  exports        the shared library exports the public interface and nothing else
  python-module  the Python package, imported from another folder with no VESK_LIBRARY,
                 loads the installed library and repairs a document

Exits 0 when the check passes, 1 when it fails and 77 (with the reason) when a tool it
needs is missing. --extra-flags are added when compiling and linking the C program (the
sanitizer builds need their runtime); --preload is set as LD_PRELOAD for the programs that
load the library into an interpreter. Standard library only.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
INPUT = "<title>Example</title><p>Hello <b>world\n"
EXPECTED_KEYS = [
    "MISSING_DOCTYPE 1:1",
    "INSERTING_TAG 1:23",
    "MISSING_ENDTAG_FOR 1:32",
    "STRING_CONTENT_LOOKS 0:0",
    "STRING_ERROR_COUNT 0:0",
    "version 5.6.0, status 1, 5 messages",
]


class Skip(Exception):
    pass


class Failure(Exception):
    pass


def run(command, **kwargs):
    kwargs.setdefault("capture_output", True)
    kwargs.setdefault("text", True)
    return subprocess.run(command, **kwargs)


def need(tool):
    path = shutil.which(tool)
    if not path:
        raise Skip("%s is not installed" % tool)
    return path


def install(build, prefix):
    p = run(["cmake", "--install", build, "--prefix", prefix])
    if p.returncode != 0:
        raise Failure("cmake --install failed:\n" + p.stdout + p.stderr)


def library_dir(prefix):
    for name in ("lib", "lib64"):
        if os.path.exists(os.path.join(prefix, name, "libvesk.so")):
            return os.path.join(prefix, name)
    libs = [os.path.dirname(os.path.join(d, f)) for d, _, files in os.walk(prefix) for f in files
            if f.startswith("libvesk.so")]
    if not libs:
        raise Failure("no libvesk.so under " + prefix)
    return libs[0]


def with_library_path(prefix):
    env = dict(os.environ)
    env["LD_LIBRARY_PATH"] = library_dir(prefix) + os.pathsep + env.get("LD_LIBRARY_PATH", "")
    return env


def check_repair_example(program, prefix):
    """The program's output equals the installed command's, and its callback saw the keys."""
    env = with_library_path(prefix)
    p = subprocess.run([program], capture_output=True, env=env)
    if p.returncode != 1:
        raise Failure("the example ended with status %d, not 1:\n%s" % (p.returncode, p.stderr.decode()))
    command = subprocess.run([os.path.join(prefix, "bin", "vesk"), "--vesk-mark", "no", "--indent", "auto"],
                             input=INPUT.encode(), capture_output=True, env=env)
    if p.stdout != command.stdout:
        raise Failure("the example wrote\n%s\nwhere the command writes\n%s" % (p.stdout.decode(), command.stdout.decode()))
    keys = p.stderr.decode().splitlines()
    if keys != EXPECTED_KEYS:
        raise Failure("the message callback saw\n  %s\nnot\n  %s" % ("\n  ".join(keys), "\n  ".join(EXPECTED_KEYS)))


def check_layout(args, prefix):
    libdir = library_dir(prefix)
    for relative in ("bin/vesk", "include/vesk/capi.h", "include/vesk/vesk.h", "include/vesk/export.h",
                     "share/man/man1/vesk.1"):
        if not os.path.isfile(os.path.join(prefix, relative)):
            raise Failure("not installed: " + relative)
    for name in ("libvesk.a", "libvesk.so.5.6.0", "pkgconfig/vesk.pc", "cmake/vesk/vesk-config.cmake",
                 "cmake/vesk/vesk-config-version.cmake", "cmake/vesk/vesk-targets.cmake"):
        if not os.path.isfile(os.path.join(libdir, name)):
            raise Failure("not installed: %s/%s" % (os.path.relpath(libdir, prefix), name))
    links = {"libvesk.so": "libvesk.so.5", "libvesk.so.5": "libvesk.so.5.6.0"}
    for link, target in links.items():
        path = os.path.join(libdir, link)
        if not os.path.islink(path) or os.readlink(path) != target:
            raise Failure("%s should link to %s" % (link, target))
    if shutil.which("readelf"):
        dynamic = run(["readelf", "-d", os.path.join(libdir, "libvesk.so.5.6.0")]).stdout
        if "Library soname: [libvesk.so.5]" not in dynamic:
            raise Failure("the shared library's soname is not libvesk.so.5:\n" + dynamic)
    version = run([os.path.join(prefix, "bin", "vesk"), "-version"], env=with_library_path(prefix))
    if "5.6.0" not in version.stdout:
        raise Failure("bin/vesk -version printed: " + version.stdout + version.stderr)


def check_pkg_config(args, prefix):
    pkg_config = need("pkg-config")
    cc = args.cc or shutil.which("cc") or need("gcc")
    if not shutil.which(cc) and not os.path.exists(cc):
        raise Skip("no C compiler (%s)" % cc)
    env = dict(os.environ)
    env["PKG_CONFIG_PATH"] = os.path.join(library_dir(prefix), "pkgconfig")
    flags = run([pkg_config, "--cflags", "--libs", "vesk"], env=env)
    if flags.returncode != 0:
        raise Failure("pkg-config does not know vesk:\n" + flags.stderr)
    version = run([pkg_config, "--modversion", "vesk"], env=env).stdout.strip()
    if version != "5.6.0":
        raise Failure("pkg-config gives version %r" % version)
    program = os.path.join(prefix, "repair_example")
    command = ([cc, "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror"] + args.extra_flags.split() +
               [os.path.join(args.source, "tests", "install", "repair_example.c"), "-o", program] +
               flags.stdout.split())
    p = run(command)
    if p.returncode != 0:
        raise Failure("the example did not build:\n%s\n%s%s" % (" ".join(command), p.stdout, p.stderr))
    check_repair_example(program, prefix)


def check_cmake_package(args, prefix):
    cmake = need("cmake")
    build = os.path.join(prefix, "consumer-build")
    configure = [cmake, "-S", os.path.join(args.source, "tests", "install", "consumer"), "-B", build,
                 "-DCMAKE_PREFIX_PATH=" + prefix, "-DCMAKE_BUILD_TYPE=Debug"]
    if args.cc:
        configure.append("-DCMAKE_C_COMPILER=" + args.cc)
    if args.extra_flags:
        configure += ["-DCMAKE_C_FLAGS=" + args.extra_flags, "-DCMAKE_EXE_LINKER_FLAGS=" + args.extra_flags]
    p = run(configure)
    if p.returncode != 0:
        raise Failure("find_package(vesk) failed:\n" + p.stdout + p.stderr)
    p = run([cmake, "--build", build])
    if p.returncode != 0:
        raise Failure("the consumer did not build:\n" + p.stdout + p.stderr)
    check_repair_example(os.path.join(build, "repair_example"), prefix)


def catalogue(args, prefix):
    """The option names the library itself lists, through the Python module."""
    env = dict(os.environ)
    env["VESK_LIBRARY"] = os.path.join(library_dir(prefix), "libvesk.so.5")
    env["PYTHONPATH"] = os.path.join(args.source, "bindings", "python")
    if args.preload:
        env["LD_PRELOAD"] = args.preload
        env["ASAN_OPTIONS"] = "detect_leaks=0"
    p = run([sys.executable, "-c", "import vesk; print('\\n'.join(vesk.option_names()))"], env=env)
    if p.returncode != 0:
        raise Failure("the option catalogue could not be listed:\n" + p.stderr)
    return p.stdout.split()


def check_man_page(args, prefix):
    man = need("man")
    page = os.path.join(prefix, "share", "man", "man1", "vesk.1")
    env = dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH="100", LC_ALL="C", MAN_KEEP_FORMATTING="")
    p = run([man, "-l", page], env=env)
    if p.returncode != 0 or p.stderr.strip():
        raise Failure("man -l %s ended with status %d:\n%s" % (page, p.returncode, p.stderr))
    groff = shutil.which("groff")
    if groff:
        lint = run([groff, "-man", "-z", "-ww", "-Tutf8", page])
        if lint.returncode != 0 or lint.stderr.strip():
            raise Failure("groff finds faults in the page:\n" + lint.stderr)
    text = re.sub(r".\x08", "", p.stdout)  # overstrike, should a pager keep it
    for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "CONFIGURATION OPTIONS", "EXIT STATUS"):
        if not re.search(r"^%s$" % heading, text, re.M):
            raise Failure("the rendered page has no %s section" % heading)
    missing = [name for name in catalogue(args, prefix) if not re.search(r"^\s+%s\s" % re.escape(name), text, re.M)]
    if missing:
        raise Failure("the rendered page does not list: " + ", ".join(missing))


def public_declarations(source):
    """The function names the public headers declare: (C++ names, C names)."""
    cxx, c = set(), set()
    declaration = re.compile(r"^VESK_API\s+[^;(]*?\b(\w+)\s*\(", re.M)
    folder = os.path.join(source, "include", "vesk")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".h"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            text = f.read()
        found = set(declaration.findall(text))
        (c if name == "capi.h" else cxx).update(found)
        # Every function declared at namespace scope must carry the export mark.
        for line in text.splitlines():
            if re.match(r"^[A-Za-z_][\w:<>*& ]*[\s*&]\w+\(", line) and not re.match(
                    r"^(VESK_API|inline|constexpr|static|using|typedef|struct|enum|namespace|#)", line):
                raise Failure("include/vesk/%s declares without VESK_API: %s" % (name, line))
    return cxx, c


def check_exports(args, prefix):
    nm = need("nm")
    library = os.path.join(library_dir(prefix), "libvesk.so.5.6.0")
    p = run([nm, "-D", "-C", "--defined-only", library])
    if p.returncode != 0:
        raise Failure("nm failed: " + p.stderr)
    cxx, c = public_declarations(args.source)
    exported_c, exported_cxx, stray = set(), set(), []
    for line in p.stdout.splitlines():
        parts = line.split(None, 2)
        if len(parts) < 3 or parts[1] not in "TtWiD":
            continue
        symbol = parts[2]
        m = re.match(r"^vesk::(\w+)\(", symbol)
        if m and m.group(1) in cxx:
            exported_cxx.add(m.group(1))
        elif re.match(r"^vesk[A-Z]\w*$", symbol) and symbol in c:
            exported_c.add(symbol)
        else:
            stray.append(symbol)
    if stray:
        raise Failure("exported but not public:\n  " + "\n  ".join(sorted(stray)))
    hidden = sorted((c - exported_c) | (cxx - exported_cxx))
    if hidden:
        raise Failure("declared public but not exported:\n  " + "\n  ".join(hidden))


def check_python_module(args, prefix):
    found = [d for d, _, files in os.walk(prefix) if os.path.basename(d) == "vesk" and "_location.py" in files]
    if not found:
        raise Failure("the Python package is not installed under " + prefix)
    env = {k: v for k, v in os.environ.items() if k not in ("VESK_LIBRARY", "PYTHONPATH")}
    env["PYTHONPATH"] = os.path.dirname(found[0])
    if args.preload:
        env["LD_PRELOAD"] = args.preload
        env["ASAN_OPTIONS"] = "detect_leaks=0"
    code = ("import vesk; r = vesk.repair('<p>Hello <b>world', show_body_only=True); "
            "print(vesk.library_path()); print(repr(r.output), r.status)")
    with tempfile.TemporaryDirectory() as elsewhere:
        p = run([sys.executable, "-c", code], env=env, cwd=elsewhere)
    if p.returncode != 0:
        raise Failure("the installed package did not work:\n" + p.stderr)
    library, result = p.stdout.splitlines()
    if os.path.realpath(os.path.dirname(library)) != os.path.realpath(library_dir(prefix)):
        raise Failure("the package loaded %s, not the installed library" % library)
    if result != "'<p>Hello <b>world</b></p>\\n' 1":
        raise Failure("the package repaired the document as " + result)


CHECKS = {
    "python-module": check_python_module,
    "layout": check_layout,
    "pkg-config": check_pkg_config,
    "cmake-package": check_cmake_package,
    "man-page": check_man_page,
    "exports": check_exports,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=sorted(CHECKS))
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--cc", default="")
    parser.add_argument("--extra-flags", default="")
    parser.add_argument("--preload", default="")
    args = parser.parse_args()
    try:
        need("cmake")
        with tempfile.TemporaryDirectory(prefix="vesk-install-") as prefix:
            install(args.build, prefix)
            CHECKS[args.check](args, prefix)
    except Skip as e:
        print("SKIP: " + str(e))
        sys.exit(SKIP)
    except Failure as e:
        print("FAIL: " + str(e))
        sys.exit(1)
    print("ok: " + args.check)


if __name__ == "__main__":
    main()
