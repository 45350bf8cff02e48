#!/bin/bash
# unicode_names.sh JOVHOST MODULE DATA WORKDIR LOCALES: images and drawings whose names go beyond
# ASCII (a German letter, Cyrillic, CJK, an emoji, a blank with a German letter), in a folder whose
# name does too, under the C locale, C.UTF-8 and a German locale (made in the build tree under
# LOCALES). File names are bytes, UTF-8 by convention, whatever the locale: every name must work
# and every locale must give the same transcript. Each name is attached, edited, saved in a DXF
# and a JSON drawing, reopened from both, saved again by JSAVE, exported, and has a PDF of its
# own imported; then a save into a folder that cannot be written must fail with a message that
# names it, and the DXF drawing must open while its image file is missing. Nothing may be left
# behind (temporary files of the saves), and each written image is checked with netpbm.
jovhost=$1 module=$2 data=$3 work=$4 locales=$5
[ -f "$locales/de_DE.UTF-8/LC_NUMERIC" ] || { echo "no de_DE.UTF-8 locale in $locales"; exit 1; }
names=("Größe" "Чертёж" "図面" "plan📐" "Plan ä")
folder="Ablage Ü"
failures=0
fail() {
  echo "$*"
  failures=$((failures + 1))
}
rm -rf "$work" && mkdir -p "$work" || exit 1
tifftopnm "$data/image/plan_a.tif" > "$work/plan.pbm" 2>/dev/null && pnminvert "$work/plan.pbm" > "$work/inverted.pbm" &&
  pnmtotiff -g4 "$work/plan.pbm" > "$work/plan_g4.tif" 2>/dev/null || { echo "netpbm cannot make the fixtures"; exit 1; }

# same_picture IMAGE PBM: the image file holds the picture.
same_picture() { tifftopnm "$1" 2>/dev/null | cmp -s - "$2" || fail "$1 does not hold the picture of ${2##*/}"; }
# has TRANSCRIPT TEXT...: the transcript holds every text.
has() {
  local transcript=$1
  shift
  for text in "$@"; do grep -qF -- "$text" "$transcript" || fail "$transcript lacks \"$text\""; done
}

for locale in C C.UTF-8 de_DE.UTF-8; do
  place="$work/$locale/$folder"
  mkdir -p "$place" "$work/$locale/state" && ln -s /proc "$place/Nur lesen Ö" || exit 1
  environment=(LC_ALL="$locale" JOV_STATE_DIR="$work/$locale/state" XDG_DOCUMENTS_DIR="$work/$locale/state")
  [ "$locale" = de_DE.UTF-8 ] && environment+=(LOCPATH="$locales"
    LSAN_OPTIONS="suppressions=$(dirname "$0")/glibc_locale.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}")
  for name in "${names[@]}"; do
    cp "$data/image/plan_a.tif" "$place/$name.tif" && tiff2pdf -o "$place/$name.pdf" "$work/plan_g4.tif" || exit 1
    cat > "$place/$name.jvs" <<EOF
@setvar FILEDIA 0
JATTACH
"$name.tif"
JACTIVE
JINVERT
@save "$name.dxf"
@save "$name.json"
@close
@open "$name.dxf"
@dump images
JACTIVE
JINVERT
@save
@close
@open "$name.json"
@dump images
JACTIVE
JINVERT
JSAVE
"$name copy"
@filedialog type=5 "$name export"
JEXPORT
@filedialog "$name.pdf"
JPDFATTACH
@dump images
@save
EOF
    if ! (cd "$place" && env "${environment[@]}" "$jovhost" --module "$module" "$name.jvs") > "$place/$name.txt" 2>&1; then
      fail "jovhost failed on $name.jvs under $locale:"
      tail -5 "$place/$name.txt"
      continue
    fi
    # Reopened, each drawing finds its image: from the DXF drawing inverted (944 black pixels), from
    # the JSON one, after the DXF drawing inverted it again, as it was (256). Both keep the key the
    # image was attached under, which is made of the letters and digits of its name.
    has "$place/$name.txt" "[drawing saved: $name.dxf]" "[drawing saved: $name.json]" "40x30 loaded black 944" \
      "40x30 loaded black 256" "Image saved to $name copy.tif." "-> $name export.tif (type 5)" "$name"_1.tif
    # Inverted and saved twice, from the first drawing and from the DXF one: the picture again.
    same_picture "$place/$name.tif" "$work/plan.pbm"
    same_picture "$place/$name copy.tif" "$work/inverted.pbm"
    same_picture "$place/$name export.tif" "$work/inverted.pbm"
    same_picture "$place/$name"_1.tif "$work/plan.pbm"
    grep -qF "$name copy.tif" "$place/$name.json" || fail "$name.json does not name $name copy.tif"

    # A save into a folder that cannot be written fails and says where; the DXF drawing opens with
    # its image file gone and names it.
    rm "$place/$name.tif" || exit 1
    cat > "$place/$name.fail.jvs" <<EOF
@open "$name.dxf"
@setvar FILEDIA 0
JATTACH
"$name copy.tif"
JACTIVE
JSAVE
"Nur lesen Ö/$name"
EOF
    (cd "$place" && env "${environment[@]}" "$jovhost" --module "$module" "$name.fail.jvs") > "$place/$name.fail.txt" 2>&1
    status=$?
    [ $status -eq 1 ] || fail "jovhost ended $name.fail.jvs under $locale with $status, not 1"
    has "$place/$name.fail.txt" "  $name.tif" "Nur lesen Ö/$name.tif: the folder Nur lesen Ö is write-protected" \
      "jovhost: $name.fail.jvs:6: JSAVE failed"
    if grep -q "unprintable" "$place/$name.fail.txt"; then fail "$name.fail.txt holds unprintable text"; fi
  done
  left=$(cd "$place" && ls -A | grep -E '^\.drawing-|jov[0-9]+\.') &&
    fail "left behind under $locale: $left"
done

# Every locale printed the same (but for the system's own words on the failed save).
for file in "$work/C/$folder"/*.txt; do
  [ "${file%.fail.txt}" = "$file" ] || continue
  for locale in C.UTF-8 de_DE.UTF-8; do
    cmp -s "$file" "$work/$locale/$folder/${file##*/}" || fail "${file##*/} differs between C and $locale"
  done
done
[ "$failures" -eq 0 ]
