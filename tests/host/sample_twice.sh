#!/bin/sh
# sample_twice.sh JOVHOST MODULE SOURCE WORKDIR: the README's sample script (samples/start.jvs) run
# twice in one folder as tools/run runs it, the second time over the first run's outputs: both
# runs succeed and write the same files and the same transcript.
jovhost=$1 module=$2 source=$3 work=$4
rm -rf "$work" && mkdir -p "$work/build/sample" || exit 1
# run N: the sample's inputs put back as tools/run puts them, then the script.
run() {
  cp "$source/samples/skewed_plan.dxf" "$source/samples/skewed_plan.tif" "$source/samples/sample_letters.tif" \
    "$work/build/sample/" || exit 1
  : > "$work/build/sample/letters.icr"
  (cd "$work" && "$jovhost" --module "$module" "$source/samples/start.jvs") > "$work/transcript$1.txt" 2>&1 ||
    { echo "run $1 of samples/start.jvs failed (see $work/transcript$1.txt):"; tail -5 "$work/transcript$1.txt"; exit 1; }
  mkdir -p "$work/run$1" && cp -p "$work"/build/sample/* "$work/run$1/" || exit 1
}
run 1
run 2
status=0
cmp -s "$work/transcript1.txt" "$work/transcript2.txt" ||
  { echo "the transcripts differ:"; diff "$work/transcript1.txt" "$work/transcript2.txt" | head -20; status=1; }
for file in "$work"/run1/*; do
  name=${file##*/}
  cmp -s "$file" "$work/run2/$name" || { echo "the second run wrote another $name"; status=1; }
done
[ "$(ls "$work/run1" | wc -l)" -eq "$(ls "$work/run2" | wc -l)" ] || { echo "the two runs wrote different files"; status=1; }
exit $status
