#!/usr/bin/env python3
"""Checks that the #include lines of the project's sources respect its layers (see ARCHITECTURE.md).

A file may include headers of its own folder, of a lower layer, and of another folder of its own
layer as long as no circle forms between folders. Prints every include that points up and every
circle, with file:line, and exits 1 when there is one. Usage: python3 tools/check_layers.py [TOP]
"""
import os
import re
import subprocess
import sys
from collections import defaultdict

# Lowest first. Folders on one line form one layer.
LAYERS = [
    ["platform"],
    ["raster", "host"],
    ["frame"],
    ["image"],
    ["rasterize", "vectorize", "textrec"],
    ["commands"],
    ["support"],
    ["fuzz", "tests", "bench"],
]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")


def sources(top):
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"],
                            cwd=top, capture_output=True, text=True)
    if listed.returncode == 0:
        names = listed.stdout.split()
    else:
        names = [os.path.relpath(os.path.join(d, f), top) for d, _, fs in os.walk(top) for f in fs]
    return sorted(n for n in names if n.endswith(SOURCE_ENDINGS) and "/" in n
                  and not n.startswith("build/") and os.path.isfile(os.path.join(top, n)))


def resolve(top, source, name):
    """The included file as a path from the top, or None for a header outside the project."""
    for candidate in (os.path.join(os.path.dirname(source), name), name):
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(top, candidate)):
            return candidate
    return None


def circles(edges):
    """Every folder that lies on a circle, with the edges of the circle it was found on."""
    found, state, stack = [], {}, []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges[node]):
            if state.get(nxt) == "open":
                found.append(stack[stack.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node)
    return found


def main():
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                          os.path.join(os.path.dirname(__file__), ".."))
    rank = {folder: i for i, layer in enumerate(LAYERS) for folder in layer}
    problems = []
    sideways = defaultdict(set)
    examples = {}
    for source in sources(top):
        folder = source.split("/")[0]
        if folder not in rank:
            problems.append(f"{source}: folder {folder}/ is in no layer (add it to LAYERS)")
            continue
        with open(os.path.join(top, source), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                target = match and resolve(top, source, match.group(1))
                if not target:
                    continue
                other = target.split("/")[0]
                if other == folder or other not in rank:
                    continue
                if rank[other] > rank[folder]:
                    problems.append(f"{source}:{number}: includes {target}, "
                                    f"which is in a higher layer ({other}/ over {folder}/)")
                elif rank[other] == rank[folder]:
                    sideways[folder].add(other)
                    examples.setdefault((folder, other), f"{source}:{number} includes {target}")
    for circle in circles(sideways):
        steps = "; ".join(examples[(a, b)] for a, b in zip(circle, circle[1:]))
        problems.append(f"circle {' -> '.join(f + '/' for f in circle)}: {steps}")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} layering problem(s); the layers are described in ARCHITECTURE.md")
        return 1
    print("layers kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
