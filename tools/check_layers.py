#!/usr/bin/env python3
"""Checks that the project's sources respect its layers (see ARCHITECTURE.md), by include and by link.

A file may include headers of its own folder, of a lower layer, and of another folder of its own
layer as long as no circle forms between folders. A function declared in a header may be defined
only in that header's folder or below it: a declaration in a lower folder that a higher folder
defines is a call up that the linker would have to resolve. Inside a folder, no include loop may
form between modules (a header with its source) of the folders in MODULE_LOOP_FOLDERS; loops in
other folders are printed as notes. Prints every include that points up, every circle, every such
declaration and every such loop, with file:line, and exits 1 when there is one.
Usage: python3 tools/check_layers.py [TOP]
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

# raster/'s own floors, lowest first: the pictures and their geometry, the raster files, drawing,
# selection, the editing engine, the conversion library, then cleaning, the conversion tools and
# text recognition over them.
RASTER_FLOORS = ["picture", "rio", "draw", "select", "rastedit", "cr2vlib", "cleantool", "r2vtool",
                 "textrec"]
# The files that reach a higher floor of raster/ by design, with the floor they reach: tile import
# and export stream through the raster files, the warp and the edge image work on the engine's
# images, and the engine's backend table names the cleaning and recognition entries it dispatches
# to.
RASTER_UPWARD = {
    "raster/picture/tile_export.h": ("rio",), "raster/picture/tile_export.cpp": ("rio",),
    "raster/picture/tile_import.h": ("rio",), "raster/picture/tile_import.cpp": ("rio",),
    "raster/draw/edge_image.cpp": ("rastedit",), "raster/draw/warp.h": ("rastedit",),
    "raster/draw/warp.cpp": ("rastedit",), "raster/draw/warp_triangulation.h": ("rastedit",),
    "raster/draw/warp_triangulation.cpp": ("rastedit",),
    "raster/rastedit/redit_backends.cpp": ("cleantool", "textrec"),
}

# Inside one folder a module (x.h with x.cpp) may include the headers of other modules as long as
# no loop forms between modules. The folders listed here are held to that; include loops in the
# other folders are printed as notes and do not fail the check.
MODULE_LOOP_FOLDERS = ["image"]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# A free function's declaration or definition starts at the line's start: a return type, the
# name, its parameters. Member functions, macros and calls are indented or qualified.
FUNCTION = re.compile(r'^(?!return\b|else\b|case\b|typedef\b|using\b|#|//)'
                      r'(?:(?:inline|extern|constexpr|static)\s+)*'
                      r'[A-Za-z_][\w:<>,*&\s]*?[\s*&]([A-Za-z_]\w*)\s*\(([^;{)]*\)?)')
# The folders whose functions are checked by link: the tests, benchmarks and fuzz entries stand
# in for functions of any layer on purpose.
LINKED_LAYERS = 6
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


def function_lines(path):
    """(name, line number, is definition) of each free function at namespace scope, outside
    anonymous namespaces and static ones; a declaration ends in ';', a definition opens a body."""
    with open(path, encoding="utf-8", errors="replace") as text:
        lines = text.read().split("\n")
    found = []
    depth = 0
    hidden = []  # the depths at which anonymous namespaces opened
    for index, line in enumerate(lines):
        if re.match(r'^\s*namespace\s*\{', line):
            hidden.append(depth)
        match = FUNCTION.match(line) if depth == 0 and not hidden else None
        if match and not line.startswith("static "):
            # The parameter list may run over a few lines; what follows it says which this is.
            head = " ".join(lines[index:index + 8])
            start = head.index("(", match.start(1))
            level, end = 0, None
            for position in range(start, len(head)):
                level += {"(": 1, ")": -1}.get(head[position], 0)
                if level == 0:
                    end = position
                    break
            after = re.sub(r'^(\s|const|noexcept|override)*', "", head[end + 1:]) if end else ""
            if after.startswith(";") or after.startswith("{"):
                found.append((match.group(1), index + 1, after.startswith("{")))
        depth += line.count("{") - line.count("}")
        while hidden and depth <= hidden[-1]:
            hidden.pop()
    return found


def upward_declarations(top, files, rank):
    """Each function declared in a header of one folder and defined in a higher one."""
    declared, defined = defaultdict(list), defaultdict(list)
    for source in files:
        folder = source.split("/")[0]
        if rank.get(folder, LINKED_LAYERS) >= LINKED_LAYERS:
            continue
        for name, number, is_definition in function_lines(os.path.join(top, source)):
            if is_definition and not source.endswith(".h"):
                defined[name].append((folder, f"{source}:{number}"))
            elif not is_definition and source.endswith(".h"):
                declared[name].append((folder, f"{source}:{number}"))
    problems = []
    for name, places in sorted(declared.items()):
        for folder, where in places:
            above = [(f, w) for f, w in defined.get(name, []) if rank[f] > rank[folder]]
            below = [f for f, _ in defined.get(name, []) if rank[f] <= rank[folder]]
            if above and not below:
                problems.append(f"{where}: declares {name}, which {above[0][1]} defines in a higher "
                                f"layer ({above[0][0]}/ over {folder}/)")
    return problems, len(declared)


def raster_floor_problem(source, number, target):
    """The problem of an include between raster/'s floors that points up, or None."""
    floor, other = source.split("/")[1], target.split("/")[1]
    if floor not in RASTER_FLOORS or other not in RASTER_FLOORS:
        return f"{source}:{number}: raster/{floor if floor not in RASTER_FLOORS else other}/ is on " \
               "no floor of raster/ (add it to RASTER_FLOORS)"
    if RASTER_FLOORS.index(other) <= RASTER_FLOORS.index(floor) or other in RASTER_UPWARD.get(source, ()):
        return None
    return f"{source}:{number}: includes {target}, which is on a higher floor of raster/ " \
           f"({other}/ over {floor}/)"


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


def module_loops(top, files):
    """(folder, modules, includes) for each set of modules of one folder whose includes go round.
    A module is a header with its source of the same name; includes is every include between
    them as "file:line includes header"."""
    edges, where = defaultdict(set), {}
    for source in files:
        folder = os.path.dirname(source)
        module = os.path.join(folder, os.path.splitext(os.path.basename(source))[0])
        with open(os.path.join(top, source), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                target = match and resolve(top, source, match.group(1))
                if not target or os.path.dirname(target) != folder:
                    continue
                other = os.path.join(folder, os.path.splitext(os.path.basename(target))[0])
                if other != module:
                    edges[module].add(other)
                    where.setdefault((module, other), []).append(f"{source}:{number} includes {target}")
    # Tarjan's strongly connected components: each component of more than one module is a loop.
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(edges[node]):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while not component or component[-1] != node:
                component.append(stack.pop())
                on_stack.discard(component[-1])
            if len(component) > 1:
                modules = sorted(component)
                steps = [step for a in modules for b in sorted(edges[a]) if b in component
                         for step in where[(a, b)]]
                found.append((os.path.dirname(node), modules, steps))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return sorted(found)


def main():
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                          os.path.join(os.path.dirname(__file__), ".."))
    rank = {folder: i for i, layer in enumerate(LAYERS) for folder in layer}
    problems = []
    sideways = defaultdict(set)
    examples = {}
    includes = 0
    files = sources(top)
    for source in files:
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
                includes += 1
                other = target.split("/")[0]
                if other == folder == "raster":
                    problem = raster_floor_problem(source, number, target)
                    if problem:
                        problems.append(problem)
                    continue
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
    upward, declared = upward_declarations(top, files, rank)
    problems += upward
    loops = module_loops(top, files)
    for folder, modules, steps in loops:
        names = ", ".join(os.path.basename(m) for m in modules)
        if folder in MODULE_LOOP_FOLDERS:
            problems.append(f"include loop in {folder}/ between {names}: " + "; ".join(steps))
        else:
            print(f"note: include loop in {folder}/ between {names}")
    for problem in problems:
        print(problem)
    figures = (f"{includes} includes of our own headers, {declared} functions declared in "
               f"headers below {LAYERS[LINKED_LAYERS][0]}/")
    if problems:
        print(f"{len(problems)} layering problem(s) ({len(upward)} by declaration) in {figures}; "
              "the layers are described in ARCHITECTURE.md")
        return 1
    print(f"layers kept: {figures}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
