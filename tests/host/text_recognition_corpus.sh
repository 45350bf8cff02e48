#!/bin/sh
# text_recognition_corpus.sh BUILD WORKDIR: the recognition commands next to Tesseract 5 on the
# same pages (text_recognition_corpus.py): every page attached in jovhost and recognised by
# JTCONVRT with the scripts' ICR font (trained at 41 pixels; tests/textrec_app/data), without word
# checks, with the word dictionary of the pages' words, and with that dictionary and the
# similarity file; then with a font trained at each page's own size through jovhost itself
# (JTCONVRT on the page of the alphabet, the verifier naming each character with training on,
# JTRAIN reviewing the new font, saved when the drawing unloads); and "tesseract --psm 6" on the
# same TIFF files. Prints character and word error rates and the time
# of each. A report, not a test: run it by hand after building jovhost and the plug-in.
set -eu
build=$(cd "$1" && pwd)
work=$2
source=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
rm -rf "$work" && mkdir -p "$work" && cd "$work"
"$python" "$source/text_recognition_corpus.py" pages .
cp "$source/../data/textrec/dejavusans41.icr" turns.icr
cp "$source/../data/textrec/confusions.sim" similarity.sim
"$python" -c "import sys; sys.path.insert(0, '$source'); import text_recognition_corpus as c; print('\n'.join(sorted(set(c.WORDS))))" > words.dic
pages="page-41 page-42 page-46 page-50"
for page in $pages; do pnmtotiff -g4 -xresolution 300 -yresolution 300 "$page.pbm" > "$page.tif"; done

now() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc; }

start=$(now)
export OMP_THREAD_LIMIT=1
for page in $pages; do tesseract "$page.tif" "$page.tess" --psm 6 >/dev/null 2>&1; done
tesseract_time=$(elapsed "$start" "$(now)")

run_variant() {
  name=$1; shift
  start=$(now)
  for page in $pages; do
    {
      printf '@setvar FILEDIA 0\n@setvar CMDDIA 1\nJATTACH\n%s.tif\nJACTIVE\n' "$page"
      printf '@dialog font+ %s\n@dialog orient 0\n@dialog heights 0.1\n@dialog min 0.03\n' "$(font_of "$page")"
      printf '@dialog max 0.4\n@dialog threshold 0\n@dialog space 0.5\n'
      for edit in "$@"; do printf '@dialog %s\n' "$edit"; done
      printf '@dialog ok\nJTCONVRT\n0,0\n20,20\n\n@save %s-%s.dxf\n' "$page" "$name"
    } > "$page-$name.jvs"
    "$build/bin/jovhost" --module "$build/plugin/jovrx.so" "$page-$name.jvs" > "$page-$name.log" 2>&1
  done
  ours=$(elapsed "$start" "$(now)")
  "$python" "$source/text_recognition_corpus.py" score . "$name"
  echo "  time: jovhost $ours s (four pages, start-up included), tesseract $tesseract_time s"
}

font_of() { echo turns.icr; }
run_variant plain "check no"
run_variant words "check yes" "dict+ words.dic" "low 50" "high 90"
run_variant similarity "check yes" "dict+ words.dic" "low 50" "high 90" "similarity similarity.sim"

# A font per size, trained through the verifier and reviewed by JTRAIN.
alphabet=$("$python" -c "import sys; sys.path.insert(0, '$source'); import text_recognition_corpus as c; print(c.ALPHABET)")
for page in $pages; do
  size=${page#page-}
  "$python" "$source/text_recognition_corpus.py" training . "$size"
  pnmtotiff -g4 -xresolution 300 -yresolution 300 "train-$size.pbm" > "train-$size.tif"
  : > "font-$size.icr"
  {
    printf '@setvar FILEDIA 0\n@setvar CMDDIA 1\nJATTACH\ntrain-%s.tif\nJACTIVE\n' "$size"
    printf '@dialog font+ font-%s.icr\n@dialog train 1\n@dialog orient 0\n@dialog heights 0.1\n' "$size"
    printf '@dialog min 0.03\n@dialog max 0.4\n@dialog threshold 100\n@dialog check no\n@dialog ok\n'
    echo "$alphabet" | fold -w1 | awk '{ printf "@verifier %d text=%s train=1\n", NR, $0 }'
    printf 'JTCONVRT\n0,0\n20,40\n\n'
    printf '@dialog textTrain ok\nJTRAIN\n@msgbox yes\n'
  } > "train-$size.jvs"
  "$build/bin/jovhost" --module "$build/plugin/jovrx.so" "train-$size.jvs" > "train-$size.log" 2>&1
  shown=$(grep -c '^\[Text verification\] character' "train-$size.log" || true)
  reviewed=$(grep -c '^\[Text verification\] training character' "train-$size.log" || true)
  echo "font-$size.icr: $shown characters named through the verifier, $reviewed reviewed by JTRAIN"
done
font_of() { echo "font-${1#page-}.icr"; }
run_variant trained "check no"
run_variant trained-words "check yes" "dict+ words.dic" "low 50" "high 90" "similarity similarity.sim"

# The ruled pages: the text picked line by line with the text-line mode (the long lines stay in the
# image), read with the fonts trained per size; Tesseract reads the whole ruled page.
start=$(now)
for page in $pages; do
  size=${page#page-}
  pnmtotiff -g4 -xresolution 300 -yresolution 300 "ruled-$size.pbm" > "ruled-$size.tif"
  tesseract "ruled-$size.tif" "ruled-$size.tess" --psm 6 >/dev/null 2>&1
done
tesseract_time=$(elapsed "$start" "$(now)")
start=$(now)
for page in $pages; do
  size=${page#page-}
  {
    printf '@setvar FILEDIA 0\n@setvar CMDDIA 1\nJATTACH\nruled-%s.tif\nJACTIVE\n' "$size"
    printf '@dialog font+ font-%s.icr\n@dialog orient 0\n@dialog heights 0.1\n@dialog min 0.03\n' "$size"
    printf '@dialog max 0.4\n@dialog threshold 0\n@dialog space 0.5\n@dialog check no\n@dialog ok\n'
    printf 'JTCONVRT\n'
    "$python" "$source/text_recognition_corpus.py" text-lines . "ruled-$size"
    printf '\n@save ruled-%s-text-lines.dxf\n' "$size"
  } > "ruled-$size.jvs"
  "$build/bin/jovhost" --module "$build/plugin/jovrx.so" "ruled-$size.jvs" > "ruled-$size.log" 2>&1
done
ours=$(elapsed "$start" "$(now)")
"$python" "$source/text_recognition_corpus.py" score . text-lines ruled
echo "  time: jovhost $ours s (four pages, start-up included), tesseract $tesseract_time s"
