"""Reads a drawing saved by a conversion script with ezdxf and checks what the conversion wrote.

Usage: convert_vectors_check.py DRAWING.dxf cad|modes|options|pens. Exits 77 when ezdxf is not
installed."""
import sys

try:
    import ezdxf
except ImportError:
    print("python3-ezdxf is not installed: not checked")
    sys.exit(77)

PIXEL = 0.005  # drawing units of one pixel of the sheet


def near(a, b, tolerance=PIXEL * 1.5):
    return abs(a - b) <= tolerance


def horizontal(lines, y, x1, x2):
    return [l for l in lines
            if near(l.dxf.start.y, y) and near(l.dxf.end.y, y)
            and near(min(l.dxf.start.x, l.dxf.end.x), x1, 3 * PIXEL)
            and near(max(l.dxf.start.x, l.dxf.end.x), x2, 3 * PIXEL)]


def vertical(lines, x, y1, y2):
    return [l for l in lines
            if near(l.dxf.start.x, x) and near(l.dxf.end.x, x)
            and near(min(l.dxf.start.y, l.dxf.end.y), y1, 3 * PIXEL)
            and near(max(l.dxf.start.y, l.dxf.end.y), y2, 3 * PIXEL)]


def main():
    path, case = sys.argv[1], sys.argv[2]
    msp = ezdxf.readfile(path).modelspace()
    kinds = {}
    for e in msp:
        kinds.setdefault(e.dxftype(), []).append(e)
    lines = kinds.get("LINE", [])
    problems = []
    # The sheet's strokes: top y = 1.75 from x 0.25 to 2.75; left x = 0.25 from y 0.25 to 1.5
    # (traced between the points picked on it, 0.3 and 1.4, in the modes script).
    # The options script converts the sheet twice, keeping the raster.
    runs = 2 if case == "options" else 1
    if len(horizontal(lines, 1.75, 0.25, 2.75)) != runs:
        problems.append("the top stroke is not %d LINE" % runs)
    left = (0.3, 1.4) if case == "modes" else (0.25, 1.5)
    if len(vertical(lines, 0.25, *left)) != runs:
        problems.append("the left stroke is not %d LINE" % runs)
    for e in msp:
        if e.dxftype() != "IMAGE" and e.dxf.layer != "0":
            problems.append("%s on layer %s, not the current layer" % (e.dxftype(), e.dxf.layer))
        coloured = e.dxf.hasattr("color") and e.dxf.color != 256
        if e.dxftype() != "IMAGE" and coloured != (case == "pens"):
            problems.append("%s coloured %s" % (e.dxftype(), e.dxf.color if coloured else "by layer"))
    if case in ("cad", "options", "pens"):
        circles = [c for c in kinds.get("CIRCLE", [])
                   if near(c.dxf.center.x, 1.5, PIXEL) and near(c.dxf.center.y, 0.9, PIXEL)
                   and near(c.dxf.radius, 0.3, PIXEL)]
        if len(circles) != runs:
            problems.append("the ring is not %d CIRCLE of centre (1.5, 0.9), radius 0.3" % runs)
        if set(kinds) - {"LINE", "CIRCLE", "IMAGE"}:
            problems.append("unexpected kinds %s" % sorted(kinds))
    if case == "modes":
        if not kinds.get("POLYLINE") and not kinds.get("LWPOLYLINE"):
            problems.append("the contour conversion wrote no polyline")
    if case == "cad":
        # The drawing saved after JUNDO: the converted pixels are back in the image, so the
        # conversion's entities are gone from it.
        undone = ezdxf.readfile(path.replace(".dxf", "_undone.dxf")).modelspace()
        left_over = sorted(e.dxftype() for e in undone if e.dxftype() != "IMAGE")
        if left_over:
            problems.append("after JUNDO the drawing still holds %s" % left_over)
    for p in problems:
        print(p)
    print("%s: %s" % (case, ", ".join("%d %s" % (len(v), k) for k, v in sorted(kinds.items()))))
    return 1 if problems else 0


sys.exit(main())
