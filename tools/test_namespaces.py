#!/usr/bin/env python3
"""Keeps every test file's own code in a namespace named after the file.

The test command compiles each test program's files in batches (one translation unit per batch),
so a file's helpers must neither hide nor be picked in place of another file's or a shared
header's: each *_test.cpp under tests/ holds everything after its #include lines in
`namespace <folder>_<file stem> {` ... `}  // namespace <folder>_<file stem>`, has no
`using namespace` before that, and #undefs every macro it #defines (after the namespace, if it
likes). A namespace does not shield a helper from a shared test header's function of the same name
that argument-dependent lookup brings in, so a file also defines no function named like one that a
shared test header declares at global scope, when that header reaches the file only through
another file of its program (batched, the header's function could be called in place of the file's
own); the file includes the header itself and uses its function, or names its own for the file.

  python3 tools/test_namespaces.py [TOP]          checks, prints each file that breaks the rule
                                                  with file:line, and exits 1 if one does
  python3 tools/test_namespaces.py --wrap [TOP]   wraps the files that have no namespace yet
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\b')
DEFINE = re.compile(r'^\s*#\s*define\s+(\w+)')
UNDEF = re.compile(r'^\s*#\s*undef\s+(\w+)')
USING_NAMESPACE = re.compile(r'^\s*using\s+namespace\b')
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# A function declared or defined at the start of a line: its name is the word before the first "(".
FUNCTION = re.compile(r'^(?:(?:static|inline|constexpr|\[\[\w+\]\])\s+)*(?:const\s+)?[\w:]+(?:<[^()]*>)?'
                      r'[\s*&]+(\w+)\s*\(')
NOT_A_FUNCTION = ("return", "if", "for", "while", "switch", "namespace", "class", "struct", "typedef",
                  "using", "template", "TEST", "#", "//", "enum", "union", "extern", "static_assert",
                  "else", "case", "do")


def test_files(top):
    tests = os.path.join(top, "tests")
    for folder, _, names in os.walk(tests):
        for name in sorted(names):
            if name.endswith("_test.cpp"):
                yield os.path.join(folder, name)


def namespace_of(top, path):
    relative = os.path.relpath(path, os.path.join(top, "tests"))
    return re.sub(r'\W', '_', relative[:-len(".cpp")])


def last_include(lines):
    index = -1
    for i, line in enumerate(lines):
        if INCLUDE.match(line):
            index = i
    return index


def function_names(path):
    names = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            if not line or line[0] in " \t{}()" or line.startswith(NOT_A_FUNCTION):
                continue
            match = FUNCTION.match(line)
            if match and match.group(1) != "operator":
                names.setdefault(match.group(1), number)
    return names


def included_headers(top, path, seen=None):
    """The project's headers that reach the file, itself included."""
    seen = set() if seen is None else seen
    if path in seen or not os.path.exists(path):
        return seen
    seen.add(path)
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            match = PROJECT_INCLUDE.match(line)
            if match:
                included_headers(top, os.path.join(top, match.group(1)), seen)
    return seen


def shadowed_helpers(top):
    """(file, line, message) for each helper a shared test header of its program could replace."""
    programs = {}
    for path in test_files(top):
        programs.setdefault(os.path.dirname(path), []).append(path)
    found = []
    for files in programs.values():
        reaching = {path: included_headers(top, path) for path in files}
        program_headers = set().union(*reaching.values())
        for path in files:
            others = sorted(h for h in program_headers - reaching[path]
                            if h.endswith(".h") and os.path.relpath(h, top).startswith("tests" + os.sep))
            declared = {}
            for header in others:
                for name in function_names(header):
                    declared.setdefault(name, header)
            for name, line in function_names(path).items():
                if name in declared:
                    found.append((path, line, f"defines {name}, as {os.path.relpath(declared[name], top)}"
                                  " does, which reaches it only through another file of its program"))
    return found


def opening(name):
    return f"namespace {name} {{"


def closing(name):
    return f"}}  // namespace {name}"


def problems(top, path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    name = namespace_of(top, path)
    found = []
    after = last_include(lines) + 1
    opens = [i for i, line in enumerate(lines) if line == opening(name)]
    if not opens:
        found.append((after + 1, f"has no `{opening(name)}` after its #include lines"))
    else:
        for i in range(after, opens[0]):
            stripped = lines[i].strip()
            if stripped and not stripped.startswith("//"):
                found.append((i + 1, f"has code between its #include lines and `{opening(name)}`"))
                break
        body = [line for line in lines[opens[0]:] if line.strip() and not UNDEF.match(line)]
        if not body or body[-1] != closing(name):
            found.append((len(lines), f"does not end with `{closing(name)}`"))
    for i, line in enumerate(lines[:after]):
        if USING_NAMESPACE.match(line):
            found.append((i + 1, "has `using namespace` among its #include lines"))
    defined = {}
    for i, line in enumerate(lines):
        match = DEFINE.match(line)
        if match:
            defined.setdefault(match.group(1), i + 1)
        match = UNDEF.match(line)
        if match:
            defined.pop(match.group(1), None)
    for macro, line in defined.items():
        found.append((line, f"#defines {macro} and does not #undef it"))
    return found


def wrap(top, path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    lines = text.rstrip("\n").split("\n")
    name = namespace_of(top, path)
    if opening(name) in lines:
        return False
    after = last_include(lines) + 1
    while after < len(lines) and not lines[after].strip():
        after += 1
    lines[after:after] = [opening(name), ""]
    lines += ["", closing(name)]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return True


def main(argv):
    wrapping = "--wrap" in argv
    rest = [a for a in argv if a != "--wrap"]
    top = os.path.abspath(rest[0] if rest else os.path.join(os.path.dirname(__file__), ".."))
    if wrapping:
        for path in test_files(top):
            if wrap(top, path):
                print("wrapped", os.path.relpath(path, top))
        return 0
    failed = False
    found = [(path, line, message) for path in test_files(top) for line, message in problems(top, path)]
    for path, line, message in found + shadowed_helpers(top):
        print(f"{os.path.relpath(path, top)}:{line}: {message}")
        failed = True
    if failed:
        print("Each test file keeps its own code in a namespace named after it (the test programs"
              " are compiled in batches); tools/test_namespaces.py --wrap adds the namespace.")
        return 1
    print("test namespaces kept")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
