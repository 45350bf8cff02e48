#!/usr/bin/env bash
# One run of the benchmarks behind the application layer's speed and memory figures, on the
# shared pages: each pair's ratio (ours / peer) next to its goal, then the memory of ten
# activations of one image and of a quarter turn, and the engine's scenario.
# Usage: bash bench/app_layer_figures.sh [BUILD_FOLDER]   (default build/release)
set -euo pipefail
build=${1:-build/release}
bench="$build/bench"
rounds=--benchmark_repetitions=5

summary() {  # the closing table of a Google Benchmark program
  "$@" 2>/dev/null | sed -n '/^minimum over repetitions/,$p'
}

echo "== image activation (JACTIVE) next to libtiff's decode =="
summary "$bench/activation_bench" "$rounds"
echo
echo "== deskew of the letter pages (measure + rotate) next to Leptonica's pixDeskew =="
summary "$bench/deskew_bench" "$rounds" --benchmark_filter='letter'
echo
echo "== rotation by 0.7 degrees, 2x reduction, display scaler next to Leptonica =="
summary "$bench/transform_bench" "$rounds" --benchmark_filter='Rotate07|Shrink2|Display'
echo
echo "== OR of the E-size page with its mirror next to Leptonica =="
summary "$bench/picture_bench" "$rounds" --benchmark_filter='Or_'
echo
echo "== memory: ten activations of one image, then a quarter turn =="
"$bench/activation_memory_bench" 2>/dev/null
echo
echo "== the engine's scenario (load, select, move, undo, save, display) =="
"$bench/rastedit_bench"
