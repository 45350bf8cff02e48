#!/bin/sh
# round_trip.sh CMAKE WORKDIR SOURCE -D... : the round-trip script (round_trip.cmake compares its
# transcript), then the saved drawing scored against the source drawing by ezdxf (exit 77, a skip,
# when ezdxf is not installed).
cmake=$1 workdir=$2 source=$3
shift 3
"$cmake" "$@" -P "$source/round_trip.cmake" || exit 1
exec /usr/bin/python3 "$source/round_trip_check.py" "$source/round_trip_source.dxf" \
  "$workdir/round_trip.dxf"
