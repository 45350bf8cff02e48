#!/bin/sh
# drawing_fields.sh JOVHOST MODULE SOURCE WORKDIR: a drawing written by ezdxf with every entity kind
# and option it writes (drawing_fields_source.py) is opened and saved with no edit as DXF, and as
# JSON that is opened again and saved as DXF. Each saved DXF must hold what the source held, entity
# by entity, object by object and group by group as ezdxf reads both (drawing_fields_check.py), and
# be read by ezdxf's recover and audit without a fix. Exit 77 (a skip) without ezdxf or Pillow.
jovhost=$1 module=$2 source=$3 work=$4
/usr/bin/python3 -c "import ezdxf, PIL" 2>/dev/null || { echo "python3-ezdxf or Pillow is not installed"; exit 77; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
/usr/bin/python3 "$source/tests/host/drawing_fields_source.py" "$work" || exit 1
printf '@save saved.dxf\n@save saved.json\n@open saved.json\n@save from_json.dxf\n' > fields.jvs
"$jovhost" --module "$module" --drawing source.dxf fields.jvs > fields.log 2>&1 || { cat fields.log; exit 1; }
failed=0
/usr/bin/python3 "$source/tests/host/drawing_fields_check.py" source.dxf saved.dxf from_json.dxf || failed=1
/usr/bin/python3 "$source/tests/host/dxf_without_repairs.py" saved.dxf from_json.dxf || failed=1
exit $failed
