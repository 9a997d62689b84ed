#!/bin/sh
# Instructions per busy display frame, under callgrind:
#   bench/callgrind_disp.sh [build dir] [gfx dir]
# Two runs of different lengths per measured function; the difference over
# the extra frames leaves out start-up and the renderer's first-use work.
# Without a gfx dir the project's data/gfx is used when it holds the art,
# else the bench's generated sheet.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-$HERE/../build}
GFX=${2:-$HERE/../data/gfx}
BIN=$BUILD/bench/disp_bench
SHORT=40
LONG=140
[ -x "$BIN" ] || { echo "build the target disp_bench first ($BIN missing)" >&2; exit 1; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# total Ir collected while inside function $1, for $2 frames
measure() {
    out=$TMP/cg.$2.out
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy valgrind --tool=callgrind --collect-atstart=no \
        --toggle-collect="$1" --callgrind-out-file="$out" "$BIN" "$2" "$GFX" >"$TMP/log" 2>&1 ||
        { cat "$TMP/log" >&2; exit 1; }
    awk '/^(summary|totals):/ { print $2; exit }' "$out"
}

report() {
    a=$(measure "$2" $SHORT)
    b=$(measure "$2" $LONG)
    per=$(( (b - a) / (LONG - SHORT) ))
    printf '%-40s %10d Ir/frame (budget %d)\n' "$1" "$per" "$3"
}

grep '^frames' "$TMP/log" 2>/dev/null || true
report "display update (TPuzzleDisp_DispField)" 'TPuzzleDisp_DispField*' 60000
report "whole frame (update + RefreshScreen)" 'bench_disp_frame' 1100000
grep '^frames' "$TMP/log"
