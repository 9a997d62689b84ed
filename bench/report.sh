#!/bin/sh
# Regenerates the performance table of bench/README.md: runs the benchmark
# scripts of each area (callgrind), the whole-program figures (start-up,
# memory, CPU under Xvfb) and the ARM sizes, and prints Markdown.
#   sh bench/report.sh [BUILD]  > table.md   (BUILD: a Release build, default build-rel)
set -u
cd "$(dirname "$0")/.."
SRC=$PWD
BUILD=${1:-$SRC/build-rel}
cmake -S "$SRC" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j 4 >/dev/null 2>&1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
TMP=$(mktemp -d); trap 'rm -rf "$TMP"' EXIT

section() { printf '\n### %s\n\n```\n' "$1"; }
endsection() { printf '```\n'; }
for s in callgrind_frame callgrind_rules callgrind_disp zoomrot music_cost; do
    f=$SRC/bench/$s.sh
    [ -f "$f" ] || continue
    drivers="dummy drivers"
    [ "$s" = music_cost ] && drivers="disk audio driver to /dev/null"
    section "$s.sh (callgrind, $drivers)"
    (cd "$SRC/data" && sh "$f" "$BUILD" 2>&1) | tail -40
    endsection
done

# Memory: the soak samples resident memory at every game's end after
# malloc_trim(0). SOAK_TICKS (default 1,000,000 per seed, about a minute
# each) shortens it; SOAK_LOG=file reuses the output of an earlier soak.
SOAK_TICKS=${SOAK_TICKS:-1000000}
if [ -n "${SOAK_LOG:-}" ] && [ -r "$SOAK_LOG" ]; then
    section "whole program: resident memory (bench/soak, /proc/self/statm; from $SOAK_LOG)"
    grep -E '^soak: (game [0-9]+ |seed)' "$SOAK_LOG"
else
    section "whole program: resident memory (bench/soak, /proc/self/statm; $SOAK_TICKS ticks per seed)"
    W=$TMP/soak; mkdir -p "$W"; cp -r "$SRC/data"/. "$W"/
    for seed in 1 2 3; do
        (cd "$W" && "$BUILD/bench/soak" "$seed" "$SOAK_TICKS" 2>&1 | grep -E '^soak: (game [0-9]+ |seed)') || true
    done
fi
endsection

if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
    section "whole program under Xvfb (x11 driver, 320x240x24)"
    cat > "$TMP/x.sh" <<'XEOF'
BIN=$1; DATA=$2
cd "$DATA"
# Start-up to first drawn frame: exec to the first window shot that is not all black.
for i in 1 2 3 4 5 6 7 8 9 10; do
    t0=$(date +%s%N)
    SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 "$BIN" & pid=$!
    while :; do
        m=$(import -window root -depth 8 rgb:- 2>/dev/null | od -An -tu1 -v | tr -s ' ' '\n' | sort -nr | head -1)
        [ -n "$m" ] && [ "$m" -gt 0 ] && break
        sleep 0.005
    done
    t1=$(date +%s%N)
    echo $(( (t1 - t0) / 1000000 ))
    kill $pid; wait $pid 2>/dev/null
done | sort -n | awk '{a[NR]=$1} END {print "start-up to first drawn frame, median of 10: " (a[5]+a[6])/2 " ms (min " a[1] ", max " a[10] ")"}'
# CPU share of one core: 10 s in play (Return starts a game, arrows and a
# held Return move blocks), utime+stime from /proc.
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 "$BIN" & pid=$!
sleep 1; W=$(xdotool search --sync --classname brushwag | head -1)
xdotool mousemove --window "$W" 10 10
xdotool key --delay 100 Return Return; sleep 4
s0=$(awk '{print $14+$15}' /proc/$pid/stat); t0=$(date +%s%N)
for k in 1 2 3 4 5 6 7 8 9 10; do xdotool key --delay 200 Left Up Right Down; sleep 0.2; done
sleep 1
s1=$(awk '{print $14+$15}' /proc/$pid/stat); t1=$(date +%s%N)
rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
hz=$(getconf CLK_TCK)
echo "$s0 $s1 $t0 $t1 $hz $rss" | awk '{ms=($4-$3)/1e6; cpu=($2-$1)*1000/$5; printf "CPU share of one core in play: %.1f %% (%.0f ms CPU over %.0f ms), RSS %d KiB\n", 100*cpu/ms, cpu, ms, $6}'
kill $pid; wait $pid 2>/dev/null
XEOF
    sh "$SRC/tests/scripts/with_xvfb.sh" 320x240x24 sh "$TMP/x.sh" "$BUILD/brushwag" "$SRC/data" 2>&1 | grep -v '^$'
    endsection
fi

if [ -f "$SRC/build-arm/build/brushwag" ]; then
    section "ARM (arm-linux-gnueabihf, Release, ci/arm.sh)"
    for b in brushwag brushwag_early; do
        f=$SRC/build-arm/build/$b
        echo "$b: $(stat -c %s "$f") bytes; stripped $(arm-linux-gnueabihf-strip -o "$TMP/s" "$f" && stat -c %s "$TMP/s") bytes"
    done
    endsection
fi
