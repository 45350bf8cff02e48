#!/bin/sh
# convert_deseg.sh CMAKE WORKDIR SOURCE -D... : the transcript comparison (convert_deseg.cmake),
# then the saved drawing scored by ezdxf (exit 77, a skip, when ezdxf is not installed).
cmake=$1 workdir=$2 source=$3
shift 3
"$cmake" "$@" -P "$source/convert_deseg.cmake" || exit 1
exec /usr/bin/python3 "$source/convert_deseg_check.py" "$workdir/convert_deseg.dxf"
