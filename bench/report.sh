#!/bin/sh
# Regenerates bench/README.md below its introduction, and the pictures
# bench/ticks.png and bench/busy_frame.png: the ARM and x86-64 figures side
# by side (bench/arm_count.sh), where a busy frame goes (callgrind per
# function), the benchmark scripts of each area (callgrind), the
# whole-program figures (start-up, memory, CPU under Xvfb) and the ARM sizes.
#   sh bench/report.sh [BUILD]     (BUILD: a Release build, default build)
# REPORT_OUT=file writes the generated part there instead of the README.
set -u
cd "$(dirname "$0")/.."
SRC=$PWD
BUILD=${1:-$SRC/build}
case $BUILD in /*) ;; *) BUILD=$SRC/$BUILD ;; esac
t_report=$(date +%s)
# The pictures are drawn with Debian's matplotlib.
dpkg-query -W -f='${Status}' python3-matplotlib 2>/dev/null | grep -q "install ok installed" ||
    sh "$SRC/tools/install-deps.sh" --extra=python3-matplotlib
cmake -S "$SRC" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j 4 >/dev/null 2>&1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
TMP=$(mktemp -d); trap 'rm -rf "$TMP"' EXIT
README=$SRC/bench/README.md
MARK='<!-- Everything below is written by bench/report.sh. -->'
GEN=${REPORT_OUT:-$TMP/generated.md}
exec 3>&1 > "$GEN"

# ARM beside x86-64, and the pictures.
ARMOUT=$SRC/build-armcount
printf '## ARM and x86-64 side by side (`sh bench/arm_count.sh`)\n\n'
if sh "$SRC/bench/arm_count.sh" "$BUILD" "$ARMOUT" > "$TMP/arm.txt" 2> "$TMP/arm.log"; then
    grep '^|' "$TMP/arm.txt"
    echo
    grep '^arm_count:' "$TMP/arm.txt" | sed 's/^arm_count: //'
    /usr/bin/python3 "$SRC/bench/plots.py" ticks "$ARMOUT/ticks.txt" "$SRC/bench/ticks.png"
else
    echo "bench/arm_count.sh failed:"
    echo '```'
    tail -20 "$TMP/arm.log"
    echo '```'
fi
# Where a busy frame goes: callgrind's self cost per function for 5 and
# 25 frames, the difference over the 20 extra frames as for the totals; on
# ARM from callgrind in the guest (bench/arm_callgrind.sh).
for n in 5 25; do
    TMPDIR=$TMP valgrind --tool=callgrind --callgrind-out-file="$TMP/f.$n" "$BUILD/bench/frame_bench" $n busy > /dev/null 2>&1
done
sh "$SRC/bench/cg_perframe.sh" "$TMP/f.5" "$TMP/f.25" 20 > "$SRC/bench/busy_frame.txt"
armfuncs=-
if sh "$SRC/bench/arm_callgrind.sh" "$ARMOUT" > "$TMP/armcg.txt" 2> "$TMP/armcg.log"; then
    cp "$ARMOUT/arm_busy_frame.txt" "$SRC/bench/arm_busy_frame.txt"
    armfuncs=$SRC/bench/arm_busy_frame.txt
fi
xb=$(awk '{ s += $1 } END { print s }' "$SRC/bench/busy_frame.txt")
# The ARM busy frame from its table row, printed in k or in M.
ab=$(awk -F'|' '/^\| busy frame/ { split($4, v, " "); m = v[2] == "M" ? 1e6 : v[2] == "k" ? 1e3 : 0;
                                    if (m) printf "%.0f", v[1] * m; exit }' "$TMP/arm.txt")
if [ -n "$ab" ] && [ -s "$SRC/bench/busy_frame.txt" ]; then
    /usr/bin/python3 "$SRC/bench/plots.py" frame "$SRC/bench/busy_frame.txt" "$armfuncs" \
        "x86=$xb,arm=$ab" "$SRC/bench/busy_frame.png"
else
    echo "report.sh: no ARM busy frame in the table, bench/busy_frame.png left as it was" >&3
fi
printf '\n![Instructions per tick over a whole game, both machines](ticks.png)\n'
printf '\n![Where a busy frame goes, x86-64 callgrind per function; whole frame on both machines](busy_frame.png)\n'
printf '\nBusy frame by function, callgrind self cost per frame (x86-64 `bench/busy_frame.txt`, ARM `bench/arm_busy_frame.txt`):\n\n```\n'
echo "x86-64:"
head -15 "$SRC/bench/busy_frame.txt"
if [ "$armfuncs" != - ]; then
    echo "ARM (callgrind in the qemu-system-arm guest):"
    head -15 "$armfuncs"
    grep '^ARM busy frame' "$TMP/armcg.txt"
fi
printf '```\n'
printf '\n## Full output of the last `bench/report.sh`\n'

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

exec 1>&3 3>&-
if [ -z "${REPORT_OUT:-}" ]; then
    { awk -v m="$MARK" '{ print } $0 == m { exit }' "$README"
      grep -qxF "$MARK" "$README" || printf '\n%s\n' "$MARK"
      echo; cat "$GEN"; } > "$TMP/readme"
    cp "$TMP/readme" "$README"
fi
echo "report.sh: $(($(date +%s) - t_report)) s"
