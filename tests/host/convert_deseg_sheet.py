"""The sheet converted by convert_deseg.jvs: known figures drawn at 200 dpi with pens 3 and 4
pixels wide, each pixel black when its centre lies inside a figure. Run as a script it writes
convert_deseg_sheet.tif (Group 4, through netpbm's pnmtotiff) and convert_deseg_sheet.dxf (the drawing that shows it, a pixel
0.005 drawing units) into the folder given, default this one; convert_deseg_check.py imports the
figures as the truth.

Coordinates are pixels, x to the right and y down; angles are degrees counter-clockwise with y up.
"""
import math
import os
import subprocess
import sys

COLUMNS, ROWS, DPI, PIXEL = 800, 600, 200, 0.005

# (class, kind, geometry, pen width): kind "line" (x0, y0, x1, y1), "arc" (cx, cy, r, a0, a1),
# "ring" (cx, cy, r), "triangle" (three corners), "dashes" (x0, y0, x1, y1, dash, gap).
FIGURES = [
    # A T junction.
    ("lines", "line", (40, 60, 360, 60), 4),
    ("lines", "line", (200, 60, 200, 240), 4),
    # Two perpendicular lines joined by a fillet of radius 50.
    ("lines", "line", (440, 60, 700, 60), 4),
    ("fillets", "arc", (700, 110, 50, 0, 90), 4),
    ("lines", "line", (750, 110, 750, 240), 4),
    ("circles", "ring", (150, 420, 90), 3),
    ("arcs", "arc", (420, 420, 100, 30, 200), 4),
    # An arrow: the shaft reaches 2 pixels into the head, whose tip is the arrow's end.
    ("lines", "line", (520, 300, 738, 300), 3),
    ("arrowheads", "triangle", ((760, 300), (736, 292), (736, 308)), 3),
    # Five dashes of 30 pixels with gaps of 18.
    ("dashed lines", "dashes", (540, 470, 762, 470, 30, 18), 3),
]


def segment_distance(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / l2))
    return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))


def up_angle(cx, cy, x, y):
    return math.degrees(math.atan2(cy - y, x - cx)) % 360


def arc_point(cx, cy, r, a):
    return cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a))


def arc_distance(px, py, cx, cy, r, a0, a1):
    """Distance to the arc's centre line from a0 counter-clockwise to a1."""
    if (up_angle(cx, cy, px, py) - a0) % 360 <= (a1 - a0) % 360:
        return abs(math.hypot(px - cx, py - cy) - r)
    return min(math.hypot(px - x, py - y) for x, y in (arc_point(cx, cy, r, a0),
                                                       arc_point(cx, cy, r, a1)))


def dash_pieces(g):
    x0, y0, x1, y1, dash, gap = g
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    at, pieces = 0.0, []
    while at + dash <= length + 1e-9:
        pieces.append((x0 + ux * at, y0 + uy * at, x0 + ux * (at + dash), y0 + uy * (at + dash)))
        at += dash + gap
    return pieces


def inside_triangle(px, py, corners):
    inside = False
    for i in range(3):
        (xi, yi), (xj, yj) = corners[i], corners[i - 1]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
    return inside


def inked(px, py):
    for _, kind, g, width in FIGURES:
        half = width / 2
        if kind == "line" and segment_distance(px, py, *g) <= half:
            return True
        if kind == "dashes" and any(segment_distance(px, py, *p) <= half for p in dash_pieces(g)):
            return True
        if kind == "arc" and arc_distance(px, py, *g) <= half:
            return True
        if kind == "ring" and abs(math.hypot(px - g[0], py - g[1]) - g[2]) <= half:
            return True
        if kind == "triangle" and inside_triangle(px, py, g):
            return True
    return False


DRAWING = """  0
SECTION
  2
HEADER
  9
$INSUNITS
 70
1
  0
ENDSEC
  0
SECTION
  2
ENTITIES
  0
IMAGE
  5
30
  8
0
 10
0.0
 20
0.0
 30
0.0
 11
{pixel}
 21
0.0
 31
0.0
 12
0.0
 22
{pixel}
 32
0.0
 13
{columns}.0
 23
{rows}.0
340
31
 70
3
280
0
  0
ENDSEC
  0
SECTION
  2
OBJECTS
  0
IMAGEDEF
  5
31
  1
convert_deseg_sheet.tif
 10
{columns}.0
 20
{rows}.0
 11
0.127
 21
0.127
280
1
281
5
  0
ENDSEC
  0
EOF
"""


def write_sheet(folder, is_inked):
    """The sheet's image and drawing in the folder, each pixel black where is_inked(x, y) holds
    at its centre."""
    rows = []
    for y in range(ROWS):
        rows.append("".join("1" if is_inked(x + 0.5, y + 0.5) else "0" for x in range(COLUMNS)))
    pbm = "P1\n%d %d\n%s\n" % (COLUMNS, ROWS, "\n".join(rows))
    tiff = subprocess.run(["pnmtotiff", "-g4", "-xresolution", str(DPI), "-yresolution", str(DPI)],
                          input=pbm.encode(), stdout=subprocess.PIPE, check=True).stdout
    with open(os.path.join(folder, "convert_deseg_sheet.tif"), "wb") as f:
        f.write(tiff)
    with open(os.path.join(folder, "convert_deseg_sheet.dxf"), "w") as f:
        f.write(DRAWING.format(pixel=PIXEL, columns=COLUMNS, rows=ROWS))


def main():
    write_sheet(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)),
                inked)


if __name__ == "__main__":
    main()
