"""Converted lines lie on their strokes' centre-lines and burnt lines ink the rows around theirs.

A page of horizontal and vertical strokes, pens 1 to 6 (placement_measure.py), is converted
through the headless host: every written line lies on its stroke's centre-line, within a twentieth
of a pixel for an odd pen (centred on a pixel) and half a pixel and that for an even one (centred
on the edge between two pixels, which a whole-pixel stroke position cannot hold). A line through
row 100 and one through column 500 burnt with a 3-pixel pen ink rows 99 to 101 and columns 499 to
501, no more.

Usage: placement_check.py JOVHOST MODULE. Exits 77 without netpbm."""
import shutil
import sys

import placement_measure as measure


def main():
    if shutil.which("pnmtotiff") is None or shutil.which("tifftopnm") is None:
        print("netpbm is not installed: not checked")
        return 77
    build = (sys.argv[1], sys.argv[2])
    failures = []
    lines = measure.axis_lines()
    found = measure.offsets(build, lines)
    for line, pen in lines:
        written = [t for g, p, t in found if g == line]
        if not written:
            failures.append("pen %d %s: no line written" % (pen, line))
        limit = 0.05 if pen % 2 else 0.55
        for toward in written:
            if abs(toward) > limit:
                failures.append("pen %d %s: %+.2f px off its centre-line" % (pen, line, toward))
    rows, columns = measure.burnt(build)
    if rows != [99, 100, 101]:
        failures.append("the 3-pixel line through row 100 inks rows %s" % rows)
    if columns != [499, 500, 501]:
        failures.append("the 3-pixel line through column 500 inks columns %s" % columns)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
