#!/bin/sh
# rasterize_render_wide.sh CMAKE DRAWING WORKDIR SOURCE -D... : the burn script on a copy of a
# fixture drawing of polylines with widths (rasterize_run.cmake compares its transcript), then the
# burnt image checked against ezdxf's render of the bands (exit 77, a skip, without ezdxf).
cmake=$1 drawing=$2 workdir=$3 source=$4
shift 4
"$cmake" "$@" -P "$source/rasterize_run.cmake" || exit 1
exec /usr/bin/python3 "$source/rasterize_render_wide_check.py" "$workdir/$drawing.dxf" \
  "$workdir/blank100_1000x800.tif" 100
