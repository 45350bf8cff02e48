#!/usr/bin/env bash
# One run of the benchmarks behind the application layer's speed and memory figures, on the
# shared pages: each pair's ratio (ours / peer) next to its goal, then the memory of ten
# activations of one image and of a quarter turn, and the engine's scenario.
# Usage: bash bench/app_layer_figures.sh [BUILD_FOLDER]   (default build/release)
set -euo pipefail
build=${1:-build/release}
bench="$build/bench"
rounds="--benchmark_repetitions=5 --benchmark_color=false"

summary() {  # the closing table of a Google Benchmark program
  "$@" 2>/dev/null | sed -n '/^minimum over repetitions/,$p'
}

echo "== image activation (JACTIVE) next to libtiff's decode =="
summary "$bench/activation_bench" $rounds
echo
echo "== deskew of the letter pages (measure + rotate) next to Leptonica's pixDeskew =="
summary "$bench/deskew_bench" $rounds --benchmark_filter='[Ll]etter'
echo
echo "== rotation by 0.7 degrees, 2x reduction, display scaler next to Leptonica =="
summary "$bench/transform_bench" $rounds --benchmark_filter='Rotate07|Shrink2|Display'
echo "2x shrink, pixel for pixel: black pixels of the three-row peer, and how many of ours differ"
echo "from it (differ) and from Leptonica's rank-1 reduction (differ_rank1):"
"$bench/transform_bench" --benchmark_filter='Shrink2ThreeRows_leptonica' \
  --benchmark_counters_tabular=true --benchmark_color=false 2>/dev/null | grep -E 'black|Shrink2ThreeRows'
echo
echo "== OR of the E-size page with its mirror next to Leptonica =="
summary "$bench/picture_bench" $rounds --benchmark_filter='Or_'
echo
echo "== memory: ten activations of one image, then a quarter turn =="
"$bench/activation_memory_bench" 2>/dev/null
echo
echo "== the engine's scenario (load, select, move, undo, save, display) =="
"$bench/rastedit_bench"
