#!/bin/sh
# Instructions per frame of the graphics benchmarks under callgrind. Each is
# run for two frame counts and the difference is divided by the extra
# frames, which removes start-up and shut-down.
#   bench/callgrind_frame.sh [BUILD_DIR]
set -eu
BUILD=${1:-build}
BIN="$BUILD/bench"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TMPDIR="$OUT"

ir() {  # total Ir of one run: ir NAME ARGS...
    name=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$OUT/cg.out" "$BIN/$name" "$@" > "$OUT/run.log" 2>&1
    awk '/^(summary|totals):/ { print $2; exit }' "$OUT/cg.out"
}

per_frame() {  # per_frame NAME N1 N2 ARGS...
    name=$1 n1=$2 n2=$3
    shift 3
    a=$(ir "$name" "$n1" "$@")
    b=$(ir "$name" "$n2" "$@")
    echo $(( (b - a) / (n2 - n1) ))
}

busy=$(per_frame frame_bench 5 25 busy)
off=$(per_frame frame_bench 5 25 off)
"$BIN/frame_bench" 1 busy | grep resident
echo "busy frame (370 sprites): $busy Ir/frame"
echo "all 1024 slots off:       $off Ir/frame"

for kind in converted rgba; do
    side=$("$BIN/zoomrot_bench" 1 "$kind" | awk '/square side/ { print $3 }')
    zr=$(per_frame zoomrot_bench 10 60 "$kind")
    echo "zoom-rotate 64x64 x1.5 at 30 degrees ($kind texture): $zr Ir/sprite, square ${side}x${side}," \
        "$(awk -v a="$zr" -v s="$side" 'BEGIN { printf "%.1f", a / (s * s) }') Ir per square pixel"
done
