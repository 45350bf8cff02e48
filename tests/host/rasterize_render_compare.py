"""Compares a drawing burnt into an image with ezdxf's own render of the drawing.

ezdxf's drawing add-on draws the DXF through matplotlib onto a canvas of the image's size, at the
image's dots per drawing unit from (0, 0), supersampled and without antialiasing, every stroke and
point one cell wide; the cells are then swept with the burn's square pen and read at the pixels'
centres. What the burn leaves out or draws otherwise is drawn apart, into a mask that neither side
is held to: texts and attributes (and the boxes the caller gives for them), solid hatch fills, dimensions (kept whole when their text cannot be burnt) and
anything with a dashed or complex line type (the dash phases of the two renders need not match).

It needs matplotlib and numpy."""
import copy
import logging

import matplotlib

matplotlib.use("Agg")
# The masked texts ask for the drawing's fonts, which this machine need not have.
logging.getLogger("matplotlib.font_manager").setLevel(logging.ERROR)
import numpy
from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.figure import Figure
from matplotlib.lines import Line2D

from ezdxf import bbox
from ezdxf.addons.drawing import Frontend, RenderContext
from ezdxf.addons.drawing.config import Configuration, HatchPolicy, LinePolicy
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend

NOT_BURNT_TOP = {"TEXT", "MTEXT", "DIMENSION"}
BLACK = "#000000"


# Each image pixel is rendered as SUPERSAMPLE x SUPERSAMPLE cells, and a pixel is black when the
# cell at its centre is.
SUPERSAMPLE = 5


def _canvas(width, height):
    # One point per cell: matplotlib's line widths (in points) are then widths in cells.
    figure = Figure(figsize=(width * SUPERSAMPLE / 72, height * SUPERSAMPLE / 72), dpi=72)
    axes = figure.add_axes([0, 0, 1, 1])
    return figure, axes


class _SortingBackend(MatplotlibBackend):
    """Draws what the burn should match in black on its own axes and everything else on the mask's
    axes, every stroke and point one cell wide (the pen is applied to the cells afterwards)."""

    def __init__(self, axes, mask):
        super().__init__(axes, adjust_figure=False)
        self.mask_backend = MatplotlibBackend(mask, adjust_figure=False)
        self.top_burnt = True

    def configure(self, config):
        super().configure(config)
        self.mask_backend.configure(config)

    def _route(self, properties, filled_hatch=False):
        properties = copy.copy(properties)
        properties.color = BLACK
        entity = self.current_entity
        burnt = (self.top_burnt and not properties.linetype_pattern and not filled_hatch
                 and (entity is None or entity.dxftype() not in ("ATTRIB", "ATTDEF", "TEXT", "MTEXT")))
        return burnt, properties

    def enter_entity(self, entity, properties):
        super().enter_entity(entity, properties)
        self.mask_backend.enter_entity(entity, properties)

    def exit_entity(self, entity):
        super().exit_entity(entity)
        self.mask_backend.exit_entity(entity)

    def set_background(self, color):
        super().set_background("#ffffff")
        self.mask_backend.set_background("#ffffff")

    def draw_point(self, pos, properties):
        own, properties = self._route(properties)
        target = self.ax if own else self.mask_backend.ax
        target.add_line(Line2D([pos.x], [pos.y], marker="s", markersize=1, markeredgewidth=0,
                               color=BLACK, linestyle="none"))

    def draw_line(self, start, end, properties):
        own, properties = self._route(properties)
        (super() if own else self.mask_backend).draw_line(start, end, properties)

    def draw_solid_lines(self, lines, properties):
        own, properties = self._route(properties)
        (super() if own else self.mask_backend).draw_solid_lines(lines, properties)

    def draw_path(self, path, properties):
        own, properties = self._route(properties)
        (super() if own else self.mask_backend).draw_path(path, properties)

    def _is_hatch(self):
        entity = self.current_entity
        return entity is not None and entity.dxftype() == "HATCH"

    def draw_filled_paths(self, paths, holes, properties):
        own, properties = self._route(properties, filled_hatch=self._is_hatch())
        (super() if own else self.mask_backend).draw_filled_paths(paths, holes, properties)

    def draw_filled_polygon(self, points, properties):
        own, properties = self._route(properties, filled_hatch=self._is_hatch())
        (super() if own else self.mask_backend).draw_filled_polygon(points, properties)

    def draw_text(self, text, transform, properties, cap_height):
        properties = copy.copy(properties)
        properties.color = BLACK
        self.mask_backend.draw_text(text, transform, properties, cap_height)


def _grow(cells, radius):
    """Every cell within radius cells (a square) of a black one made black."""
    grown = cells.copy()
    for axis in (0, 1):
        spread = grown.copy()
        for shift in range(1, radius + 1):
            ahead = [slice(None)] * 2
            behind = [slice(None)] * 2
            ahead[axis], behind[axis] = slice(shift, None), slice(None, -shift)
            spread[tuple(ahead)] |= grown[tuple(behind)]
            spread[tuple(behind)] |= grown[tuple(ahead)]
        grown = spread
    return grown


def _pixels(figure, axes, width, height, dpi, pen):
    """The render swept with a square pen of pen pixels, sampled at the pixels' centres."""
    axes.set_xlim(0, width / dpi)
    axes.set_ylim(0, height / dpi)
    for artist in list(axes.lines) + list(axes.collections) + list(axes.patches):
        artist.set_antialiased(False)
    canvas = FigureCanvasAgg(figure)
    canvas.draw()
    rgba = numpy.asarray(canvas.buffer_rgba())
    assert rgba.shape[:2] == (height * SUPERSAMPLE, width * SUPERSAMPLE), f"canvas is {rgba.shape}"
    cells = _grow(rgba[:, :, :3].mean(axis=2) < 128, round(pen * SUPERSAMPLE / 2))
    return cells[SUPERSAMPLE // 2::SUPERSAMPLE, SUPERSAMPLE // 2::SUPERSAMPLE]


def render(doc, width, height, dpi, pen, mask_polygons=()):
    """ezdxf's render of the drawing's model space: (pixels to match, mask), boolean rows. The
    mask also holds the polygons given (in drawing units): where the burn strokes its texts in a
    font that ezdxf's render does not use."""
    figure, axes = _canvas(width, height)
    mask_figure, mask_axes = _canvas(width, height)
    backend = _SortingBackend(axes, mask_axes)
    config = Configuration.defaults().with_changes(
        lineweight_scaling=0, min_lineweight=1, line_policy=LinePolicy.SOLID,
        hatch_policy=HatchPolicy.SHOW_APPROXIMATE_PATTERN,
        infinite_line_length=4 * (width + height) / dpi, max_flattening_distance=0.1 / dpi)
    frontend = Frontend(RenderContext(doc), backend, config=config)
    layout = doc.modelspace()
    frontend.ctx.set_current_layout(layout)
    backend.set_background(None)
    frontend.parent_stack = []
    for top in layout:
        backend.top_burnt = top.dxftype() not in NOT_BURNT_TOP
        frontend.draw_entities([top])
    for polygon in mask_polygons:
        mask_axes.fill([x for x, _ in polygon], [y for _, y in polygon], color=BLACK)
    # What is left out counts as far as a pen two pixels wider would reach.
    mask = _pixels(mask_figure, mask_axes, width, height, dpi, pen + 4)
    return _pixels(figure, axes, width, height, dpi, pen), mask


def _print_by_kind(doc, dpi, pen, height, burnt_alone, rendered_alone):
    """The disagreeing pixels counted by the kind of the entity whose box (with the pen's reach)
    holds them; a pixel in the boxes of two kinds counts for both."""
    counts = {}
    reach = int(pen) + 2
    for top in doc.modelspace():
        box = bbox.extents([top])
        if not box.has_data:
            continue
        c0, c1 = max(int(box.extmin.x * dpi) - reach, 0), int(box.extmax.x * dpi) + reach + 1
        r0, r1 = max(height - int(box.extmax.y * dpi) - reach, 0), height - int(box.extmin.y * dpi) + reach + 1
        held = numpy.zeros_like(burnt_alone)
        held[r0:r1, c0:c1] = True
        kind = counts.setdefault(top.dxftype(), [numpy.zeros_like(held), numpy.zeros_like(held)])
        kind[0] |= held & burnt_alone
        kind[1] |= held & rendered_alone
    for name, (burnt, rendered) in sorted(counts.items()):
        print(f"  {name}: {int(burnt.sum())} burnt without render, {int(rendered.sum())} rendered without burn")


def compare(doc, black_rows, dpi, pen, mask_polygons=()):
    """Prints how far the burnt pixels and the render agree; True when, outside the mask, no pixel
    of either lies more than two pixels from the other. Agreement within one pixel is printed
    too: the burn's curves sit up to a pixel inside the square pen's sweep and are narrower."""
    burnt = numpy.array(black_rows, dtype=bool)
    height, width = burnt.shape
    rendered, mask = render(doc, width, height, dpi, pen, mask_polygons)
    held_burnt = burnt & ~mask
    held_rendered = rendered & ~mask
    print(f"ezdxf render: {int(held_rendered.sum())} black pixels, {int(held_burnt.sum())} burnt, "
          f"{int(mask.sum())} masked")
    agree = True
    for within in (1, 2):
        burnt_alone = held_burnt & ~_grow(rendered, within)
        rendered_alone = held_rendered & ~_grow(burnt, within)
        print(f"within {within} pixel(s): {int(burnt_alone.sum())} burnt pixels without render, "
              f"{int(rendered_alone.sum())} rendered pixels without burn")
        if within == 1:
            _print_by_kind(doc, dpi, pen, height, burnt_alone, rendered_alone)
        if within == 2:
            for name, stray in (("burnt", burnt_alone), ("rendered", rendered_alone)):
                rows, cols = numpy.nonzero(stray)
                for r, c in list(zip(rows, cols))[:5]:
                    print(f"{name} pixel with nothing within two pixels at column {c}, row {r}")
            agree = not burnt_alone.any() and not rendered_alone.any()
    return agree and held_rendered.any()
