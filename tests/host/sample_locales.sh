#!/bin/sh
# sample_locales.sh JOVHOST MODULE SOURCE WORKDIR LOCALES: the README's sample script
# (samples/start.jvs) run as tools/run runs it, once in the C locale and once in a German locale
# with a decimal comma (made in the build tree under LOCALES): every file it writes and its
# transcript must be the same byte for byte, since a CAD host runs in its user's locale.
jovhost=$1 module=$2 source=$3 work=$4 locales=$5
[ -f "$locales/de_DE.UTF-8/LC_NUMERIC" ] || { echo "no de_DE.UTF-8 locale in $locales"; exit 1; }
# run NAME LOCALE [VARIABLE=VALUE...]
run() {
  dir="$work/$1" lc=$2
  shift 2
  rm -rf "$dir" && mkdir -p "$dir/build/sample" || exit 1
  cp "$source/samples/skewed_plan.dxf" "$source/samples/skewed_plan.tif" "$source/samples/sample_letters.tif" \
    "$dir/build/sample/" || exit 1
  : > "$dir/build/sample/letters.icr"
  (cd "$dir" && env "$@" LC_ALL="$lc" "$jovhost" --module "$module" "$source/samples/start.jvs") \
    > "$dir/transcript.txt" 2>&1 || { echo "jovhost failed on samples/start.jvs under $lc (see $dir/transcript.txt)"; exit 1; }
}
# The German locale is found through LOCPATH, whose folder list glibc keeps for the process's life:
# a sanitizer build's leak checker is told so. The C run goes without it, as a user's does.
run c C
# The leak checker's own tracer crashes at the exit of a process that loaded its locale from
# LOCPATH, so this run goes without it; the C run checks the same code for leaks.
run comma de_DE.UTF-8 LOCPATH="$locales" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  LSAN_OPTIONS="suppressions=$source/tests/host/glibc_locale.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# The locale really writes a decimal comma, so the run above was a real trial.
[ "$(env LOCPATH="$locales" LC_ALL=de_DE.UTF-8 printf '%.1f' 1.5 2>/dev/null)" = "1,5" ] ||
  { echo "the de_DE.UTF-8 locale in $locales does not write a decimal comma"; exit 1; }
status=0
for file in "$work/c/transcript.txt" "$work"/c/build/sample/*; do
  other="$work/comma/${file#"$work/c/"}"
  if ! cmp -s "$file" "$other"; then
    echo "differs between the C and the decimal comma locale: ${file#"$work/c/"}"
    status=1
  fi
done
[ "$(ls "$work/c/build/sample" | wc -l)" -eq "$(ls "$work/comma/build/sample" | wc -l)" ] ||
  { echo "the two runs wrote different files"; status=1; }
exit $status
