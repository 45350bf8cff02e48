"""Where converted and burnt lines land against their strokes (tests/host/placement_measure.py
says how): each converted line's offset from its stroke's centre-line, and the rows and columns
a line burnt with a 3-pixel pen inks. Goals: every offset 0 (a whole-pixel position may leave
half a pixel on an even pen), and the burnt lines inking exactly the three rows and columns
around their centres. The round trip (a page of 3-pixel strokes converted and burnt back with a
3-pixel pen) is counted in differing pixels, axis lines alone and with the turned ones.

Usage: python3 bench/placement_figures.py [BUILD_FOLDER]   (default build/release); needs
netpbm's pnmtotiff and tifftopnm."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "host"))
import placement_measure as measure  # noqa: E402


def report(build, name, lines):
    found = measure.offsets(build, lines)
    for (x0, y0, x1, y1), pen, toward in found:
        if name == "axis":
            kind = "horizontal" if y0 == y1 else "vertical"
            print("  %-10s pen %d: %+.2f px" % (kind, pen, toward))
    if found:
        signed = [t for _, _, t in found]
        print("%s lines: %d written, mean offset %+.2f px (down/right positive), mean size %.2f px"
              % (name, len(signed), sum(signed) / len(signed),
                 sum(abs(t) for t in signed) / len(signed)))
    else:
        print("%s lines: nothing written" % name)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release")
    report(build, "axis", measure.axis_lines())
    report(build, "turned", measure.turned_lines())
    rows, columns = measure.burnt(build)
    print("burnt through row 100 and column 500 with a 3-pixel pen (goal rows 99-101, columns "
          "499-501): rows %s, columns %s" % (rows, columns))
    axis = [g for g in measure.axis_lines() if g[1] == 3]
    turned = [g for g in measure.turned_lines() if g[1] == 3]
    for name, lines in (("axis", axis), ("axis and turned", axis + turned)):
        black, differing = measure.round_trip(build, lines)
        print("round trip of %s 3-pixel lines: %d of %d pixels differ from the page"
              % (name, differing, black))


main()
