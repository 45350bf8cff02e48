#!/bin/sh
# convert_vectors.sh CMAKE CASE -D... : the transcript comparison (convert_vectors.cmake), then the
# saved drawing read by ezdxf (exit 77, a skip, when ezdxf is not installed).
cmake=$1 case=$2 workdir=$3 source=$4
shift 4
"$cmake" "$@" -P "$source/convert_vectors.cmake" || exit 1
exec /usr/bin/python3 "$source/convert_vectors_check.py" "$workdir/convert_vectors_$case.dxf" "$case"
