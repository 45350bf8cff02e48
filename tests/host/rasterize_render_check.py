"""Checks a drawing burnt into a blank image against the drawing as ezdxf reads it.

Usage: rasterize_render_check.py DRAWING.dxf IMAGE.tif DPI PEN_PIXELS
The image shows the drawing from (0, 0) at DPI pixels per drawing unit. ezdxf lays out every
entity (block references with their arrays and nesting included) as ideal figures, on its own
and without our code; then every point of a solid-line figure on the image must have a black
pixel within one pixel of the stroke, and every black pixel must lie within the pen's reach plus
one pixel (and the half pixel of stroke ends taken on whole pixels) of a figure, or inside the
hull of a filled solid's corners. Hatches are their pattern lines as ezdxf lays them. Texts
and attributes burn in the host's standard stroke font, which ezdxf does not lay out: their
pixels must stay in a box around the text (from its insertion point, a character as wide as it
is high); solid fills draw nothing; dashed figures and dimensions are only held to the second
rule.
Then the burnt pixels are compared with ezdxf's own render of the drawing through matplotlib
(rasterize_render_compare.py). Exits 77 when ezdxf or matplotlib is not installed."""
import importlib.util
import math
import subprocess
import sys

# Only a missing package skips: an error of the check or of what it imports fails it.
if importlib.util.find_spec("ezdxf") is None:
    print("python3-ezdxf is not installed: not checked")
    sys.exit(77)

import ezdxf
from ezdxf import disassemble
from ezdxf.render import hatching

NOT_BURNT = {"TEXT", "MTEXT", "ATTRIB", "ATTDEF", "HATCH", "DIMENSION"}
TEXTS = {"TEXT", "ATTRIB", "ATTDEF", "MTEXT"}


def text_box(entity):
    """Corners of the region a text's strokes may reach, in drawing units: the standard font's
    characters advance by their height, reach a third of it below the baseline and a third above
    (accents); justification is not applied, so the box starts at the insertion point. A
    multi-line text is held to ezdxf's extents of it, grown by half their smaller side."""
    if entity.dxftype() == "MTEXT":
        from ezdxf import bbox
        box = bbox.extents([entity])
        grow = min(box.size.x, box.size.y) / 2
        (x0, y0), (x1, y1) = (box.extmin.x - grow, box.extmin.y - grow), (box.extmax.x + grow, box.extmax.y + grow)
        return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    height = entity.dxf.get("height", 1.0)
    width = len(entity.plain_text()) * height * entity.dxf.get("width", 1.0)
    margin = height / 2
    angle = math.radians(entity.dxf.get("rotation", 0.0))
    base = entity.dxf.insert
    corners = [(-margin, -height / 3 - margin), (width + margin, -height / 3 - margin),
               (width + margin, height * 4 / 3 + margin), (-margin, height * 4 / 3 + margin)]
    return [(base.x + x * math.cos(angle) - y * math.sin(angle), base.y + x * math.sin(angle) + y * math.cos(angle))
            for x, y in corners]


def read_pbm(path):
    """The TIFF's pixels through netpbm's tifftopnm: rows of 0/1 (1 black)."""
    data = subprocess.run(["tifftopnm", path], check=True, capture_output=True).stdout
    fields, at = [], 0
    while len(fields) < 3:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    assert fields[0] == b"P4", "a bilevel image is expected"
    width, height = int(fields[1]), int(fields[2])
    stride = (width + 7) // 8
    rows = []
    for r in range(height):
        row = data[at + r * stride: at + (r + 1) * stride]
        rows.append([(row[c // 8] >> (7 - c % 8)) & 1 for c in range(width)])
    return width, height, rows


def main():
    dxf_path, tif_path, dpi, pen = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
    width, height, black = read_pbm(tif_path)

    def pixel(p):
        return (p[0] * dpi, height - p[1] * dpi)

    doc = ezdxf.readfile(dxf_path)
    dashed_types = {lt.dxf.name.upper() for lt in doc.linetypes if len(lt.pattern_tags.tags) > 0
                    and lt.dxf.name.upper() not in ("CONTINUOUS", "BYLAYER", "BYBLOCK")}
    figures = []   # (points in pixels, must be covered)
    solids = []    # filled polygons in pixels
    text_boxes = []  # where texts may burn, in drawing units
    extent = (width + height) / dpi * 4
    def add(entity, covered):
        kind = entity.dxftype()
        if kind in TEXTS:
            text_boxes.append(text_box(entity))
            solids.append([pixel(corner) for corner in text_boxes[-1]])
            return
        if kind in NOT_BURNT or kind == "IMAGE":
            return
        linetype = entity.dxf.get("linetype", "BYLAYER").upper()
        covered = covered and linetype not in dashed_types
        if kind in ("RAY", "XLINE"):
            base, direction = entity.dxf.start, entity.dxf.unit_vector.normalize()
            t0 = 0 if kind == "RAY" else -extent
            points = [pixel(base + direction * (t0 + (extent - t0) * i / 4000)) for i in range(4001)]
            figures.append((points, covered))
            return
        # Curves flattened to a tenth of a pixel, so that the ideal figure's own chords count for
        # nothing against the one pixel allowed.
        for primitive in disassemble.to_primitives([entity], 0.1 / dpi):
            if primitive.mesh is not None:
                # A polyline with widths: its band as filled faces, their edges to be covered.
                for face in primitive.mesh.faces_as_vertices():
                    corners = [pixel(v) for v in face]
                    solids.append(corners)
                    figures.append((corners + corners[:1], covered))
                continue
            points = [pixel(v) for v in primitive.vertices()]
            if kind in ("SOLID", "TRACE"):
                solids.append([pixel(v) for v in entity.vertices()])
            if len(points) == 1:
                points = points * 2
            if points:
                figures.append((points, covered))

    for top in doc.modelspace():
        if top.dxftype() == "HATCH":
            # Pattern lines as ezdxf lays them; a solid fill is not burnt.
            if not top.dxf.solid_fill:
                for a, b in hatching.hatch_entity(top):
                    figures.append(([pixel(a), pixel(b)], True))
            continue
        # A dimension whose block holds text is kept whole: what of it was burnt before its text
        # may stand, nothing of it must.
        covered = top.dxftype() != "DIMENSION"
        for entity in disassemble.recursive_decompose([top]):
            add(entity, covered)

    # The pen is square (its corners reach half the width times the root of two) and the engine
    # takes stroke ends on whole pixels: half a pixel more than the one pixel allowed.
    reach = pen / 2 * math.sqrt(2) + 1.5
    near = [[0] * width for _ in range(height)]
    radius = int(math.ceil(reach)) + 1

    def samples(points, step=0.25):
        for a, b in zip(points, points[1:]):
            n = max(1, int(math.hypot(b[0] - a[0], b[1] - a[1]) / step))
            for i in range(n + 1):
                yield a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n

    for points, _ in figures:
        for x, y in samples(points):
            if x < -radius or y < -radius or x > width + radius or y > height + radius:
                continue
            for r in range(int(y) - radius, int(y) + radius + 1):
                if 0 <= r < height:
                    for c in range(int(x) - radius, int(x) + radius + 1):
                        if 0 <= c < width and math.hypot(c + 0.5 - x, r + 0.5 - y) <= reach:
                            near[r][c] = 1

    def inside(polygon, x, y):
        # Within the corners' hull: any three of them (a crossed solid fills two triangles of it).
        hit = False
        for i in range(len(polygon)):
            for j in range(i + 1, len(polygon)):
                for k in range(j + 1, len(polygon)):
                    (ax, ay), (bx, by), (cx, cy) = polygon[i], polygon[j], polygon[k]
                    d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by)
                    d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy)
                    d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay)
                    neg = d1 < 0 or d2 < 0 or d3 < 0
                    pos = d1 > 0 or d2 > 0 or d3 > 0
                    hit = hit or not (neg and pos)
        return hit

    stray = 0
    for r in range(height):
        for c in range(width):
            if black[r][c] and not near[r][c] and not any(inside(s, c + 0.5, r + 0.5) for s in solids):
                if stray < 5:
                    print(f"black pixel beyond the pen at column {c}, row {r}")
                stray += 1
    missed = 0
    for points, covered in figures:
        if not covered:
            continue
        for x, y in samples(points, 0.5):
            if not (1 <= x < width - 1 and 1 <= y < height - 1):
                continue
            if not any(black[r][c] for r in range(int(y) - 1, int(y) + 2) for c in range(int(x) - 1, int(x) + 2)
                       if 0 <= r < height and 0 <= c < width):
                if missed < 5:
                    print(f"no black pixel near column {x:.1f}, row {y:.1f}")
                missed += 1
    ink = sum(map(sum, black))
    print(f"{len(figures)} figures, {ink} black pixels, {stray} beyond the pen, {missed} figure points without black")
    if stray != 0 or missed != 0 or ink == 0:
        sys.exit(1)
    if importlib.util.find_spec("matplotlib") is None or importlib.util.find_spec("numpy") is None:
        print("python3-matplotlib is not installed: not compared with ezdxf's render")
        sys.exit(77)
    import rasterize_render_compare
    sys.exit(0 if rasterize_render_compare.compare(doc, black, dpi, pen, text_boxes) else 1)


main()
