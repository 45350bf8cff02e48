"""Checks light polylines with widths burnt into a blank image against ezdxf's render of them.

Usage: rasterize_render_wide_check.py DRAWING.dxf IMAGE.tif DPI
ezdxf renders every segment of the drawing's light polylines as its band (filled faces, mitred
where two segments meet, cut square at open ends) through matplotlib (rasterize_render_compare.py).
Every segment of the drawing has a width, so the band is the whole stroke and no pen sweeps the
render. Away from the vertices every burnt pixel must lie within one pixel of the render and every
rendered pixel within one pixel of the burn.

At the vertices the burn differs from the band by design: a segment of constant width is a thick
pen stroke of its own, with the pen's round ends and no join; two tapered segments meet in two
filled wedges, a bevel that stops short of the mitre's point. So a disc around each vertex is left
out of the one-pixel rule: its radius is the band's reach there (half the widest width meeting
there over the cosine of half the turn between the two tangents, or half the width at an open end)
plus three pixels (the one pixel allowed, the half pixel of stroke ends taken on whole pixels, and
the last pixels of a pointed end, thinner than a pixel, that sampling the render at pixel centres
drops). What each disc holds is printed. Between two tapered segments the render's pixels the burn
leaves out must fit in the area between the bevel and the mitre: a missing wedge would not.
Exits 77 when ezdxf, matplotlib or Pillow is not installed."""
import math
import sys

try:
    import ezdxf
    import numpy
    from PIL import Image
    import rasterize_render_compare as compare
except ImportError as missing:
    print(f"{missing.name} is not installed: not checked")
    sys.exit(77)


def vertices(polyline, dpi, height):
    """The polyline's vertices in pixels with the directions of the tangents arriving at them and
    leaving them (None at an open end), the widest width meeting there in pixels, and whether both
    segments meeting there are straight and tapered."""
    points = list(polyline.get_points("xyseb"))
    constant = polyline.dxf.const_width
    count = len(points)
    segments = []   # (start tangent, end tangent, start width, end width, straight) per segment
    for i in range(count if polyline.closed else count - 1):
        x1, y1, s, e, bulge = points[i]
        x2, y2 = points[(i + 1) % count][:2]
        if s == 0 and e == 0:
            s = e = constant
        assert s > 0 or e > 0, "every segment must have a width: the render is not swept by a pen"
        chord = math.atan2(y2 - y1, x2 - x1)
        half_sweep = 2 * math.atan(bulge)
        segments.append((chord - half_sweep, chord + half_sweep, s * dpi, e * dpi, bulge == 0))
    result = []
    for i in range(count):
        x, y = points[i][:2]
        leaving = segments[i] if i < len(segments) else None
        arriving = segments[i - 1] if i > 0 or polyline.closed else None
        widths = [leaving[2]] if leaving else []
        widths += [arriving[3]] if arriving else []
        reach = max(widths) / 2
        tapered_join = False
        if leaving and arriving:
            turn = abs(math.remainder(leaving[0] - arriving[1], 2 * math.pi))
            reach /= math.cos(turn / 2)
            tapered_join = (leaving[4] and arriving[4] and leaving[2] != leaving[3]
                            and arriving[2] != arriving[3])
            kind = "tapered join" if tapered_join else "join"
        else:
            turn = 0.0
            kind = "end"
        result.append(((x * dpi, height - y * dpi), kind, turn, max(widths) / 2, reach))
    return result


def main():
    dxf_path, tif_path, dpi = sys.argv[1], sys.argv[2], float(sys.argv[3])
    burnt = numpy.array(Image.open(tif_path).convert("L")) < 128
    height, width = burnt.shape
    doc = ezdxf.readfile(dxf_path)
    polylines = [e for e in doc.modelspace() if e.dxftype() == "LWPOLYLINE"]
    assert len(polylines) == len(doc.modelspace()), "a drawing of light polylines is expected"
    rendered, mask = compare.render(doc, width, height, dpi, 0)
    assert not mask.any(), "nothing of the drawing is left out of the render"
    burnt_alone = burnt & ~compare._grow(rendered, 1)
    rendered_alone = rendered & ~compare._grow(burnt, 1)
    print(f"ezdxf render: {int(rendered.sum())} black pixels, {int(burnt.sum())} burnt")

    rows, cols = numpy.mgrid[0:height, 0:width]
    outside = numpy.ones_like(burnt)
    agree = rendered.any()
    for polyline in polylines:
        for (x, y), kind, turn, half, reach in vertices(polyline, dpi, height):
            radius = reach + 3
            disc = (cols + 0.5 - x) ** 2 + (rows + 0.5 - y) ** 2 <= radius ** 2
            outside &= ~disc
            b, r = int((burnt_alone & disc).sum()), int((rendered_alone & disc).sum())
            print(f"  {kind} at column {x:.0f}, row {y:.0f}: turn {math.degrees(turn):.1f} degrees, "
                  f"radius {radius:.1f}: {b} burnt without render, {r} rendered without burn")
            if kind == "tapered join":
                # The triangle between the bevel's edge and the mitre's point.
                excess = half * half * (math.tan(turn / 2) - math.sin(turn) / 2)
                if r > excess:
                    print(f"  more left out than the mitre's excess of {excess:.0f} pixels")
                    agree = False
    b, r = burnt_alone & outside, rendered_alone & outside
    print(f"away from the vertices, within 1 pixel: {int(b.sum())} burnt pixels without render, "
          f"{int(r.sum())} rendered pixels without burn")
    for name, stray in (("burnt", b), ("rendered", r)):
        for row, col in list(zip(*numpy.nonzero(stray)))[:5]:
            print(f"{name} pixel with nothing within a pixel at column {col}, row {row}")
    sys.exit(0 if agree and not b.any() and not r.any() else 1)


main()
