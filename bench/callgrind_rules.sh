#!/bin/sh
# Instructions per frame of the puzzle rules under callgrind: the mean over
# a long bot run and the cost of the heaviest frames, laid by hand.
#   bench/callgrind_rules.sh [BUILD_DIR] [FRAMES] [FRAMES_DUMPED_ONE_BY_ONE]
set -eu
build=${1:-build}
frames=${2:-200000}
bin="$build/bench/rules_frame_bench"
[ -x "$bin" ] || { echo "build $bin first (a Release build is what counts)"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/mean.out" \
    "$bin" mean "$frames" >"$out/mean.txt" 2>"$out/mean.log"
ran=$(sed -n 's/^frames //p' "$out/mean.txt")
total=$(sed -n 's/^summary: *//p' "$out/mean.out")
echo "mean: $total instructions over $ran frames = $((total / ran)) per frame (budget 5000)"

valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/worst.out" \
    "$bin" worst >/dev/null 2>"$out/worst.log"
worst=0
for f in "$out"/worst.out.*; do
    name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
    n=$(sed -n 's/^summary: *//p' "$f")
    [ -n "$n" ] || n=$(sed -n 's/^totals: *//p' "$f")
    echo "frame $name: $n instructions"
    [ "$n" -gt "$worst" ] && worst=$n
done
echo "worst: $worst instructions per frame (budget 40000)"

# The heaviest frame met in play: one dump per frame of a bot run (about
# 4 KB each, so the run is kept shorter than the mean's).
each=${3:-50000}
mkdir -p "$out/each"
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/each/f.out" \
    "$bin" each "$each" >"$out/each.txt" 2>"$out/each.log"
find "$out/each" -name 'f.out.*' -exec sed -n 's/^summary: *//p' {} + | sort -n | awk -v n="$each" '{a[NR] = $1} END {
    printf "in play, %d frames: median %d, 99th percentile %d, heaviest %d instructions per frame\n",
        NR, a[int((NR + 1) / 2)], a[int(NR * 0.99)], a[NR] }'
