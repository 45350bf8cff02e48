"""Writes, with ezdxf, the drawing the drawing-fields test opens and saves (drawing_fields.sh):
every entity kind and option ezdxf writes for the version our drawings are saved in (R2000),
with images of every display flag and clipping kind, an XRECORD and a dictionary of the
drawing's own, and two paper-space layouts; beside it the image file the images show.
Usage: drawing_fields_source.py FOLDER"""
import os
import sys

import ezdxf
from PIL import Image

folder = sys.argv[1]
Image.new("L", (200, 100), 255).save(os.path.join(folder, "scan.png"))
doc = ezdxf.new("R2000", setup=True)
msp = doc.modelspace()
scan = doc.add_image_def(filename="scan.png", size_in_pixel=(200, 100))
# Display flags (1 shown, 2 shown unaligned, 4 boundary shown, 8 transparent) and clipping:
# a polygon clip on (closed by ezdxf: five points), a rectangle clip on, a hidden image with
# ezdxf's own rectangle and clipping off, and a polygon kept with clipping off.
IMAGES = [(7, [(10, 10), (190, 10), (150, 90), (20, 80)], 1),
          (15, [(5, 5), (100, 60)], 1),
          (0, None, 0),
          (3, [(0, 0), (100, 0), (50, 50)], 0)]
for i, (flags, boundary, clipping) in enumerate(IMAGES):
    image = msp.add_image(scan, insert=(30 * i, 0), size_in_units=(20, 10), rotation=15 * i,
                          dxfattribs={"layer": "SCANS" if i % 2 else "0"})
    if boundary:
        image.set_boundary_path(boundary)
    image.dxf.flags = flags
    image.dxf.clipping = clipping
    image.dxf.brightness, image.dxf.contrast, image.dxf.fade = 50 + i * 10, 50 - i * 5, i * 10
msp.add_mline([(0, 20), (10, 20), (10, 30)])
msp.add_mtext("Line one\\PLine two", dxfattribs={"char_height": 0.5, "insert": (0, 40), "width": 10})
solid = msp.add_hatch(color=2)
solid.paths.add_polyline_path([(0, 50), (10, 50), (10, 60), (0, 60)], is_closed=True)
pattern = msp.add_hatch()
pattern.set_pattern_fill("ANSI31", scale=0.5)
pattern.paths.add_polyline_path([(20, 50), (30, 50), (25, 60)], is_closed=True)
msp.add_linear_dim(base=(0, 75), p1=(0, 70), p2=(10, 70)).render()
msp.add_radius_dim(center=(40, 70), radius=3, angle=45).render()
msp.add_leader([(0, 80), (5, 85), (10, 85)])
msp.add_spline([(0, 90), (5, 95), (10, 90), (15, 95)])
msp.add_spline_control_frame([(20, 90), (25, 95), (30, 90), (35, 95)])
msp.add_open_spline([(40, 90), (45, 95), (50, 90), (55, 95)])
block = doc.blocks.new("TAGGED")
block.add_circle((0, 0), 1)
block.add_attdef("NAME", (0, -2), dxfattribs={"height": 0.3})
msp.add_blockref("TAGGED", (50, 50), dxfattribs={"rotation": 30}).add_auto_attribs({"NAME": "PUMP 1"})
record = doc.objects.add_xrecord(doc.rootdict.dxf.handle)
record.extend([(1, "kept text"), (40, 2.5), (70, 3)])
doc.rootdict["JOV_TEST_RECORD"] = record
doc.rootdict["JOV_TEST_DICTIONARY"] = doc.objects.add_dictionary(owner=doc.rootdict.dxf.handle)
paper = doc.layout("Layout1")
paper.add_line((0, 0), (100, 50))
paper.add_text("ON PAPER", dxfattribs={"height": 2.5, "insert": (10, 10)})
second = doc.layouts.new("Plan B")
second.add_circle((50, 50), 20)
doc.saveas(os.path.join(folder, "source.dxf"))
