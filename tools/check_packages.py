#!/usr/bin/env python3
"""Checks that the README's two commands install every library the CMake files look up.

Each find_package, find_library and pkg_check_modules of the build names a library that a
fresh Debian 12 machine gets from one package; tools/run and tools/test install theirs from the
lists in their `packages=(...)` arrays. A lookup outside bench/ and fuzz/ is made by every
configure, so its package must be in both lists; the benchmarks' lookups need tools/test's list
(it installs what the README's benchmark build needs). Prints each lookup whose package is
missing, or that this table does not know, with file:line, and exits 1 when there is one.
Usage: python3 tools/check_packages.py [TOP]
"""
import os
import re
import sys

# The name a CMake file looks up -> the Debian package that provides it.
PACKAGE_OF = {
    "Freetype": "libfreetype-dev",
    "Fontconfig": "libfontconfig-dev",
    "TIFF": "libtiff-dev",
    "PNG": "libpng-dev",
    "JPEG": "libjpeg-dev",
    "dxflib": "libdxflib-dev",
    "qpdf": "libqpdf-dev",
    "GTest": "libgtest-dev",
    "CLI11": "libcli11-dev",
    "benchmark": "libbenchmark-dev",
    "lept": "libleptonica-dev",
}

LOOKUP = re.compile(r"\b(find_package|find_library|pkg_check_modules|pkg_search_module)\s*\(([^)]*)\)")
OPTIONAL_FOLDERS = ("bench/", "fuzz/")


def installed_by(script):
    text = open(script, encoding="utf-8").read()
    found = re.search(r"packages=\(([^)]*)\)", text)
    return set(found.group(1).split()) if found else set()


def looked_up(kind, arguments):
    """The name the table knows this lookup by."""
    words = arguments.split()
    if kind == "find_library":
        names = words[2:] if len(words) > 2 and words[1] == "NAMES" else words[1:2]
        return names[0] if names else ""
    if kind in ("pkg_check_modules", "pkg_search_module"):
        modules = [w for w in words[1:] if w not in ("REQUIRED", "QUIET", "IMPORTED_TARGET")]
        return modules[0] if modules else ""
    return words[0] if words else ""


def main():
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                          os.path.join(os.path.dirname(__file__), ".."))
    lists = {script: installed_by(os.path.join(top, "tools", script)) for script in ("run", "test")}
    problems = []
    for folder, dirs, files in os.walk(top):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d != "build"]
        for name in files:
            if name != "CMakeLists.txt" and not name.endswith(".cmake"):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, top)
            text = open(path, encoding="utf-8").read()
            for match in LOOKUP.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                where = f"{relative}:{line}"
                wanted = looked_up(match.group(1), match.group(2))
                package = PACKAGE_OF.get(wanted)
                if package is None:
                    problems.append(f"{where}: {wanted!r} is not in tools/check_packages.py's table")
                    continue
                scripts = ("test",) if relative.startswith(OPTIONAL_FOLDERS) else ("run", "test")
                for script in scripts:
                    if package not in lists[script]:
                        problems.append(f"{where}: {wanted} needs {package}, which tools/{script} does not install")
    for problem in problems:
        print(problem)
    if not problems:
        print("every library the build looks up is installed by tools/run and tools/test")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
