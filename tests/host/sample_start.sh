#!/bin/sh
# sample_start.sh JOVHOST MODULE SOURCE WORKDIR: the README's sample script (samples/start.jvs) run
# as tools/run runs it, in a folder of its own; the trained font must hold the 36 letters and digits
# of the training sheet, and the sheet's two labels must come back as TEXT entities 0.1 high (read
# by ezdxf), and every drawing it wrote must be read by ezdxf without repairs. The run ends with
# no warning of unsaved changes and no note of an answer the script gave that nothing asked for,
# and each drawing it saved shows an image file of its own, so that
# the vectors drawing does not show the strokes burnt back later. Exit 77 (a skip) without ezdxf.
jovhost=$1 module=$2 source=$3 work=$4
/usr/bin/python3 -c "import ezdxf" 2>/dev/null || { echo "ezdxf is not installed"; exit 77; }
rm -rf "$work" && mkdir -p "$work/build/sample" || exit 1
cp "$source/samples/skewed_plan.dxf" "$source/samples/skewed_plan.tif" "$source/samples/sample_letters.tif" \
  "$work/build/sample/" || exit 1
: > "$work/build/sample/letters.icr"
(cd "$work" && "$jovhost" --module "$module" "$source/samples/start.jvs") > "$work/start.log" 2>&1 ||
  { echo "jovhost failed on samples/start.jvs (see $work/start.log)"; exit 1; }
if grep -q "not saved" "$work/start.log"; then
  echo "the sample ends with a warning of unsaved changes:"; grep "not saved" "$work/start.log"; exit 1
fi
if grep -q "note: unused" "$work/start.log"; then
  echo "the sample gives an answer nothing asks for:"; grep "note: unused" "$work/start.log"; exit 1
fi
[ "$(wc -c < "$work/build/sample/letters.icr")" -eq $((20 + 416 * 36)) ] ||
  { echo "letters.icr does not hold 36 patterns"; exit 1; }
# Every drawing the job wrote, and every sample drawing, is read by ezdxf without a repair.
/usr/bin/python3 "$source/tests/host/dxf_without_repairs.py" "$work"/build/sample/*.dxf "$source"/samples/*.dxf ||
  exit 1
exec /usr/bin/python3 - "$work/build/sample/skewed_plan_text.dxf" <<'PY'
import os
import sys
import ezdxf
folder = os.path.dirname(sys.argv[1])
for stem in ("vectors", "burnt", "text"):
    doc = ezdxf.readfile(os.path.join(folder, "skewed_plan_%s.dxf" % stem))
    files = [d.dxf.filename for d in doc.objects.query("IMAGEDEF")]
    if files != ["skewed_plan_%s.tif" % stem]:
        print("skewed_plan_%s.dxf shows %s" % (stem, files))
        sys.exit(1)
texts = sorted((t.dxf.text, round(t.dxf.height, 6)) for t in ezdxf.readfile(sys.argv[1]).modelspace().query("TEXT"))
expected = [("GROUND FLOOR PLAN", 0.1), ("SHEET 12 SCALE 1 TO 50", 0.1)]
print("TEXT entities:", texts)
sys.exit(0 if texts == expected else 1)
PY
