#!/bin/bash
# hostile_drawings.sh JOVHOST MODULE WORKDIR [measure]: small drawings that declare a great deal of
# work (block arrays of millions of cells, nested arrays, a block that holds itself, many
# thousands of block definitions, text in a code page that cannot be read), each opened by jovhost
# and burnt into a blank image. Each case must end with its exit status and a message that names
# the limit it met. With "measure", each case's seconds (elapsed, and processor time, which a
# busy machine stretches less) and peak memory (kB) are printed as well (the figures the
# benchmarks report; a timed test would fail on a busy machine).
jovhost=$1 module=$2 work=$3 measure=$4
rm -rf "$work" && mkdir -p "$work" || exit 1
cd "$work" || exit 1

# header [GROUPS]: the header section, with the variables' groups (without their last line end).
header() {
  printf '0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n'
  [ -n "$1" ] && printf '%s\n' "$1"
  printf '0\nENDSEC\n'
}
# block NAME GROUPS: a block definition holding the entity groups (without their last line end).
block() { printf '0\nBLOCK\n8\n0\n2\n%s\n70\n0\n10\n0\n20\n0\n30\n0\n3\n%s\n%s\n0\nENDBLK\n8\n0\n' "$1" "$1" "$2"; }
line='0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n0.5\n21\n0.5\n31\n0\n'
# insert NAME COLUMNS ROWS: an array of the block, its cells a thousandth of a unit apart.
insert() { printf '0\nINSERT\n8\n0\n2\n%s\n10\n1\n20\n1\n30\n0\n70\n%s\n71\n%s\n44\n0.001\n45\n0.001\n' "$1" "$2" "$3"; }
section() { printf '0\nSECTION\n2\n%s\n' "$1"; }
endsec() { printf '0\nENDSEC\n'; }

{ header; section BLOCKS; block A "$(printf "$line")"; endsec; section ENTITIES; insert A 2000 2000; endsec
  printf '0\nEOF\n'; } > array.dxf
{ header; section BLOCKS; block A "$(printf "$line")"; endsec; section ENTITIES; insert A 500 500; endsec
  printf '0\nEOF\n'; } > array_allowed.dxf
{ header; section BLOCKS; block A "$(printf "$line")"; block B "$(insert A 1000 1000)"; endsec
  section ENTITIES; insert B 1000 1000; endsec; printf '0\nEOF\n'; } > nested.dxf
{ header; section BLOCKS; block LOOP "$(printf "$line")"$'\n'"$(insert LOOP 1 1)"; endsec
  section ENTITIES; insert LOOP 1 1; endsec; printf '0\nEOF\n'; } > loop.dxf
{ header; section BLOCKS
  awk -v line="$(printf "$line")" 'BEGIN { for (i = 1; i <= 24000; ++i)
    printf "0\nBLOCK\n8\n0\n2\nPART%d\n70\n0\n10\n0\n20\n0\n30\n0\n3\nPART%d\n%s\n0\nENDBLK\n8\n0\n", i, i, line }'
  endsec; section ENTITIES; insert PART24000 1 1; endsec; printf '0\nEOF\n'; } > blocks.dxf
{ header "$(printf '9\n$DWGCODEPAGE\n3\nANSI_9999\n')"; section ENTITIES
  printf '0\nTEXT\n8\n0\n10\n1\n20\n1\n30\n0\n40\n1\n1\nStra\337e\n'; endsec; printf '0\nEOF\n'; } > codepage.dxf

cat > burn.jvs <<'EOF'
@setvar FILEDIA 0
@setvar CMDDIA 0
JCREATE
100

10,8


JBURN
0.02
N
EOF

# case NAME DRAWING STATUSES MESSAGE...: jovhost on the drawing must end with one of the statuses
# (a list such as "0|1") and print each message.
failures=0
case_() {
  name=$1 drawing=$2 statuses=$3
  shift 3
  if [ "$measure" = measure ]; then
    /usr/bin/time -f "%e %U %S %M" -o "$name.time" "$jovhost" --module "$module" --drawing "$drawing" burn.jvs \
      > "$name.log" 2>&1
    status=$?
    read -r seconds user system kilobytes < <(tail -1 "$name.time")
    echo "$name: exit $status, $seconds s ($(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }') s of processor), peak $kilobytes kB"
  else
    "$jovhost" --module "$module" --drawing "$drawing" burn.jvs > "$name.log" 2>&1
    status=$?
  fi
  if ! echo "|$statuses|" | grep -q "|$status|"; then
    echo "$name: jovhost ended with status $status, not $statuses"
    failures=$((failures + 1))
  fi
  for message in "$@"; do
    if ! grep -qF -- "$message" "$name.log"; then
      echo "$name: the transcript lacks \"$message\":"
      tail -20 "$name.log"
      failures=$((failures + 1))
    fi
  done
}

# A refused array or nesting leaves the burn failed: the script's status is the failing commands'
# rule, 1 once a failed command ends the script so; the message is what this test holds.
case_ array array.dxf 1 "puts 4000000 cells on the image: too many to draw (at most 262144 block members in all)"
case_ array_allowed array_allowed.dxf 0 " 250000 entities to draw."
case_ nested nested.dxf 1 " 1000000000000 entities to draw." \
  "too many to draw (at most 262144 block members in all)"
case_ loop loop.dxf 1 "Block LOOP is nested more than 64 deep (does a block contain itself?): it is not drawn."
case_ blocks blocks.dxf 0 " 1 entities to draw."
# A drawing that cannot be opened ends the host before the script, as a missing one does.
case_ codepage codepage.dxf 2 "the drawing's text is in code page ANSI_9999, which cannot be read"
if grep -q "Not enough memory to draw" array.log nested.log loop.log; then
  echo "a refusal that names its limit is also called a lack of memory"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
