#!/usr/bin/env python3
"""Checks the TEXT entities that JTCONVRT wrote into a saved drawing against the page's truth
(text_recognition_page.py): every line of the page is one TEXT with its string, its rotation, the
configured text height nearest to its ink, and its insertion point within a pixel of the ink's
bottom-left corner in its own frame; no other TEXT is written. Pixel positions come from the
IMAGE entity's placement. Exit 0 when every line matches."""
import json
import sys

import ezdxf


def main(drawing_path, truth_path, height):
    truth = json.load(open(truth_path))
    space = ezdxf.readfile(drawing_path).modelspace()
    images = space.query("IMAGE")
    if len(images) != 1:
        print("expected one IMAGE, found %d" % len(images))
        return 1
    image = images[0]
    ox, oy = image.dxf.insert.x, image.dxf.insert.y
    ux, uy = image.dxf.u_pixel.x, image.dxf.u_pixel.y
    vx, vy = image.dxf.v_pixel.x, image.dxf.v_pixel.y
    det = ux * vy - uy * vx
    rows = truth["height"]

    def to_pixels(x, y):
        # Drawing = insert + u * column + v * (rows - row), with pixel edges as coordinates.
        dx, dy = x - ox, y - oy
        column = (dx * vy - dy * vx) / det
        up = (ux * dy - uy * dx) / det
        return column, rows - up

    texts = list(space.query("TEXT"))
    failures = 0
    for line in truth["lines"]:
        found = [t for t in texts if t.dxf.text == line["text"]]
        if len(found) != 1:
            print("%r: %d TEXT entities" % (line["text"], len(found)))
            failures += 1
            continue
        text = found[0]
        texts.remove(text)
        column, row = to_pixels(text.dxf.insert.x, text.dxf.insert.y)
        cx, cy = line["corner"]
        rotation = round(text.dxf.rotation, 4) % 360
        ok = (rotation == line["rotation"] and abs(text.dxf.height - height) < 1e-9
              and abs(column - cx) <= 1.001 and abs(row - cy) <= 1.001)
        print("%s %r rotation %g height %g corner off by (%.2f, %.2f) px" %
              ("ok" if ok else "WRONG", line["text"], rotation, text.dxf.height, column - cx,
               row - cy))
        failures += 0 if ok else 1
    for text in texts:
        print("unexpected TEXT %r" % text.dxf.text)
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], float(sys.argv[3])))
