#!/bin/sh
# text_recognition.sh CMAKE NAME WORKDIR SOURCE FIXTURES -D... : a text recognition script in a
# fresh folder holding the page (text_recognition_page.py, as a Group 4 TIFF file), the trained
# font (twice: for recognition and for training), a file that is not a font and two word
# dictionaries; the transcript comparison (run_script.cmake), then what the script left behind:
# the saved drawing's TEXT entities against the page's truth, or the saved training files.
# Exit 77 (a skip) without Pillow or ezdxf.
cmake=$1 name=$2 workdir=$3 source=$4 fixtures=$5
shift 5
/usr/bin/python3 -c "import PIL, ezdxf" 2>/dev/null || { echo "Pillow or ezdxf is not installed"; exit 77; }
rm -rf "$workdir" && mkdir -p "$workdir/fonts" || exit 1
/usr/bin/python3 "$source/text_recognition_page.py" "$workdir/page.pbm" "$workdir/truth.json" || exit 1
pnmtotiff -g4 -xresolution 300 -yresolution 300 "$workdir/page.pbm" > "$workdir/page.tif" || exit 1
cp "$fixtures/dejavusans41_turns.icr" "$workdir/fonts/turns.icr" || exit 1
cp "$fixtures/dejavusans41_turns.icr" "$workdir/fonts/training.icr" || exit 1
printf 'not a font\n' > "$workdir/fonts/broken.icr"
printf 'Harbour\nRoad\nEast\nGate\nWater\nBank\nCove\n' > "$workdir/words.dic"
printf 'Lane\n' > "$workdir/training.dic"
mkdir -p "$workdir/support" && cp "$source/../data/textrec/jovtext.cfg" "$source/../data/textrec/jovtext.srf" "$workdir/support/" || exit 1
# A training font the user may not write.
[ "$name" = text_recognition_font_refused ] && chmod 0444 "$workdir/fonts/training.icr"
# The engine's trace records every call with its record, the recognition calls among them.
DOVUVARO="$workdir/engine.trace" "$cmake" "$@" -P "$source/run_script.cmake" || exit 1
# The recognition calls in their order, with the font files and numbers they name.
recognition_calls() {
  grep -E '^ *RasterEdit\(REDIT_(TEXT_|TRAIN_TEXT|CONVERT_TEXT)|\.(fileName|fileID|trainOn) ' \
    "$workdir/engine.trace" | sed 's/^ *//; s/  */ /g'
}
fail() { echo "$*"; exit 1; }
case $name in
  text_recognition)
    # The conversion's settings as JTCONVRT filled them.
    grep -E '^ *(aHandleTextConvert\.|strcpy \(aHandleTextConvert)' "$workdir/engine.trace" |
      sed 's/^ *//; s/  */ /g' | diff -u "$source/text_recognition.convert" - || fail "conversion settings differ"
    /usr/bin/python3 -c "import sys; from PIL import Image; sys.exit(Image.open('$workdir/page.tif').convert('L').getextrema()[0] == 0)" ||
      fail "the recognised raster is still in page.tif"
    exec /usr/bin/python3 "$source/text_recognition_check.py" "$workdir/text_recognition.dxf" \
      "$workdir/truth.json" 0.1 ;;
  text_recognition_training)
    recognition_calls | diff -u "$source/text_recognition_training.calls" - || fail "recognition calls differ"
    printf 'Lane\nMarket\n' | cmp -s - "$workdir/training.dic" || fail "training.dic does not hold Lane and Market"
    # The training font was written again (its patterns in reverse order), as large as before.
    cmp -s "$workdir/fonts/training.icr" "$fixtures/dejavusans41_turns.icr" && fail "training.icr was not saved"
    [ "$(wc -c < "$workdir/fonts/training.icr")" -eq "$(wc -c < "$fixtures/dejavusans41_turns.icr")" ] ||
      fail "training.icr changed its size"
    exec /usr/bin/python3 "$source/text_recognition_check.py" \
      "$workdir/text_recognition_training.dxf" "$workdir/truth.json" 0.1 ;;
  text_recognition_touch)
    # Splitting is switched off, then loaded once from the files on the support path.
    [ "$(grep -c 'RasterEdit(REDIT_TEXT_TOUCH_INIT' "$workdir/engine.trace")" -eq 2 ] || fail "touching references not loaded once"
    grep -q 'refFileName *= ".*/support/jovtext.srf"' "$workdir/engine.trace" || fail "jovtext.srf not found on the support path"
    grep -q 'cfgFileName *= ".*/support/jovtext.cfg"' "$workdir/engine.trace" || fail "jovtext.cfg not found on the support path" ;;
  text_recognition_save_failure)
    recognition_calls | grep -q 'RasterEdit(REDIT_TEXT_WORD_SAVE' || fail "the dictionary was not saved"
    [ ! -e "$workdir/gone" ] || fail "the missing folder was made"
    printf 'Harbour\nRoad\nEast\nGate\nWater\nBank\nCove\n' | cmp -s - "$workdir/words.dic" || fail "words.dic changed"
    cmp -s "$workdir/fonts/turns.icr" "$fixtures/dejavusans41_turns.icr" || fail "turns.icr changed"
    leftovers=$(ls -A "$workdir" | grep -v -x -E 'fonts|support|page\.pbm|page\.tif|truth\.json|words\.dic|training\.dic|engine\.trace')
    [ -z "$leftovers" ] || fail "left behind: $leftovers" ;;
  text_recognition_font_refused)
    cmp -s "$workdir/fonts/training.icr" "$fixtures/dejavusans41_turns.icr" || fail "training.icr changed"
    [ "$(stat -c %a "$workdir/fonts/training.icr")" = 444 ] || fail "training.icr changed its mode"
    [ -z "$(ls -A "$workdir/fonts" | grep -v -x -E 'turns\.icr|training\.icr|broken\.icr')" ] ||
      fail "left behind in fonts: $(ls -A "$workdir/fonts")" ;;
esac
