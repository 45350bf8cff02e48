#!/bin/sh
# A file-size limit makes the drawing's save fail with a message naming the limit (the host is not
# killed by the signal), leaves no temporary file and no empty drawing, and the script reports the failure.
# Usage: file_size_limit.sh JOVHOST MODULE WORKDIR
jovhost=$1 module=$2 work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1
printf '@save big.json\n' > "$work/save.jvs"
(cd "$work" && ulimit -f 2 && "$jovhost" --module "$module" save.jvs) > "$work/out.log" 2>&1
status=$?
fail() { echo "$1"; cat "$work/out.log"; exit 1; }
[ "$status" -eq 1 ] || fail "jovhost ended with status $status, not 1"
grep -q "big.json" "$work/out.log" || fail "the failed save is not named"
grep -q "file-size limit of [0-9]* bytes set for this process" "$work/out.log" || fail "the limit is not named"
ls "$work" | grep -v '^save.jvs$\|^out.log$' | grep . && fail "files left behind"
exit 0
