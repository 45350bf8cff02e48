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
"$cmake" "$@" -P "$source/run_script.cmake" || exit 1
case $name in
  text_recognition)
    exec /usr/bin/python3 "$source/text_recognition_check.py" "$workdir/text_recognition.dxf" \
      "$workdir/truth.json" 0.1 ;;
esac
