"""Scores a drawing saved by convert_deseg.jvs against the figures of its sheet
(convert_deseg_sheet.py): each entity goes to the figure its centre line lies nearest on average;
per class of figure, the entities per figure, the symmetric Hausdorff and mean distances between
their centre lines and the figure's, and whether the kind is right (arcs and fillets as ARC, the
ring as one CIRCLE, the arrowhead as one SOLID, the dashed line on the line-style layer).

Usage: convert_deseg_check.py DRAWING.dxf. Exits 77 when ezdxf is not installed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import convert_deseg_sheet as sheet  # noqa: E402

try:
    import ezdxf
except ImportError:
    print("python3-ezdxf is not installed: not checked")
    sys.exit(77)

LINE_STYLE_LAYER = "JovLinestyles"
CLASSES = ["lines", "arcs", "circles", "fillets", "arrowheads", "dashed lines"]
# Where a fillet meets its lines, arc and line stay within a pixel and a half of each other for
# some 10 pixels along the tangent, so where one ends and the other starts may move that far; an
# arrowhead's tip comes out about a pen width short. Elsewhere the centre lines agree closely.
HAUSDORFF_LIMIT = {"lines": 12, "arcs": 3, "circles": 3, "fillets": 12, "arrowheads": 8,
                   "dashed lines": 3}


def pixel(point):
    """Drawing units to the sheet's pixels, y down from the sheet's top left."""
    return point[0] / sheet.PIXEL, sheet.ROWS - point[1] / sheet.PIXEL


def along(x0, y0, x1, y1):
    n = max(1, math.ceil(2 * math.hypot(x1 - x0, y1 - y0)))
    return [(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n) for i in range(n + 1)]


def around(cx, cy, r, a0, a1):
    sweep = (a1 - a0) % 360 or 360
    n = max(4, math.ceil(2 * r * math.radians(sweep)))
    return [sheet.arc_point(cx, cy, r, a0 + sweep * i / n) for i in range(n + 1)]


def outline(corners):
    return [p for i in range(3) for p in along(*corners[i - 1], *corners[i])]


class Shape:
    """A centre line (a triangle's outline) in pixels: points every half pixel and a distance."""

    def __init__(self, kind, g):
        self.kind, self.g = kind, g
        if kind == "line":
            self.points = along(*g)
        elif kind == "arc":
            self.points = around(*g)
        elif kind == "ring":
            self.points = around(*g, 0, 360)
        else:
            self.points = outline(g)

    def distance(self, x, y):
        if self.kind == "line":
            return sheet.segment_distance(x, y, *self.g)
        if self.kind == "arc":
            return sheet.arc_distance(x, y, *self.g)
        if self.kind == "ring":
            return abs(math.hypot(x - self.g[0], y - self.g[1]) - self.g[2])
        return min(sheet.segment_distance(x, y, *self.g[i - 1], *self.g[i]) for i in range(3))


def tip_beyond(line):
    """The tip of an arrowhead whose back the line's end reaches into, or None: a shaft ending in
    a head may run on under it to the arrow's end."""
    x0, y0, x1, y1 = line
    for _, kind, g, _ in sheet.FIGURES:
        if kind != "triangle":
            continue
        tip, back = g[0], ((g[1][0] + g[2][0]) / 2, (g[1][1] + g[2][1]) / 2)
        if math.hypot(back[0] - x1, back[1] - y1) <= 3:
            return tip
    return None


def truths():
    """(class, pen width, where entities may lie, what was inked) of every figure."""
    for cls, kind, g, width in sheet.FIGURES:
        if kind == "dashes":
            yield cls, width, Shape("line", g[:4]), [Shape("line", p) for p in sheet.dash_pieces(g)]
        elif kind == "line" and tip_beyond(g):
            yield cls, width, Shape("line", g[:2] + tip_beyond(g)), [Shape("line", g)]
        else:
            shape = Shape(kind, g)
            yield cls, width, shape, [shape]


def shape_of(e):
    t = e.dxftype()
    if t == "LINE":
        return Shape("line", pixel(e.dxf.start) + pixel(e.dxf.end))
    if t == "ARC":
        return Shape("arc", pixel(e.dxf.center) + (e.dxf.radius / sheet.PIXEL,
                                                    e.dxf.start_angle, e.dxf.end_angle))
    if t == "CIRCLE":
        return Shape("ring", pixel(e.dxf.center) + (e.dxf.radius / sheet.PIXEL,))
    if t == "SOLID":
        return Shape("triangle", [pixel(e.dxf.get(v)) for v in ("vtx0", "vtx1", "vtx2")])
    return None


def kind_right(cls, mine):
    types = [e.dxftype() for e in mine]
    if not mine:
        return False
    if cls == "lines":
        return set(types) == {"LINE"}
    if cls in ("arcs", "fillets"):
        return set(types) == {"ARC"}
    if cls == "circles":
        return types == ["CIRCLE"]
    if cls == "arrowheads":
        return types == ["SOLID"]
    return all(e.dxf.layer == LINE_STYLE_LAYER for e in mine)


def main():
    msp = ezdxf.readfile(sys.argv[1]).modelspace()
    figures = list(truths())
    mine = [[] for _ in figures]
    stray = []
    for e in msp:
        shape = shape_of(e)
        if shape is None:
            if e.dxftype() != "IMAGE":
                stray.append(e.dxftype())
            continue
        means = [sum(t[2].distance(*p) for p in shape.points) / len(shape.points) for t in figures]
        nearest = min(range(len(figures)), key=means.__getitem__)
        if means[nearest] > figures[nearest][1] / 2 + 3:
            stray.append(e.dxftype())
            continue
        mine[nearest].append((e, shape))
    score = {c: {"truths": 0, "out": 0, "found": 0, "right": 0, "h": 0.0, "worst": 0.0, "mean": 0.0}
             for c in CLASSES}
    for (cls, _, axis, inked), assigned in zip(figures, mine):
        s = score[cls]
        s["truths"] += 1
        s["out"] += len(assigned)
        if not assigned:
            continue
        s["found"] += 1
        s["right"] += kind_right(cls, [e for e, _ in assigned])
        ours = [p for _, shape in assigned for p in shape.points]
        distances = [min(math.hypot(x - a, y - b) for a, b in ours)
                     for piece in inked for x, y in piece.points]
        distances += [axis.distance(x, y) for x, y in ours]
        s["h"] += max(distances)
        s["worst"] = max(s["worst"], max(distances))
        s["mean"] += sum(distances) / len(distances)
    problems = []
    print("%-13s %5s %8s %14s %9s %6s" % ("class", "truth", "per fig", "Hausdorff px", "mean px",
                                         "kind"))
    for cls in CLASSES:
        s = score[cls]
        found = max(1, s["found"])
        per = s["out"] / s["truths"]
        print("%-13s %5d %8.2f %14.2f %9.2f %3d/%d" % (cls, s["truths"], per, s["h"] / found,
                                                      s["mean"] / found, s["right"], s["truths"]))
        if s["found"] < s["truths"]:
            problems.append("%s: %d not found" % (cls, s["truths"] - s["found"]))
        if cls in ("lines", "arcs", "circles") and per > 1.2 + 1e-9:
            problems.append("%s: %.2f entities per figure" % (cls, per))
        if s["right"] < s["truths"]:
            problems.append("%s: %d of the wrong kind" % (cls, s["truths"] - s["right"]))
        if s["worst"] > HAUSDORFF_LIMIT[cls] or s["mean"] / found > 1.5:
            problems.append("%s: Hausdorff %.2f px, mean %.2f px" % (cls, s["worst"],
                                                                    s["mean"] / found))
    if stray:
        problems.append("entities far from every figure: %s" % sorted(stray))
    for p in problems:
        print(p)
    return 1 if problems else 0


sys.exit(main())
