"""Builds the vesk package: the Python modules, and the shared library made with CMake from
the source tree this folder belongs to, installed inside the package so that `import vesk`
finds it without any environment variable.

CMAKE_BUILD_PARALLEL_LEVEL sets how many compile jobs run (4 when it is not set); the
CMake build stays in build/cmake beside this file, so a second install compiles only what
changed.
"""
import os
import re
import shutil
import subprocess
import sys

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        match = re.search(r"project\(vesk VERSION ([0-9.]+)", f.read())
    if not match:
        sys.exit("setup.py: no project version in %s" % os.path.join(ROOT, "CMakeLists.txt"))
    return match.group(1)


def library_file_name():
    if sys.platform == "win32":
        return "vesk.dll"
    if sys.platform == "darwin":
        return "libvesk.dylib"
    return "libvesk.so"


class BuildWithLibrary(build_py):
    """The modules as usual, then the shared library built and copied in beside them."""

    def run(self):
        super().run()
        cmake = shutil.which("cmake")
        if not cmake:
            sys.exit("setup.py: cmake is needed to build the vesk library (apt-get install cmake)")
        build = os.path.join(HERE, "build", "cmake")
        subprocess.check_call([cmake, "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DVESK_TESTS=OFF"])
        env = dict(os.environ)
        env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.check_call([cmake, "--build", build, "--target", "vesk_shared"], env=env)
        # The real file, not a link: a wheel holds no links.
        source = os.path.realpath(os.path.join(build, library_file_name()))
        if not os.path.isfile(source):
            sys.exit("setup.py: the build made no %s" % source)
        target = os.path.join(self.build_lib, "vesk", library_file_name())
        self.mkpath(os.path.dirname(target))
        shutil.copyfile(source, target)


class BinaryDistribution(Distribution):
    """The package holds a compiled library: its wheel is for one platform."""

    def has_ext_modules(self):
        return True


setup(
    name="vesk",
    version=project_version(),
    description="Repair, clean and pretty-print HTML, XHTML and XML documents",
    long_description=__doc__,
    python_requires=">=3.8",
    packages=["vesk", "vesk.dask"],
    package_data={"vesk": ["py.typed"]},
    extras_require={"dask": ["dask[bag]", "distributed"]},
    cmdclass={"build_py": BuildWithLibrary},
    distclass=BinaryDistribution,
    zip_safe=False,
)
