#!/bin/sh
# Instruction counts of the benchmarks on 32-bit ARM (armhf) beside x86-64.
# ARM: the benchmarks cross-built for armhf run under Debian's dynamic
# qemu-arm with our counting plugin (bench/armcount/insncount.c), which adds
# up every executed guest instruction. x86-64: the same programs and cases
# under callgrind. Both sides run through bench/armcount/run.sh, so they see
# the same environment, and every per-unit figure is the difference of two
# runs of different lengths, which removes start-up and shut-down. Per-tick
# and per-rules-frame figures come from marks (bench/bench_mark.h): the
# plugin notes the main thread's count at each, callgrind dumps at each.
#
#   sh bench/arm_count.sh [X86_BUILD] [OUT]     as root on Debian 12 x86-64
#     X86_BUILD  a Release build of the project (default build)
#     OUT        the rig's own folder (default build-armcount): the armhf
#                root, the plugin, the ARM build, the runs and figures.txt
#
# Prints the figures as a table; OUT/ticks.txt holds the per-tick counts of
# a whole game on both machines, OUT/figures.txt the table. Exit status 1
# when a run failed, 2 when an ARM budget is missed (busy frame 1.0 M, tick
# in play with audio 1.5 M, the heaviest tick that brings a character
# picture 3.3 M) and ARM_BUDGET=1.
set -eu
cd "$(dirname "$0")/.."
SRC=$PWD
X86=${1:-$SRC/build}
OUT=${2:-$SRC/build-armcount}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
case $X86 in /*) ;; *) X86=$SRC/$X86 ;; esac
now() { date +%s; }
t_start=$(now)
say() { echo "== arm_count: $* [$(($(now) - t_start)) s]" >&2; }

# --- host packages and the armhf root ---------------------------------------
# qemu-user (the dynamic qemu-arm, which loads plugins) co-installs with the
# qemu-user-static that ci/arm.sh uses. The root holds the armhf runtime
# libraries to run under and the SDL -dev files to link; nothing armhf -dev
# is installed. The same folder is the sysroot of the cross build.
say "packages, armhf root"
R=$OUT/root
sh "$SRC/tools/install-deps.sh" --cross=armhf --extra=gcc,g++,cmake,valgrind,sox --root="armhf:$R" >&2

# --- the counting plugin, from our own source --------------------------------
gcc -O2 -Wall -fPIC -shared -o "$OUT/insncount.so" "$SRC/bench/armcount/insncount.c"

# --- builds ------------------------------------------------------------------
BENCHES="frame_bench disp_bench zoomrot_bench music_cost tick_bench rules_frame_bench"
say "x86-64 build ($X86)"
[ -f "$X86/CMakeCache.txt" ] || cmake -S "$SRC" -B "$X86" -DCMAKE_BUILD_TYPE=Release > /dev/null
# shellcheck disable=SC2086
cmake --build "$X86" -j 4 --target $BENCHES > "$OUT/x86-build.log" 2>&1 || {
    cat "$OUT/x86-build.log" >&2; exit 1; }
say "armhf build ($OUT/build)"
# The client-request macros of valgrind's header do nothing outside
# valgrind and are the same for every architecture: the rules benchmark
# needs them to build.
mkdir -p "$OUT/include/valgrind"
cp /usr/include/valgrind/valgrind.h /usr/include/valgrind/callgrind.h "$OUT/include/valgrind/"
AL=$R/usr/lib/arm-linux-gnueabihf
cmake -S "$SRC" -B "$OUT/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$SRC/cmake/armhf-toolchain.cmake" -DARMHF_SYSROOT="$R" \
    -DCMAKE_CXX_FLAGS="-isystem $OUT/include" \
    -DCMAKE_EXE_LINKER_FLAGS="-Wl,-rpath-link,$AL -Wl,-rpath-link,$R/lib/arm-linux-gnueabihf -Wl,-rpath-link,$AL/pulseaudio" \
    > "$OUT/arm-config.log" 2>&1 || { cat "$OUT/arm-config.log" >&2; exit 1; }
# shellcheck disable=SC2086
cmake --build "$OUT/build" -j 4 --target $BENCHES > "$OUT/arm-build.log" 2>&1 || {
    cat "$OUT/arm-build.log" >&2; exit 1; }

# --- run folders and cases ---------------------------------------------------
# Each folder is a copy of the game's data (the whole-program benchmark
# runs in it) with a case list; the audio cases need the disk driver.
say "cases"
DATA=$SRC/data
FX=""
for f in se01 se02 se03 se05; do FX="$FX $DATA/sound/$f.wav"; done
mkdir -p "$OUT/ogg"
for n in 1 2 3; do
    # 60 s covers every tune once; the same music as an OGG Vorbis file
    [ -s "$OUT/ogg/bgm0$n.ogg" ] && continue
    SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILE="$OUT/ogg/bgm0$n.raw" \
        "$X86/bench/music_cost" "$DATA/music/bgm0$n.mod" 60 > /dev/null 2>&1
    sox -t raw -r 22050 -e signed -b 16 -c 2 "$OUT/ogg/bgm0$n.raw" -C 3 "$OUT/ogg/bgm0$n.ogg"
    rm -f "$OUT/ogg/bgm0$n.raw"
done
setup() {  # setup NAME ENVWORDS: a run folder for each machine
    for m in arm x86; do
        d=$OUT/run/$m-$1
        rm -rf "$d"
        mkdir -p "$d/tmp"
        cp -r "$DATA"/. "$d"/
        echo "TMPDIR=$d/tmp $2" > "$d/env"
    done
}
setup video ""
setup audio "SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILE=/dev/null"
setup tick ""
setup rules ""
video_cases() {  # $1: the folder holding the programs
    cat <<EOF
frame@5 $1/frame_bench 5 busy
frame@25 $1/frame_bench 25 busy
off@5 $1/frame_bench 5 off
off@25 $1/frame_bench 25 off
disp@40 $1/disp_bench 40 $DATA/gfx
disp@140 $1/disp_bench 140 $DATA/gfx
zoomrot@10 $1/zoomrot_bench 10 converted
zoomrot@60 $1/zoomrot_bench 60 converted
EOF
}
audio_cases() {
    for n in 1 2 3; do
        for s in 5 20; do
            echo "bgm0$n.mod@$s $1/music_cost $DATA/music/bgm0$n.mod $s"
            echo "bgm0$n.ogg@$s $1/music_cost $OUT/ogg/bgm0$n.ogg $s"
        done
    done
    for s in 5 20; do
        echo "idle@$s $1/music_cost - $s"
        echo "fx4@$s $1/music_cost - $s$FX"
        echo "bgm03.mod+fx4@$s $1/music_cost $DATA/music/bgm03.mod $s$FX"
        echo "bgm03.ogg+fx4@$s $1/music_cost $OUT/ogg/bgm03.ogg $s$FX"
    done
}
TICKS=${TICK_TICKS:-3000}
RULES=${RULES_FRAMES:-200000}
for m in arm x86; do
    bin=$OUT/build/bench
    [ $m = x86 ] && bin=$X86/bench
    video_cases "$bin" > "$OUT/run/$m-video/cases"
    audio_cases "$bin" > "$OUT/run/$m-audio/cases"
    printf 'tick %s/tick_bench %s\n!heap %s/tick_bench %s heap\n' "$bin" "$TICKS" "$bin" "$TICKS" \
        > "$OUT/run/$m-tick/cases"
done
echo "rules $OUT/build/bench/rules_frame_bench each $RULES" > "$OUT/run/arm-rules/cases"

# --- the runs: four at a time ------------------------------------------------
say "runs"
arm() { QEMU_ROOT=$R QEMU_PLUGIN=$OUT/insncount.so sh "$SRC/bench/armcount/run.sh" "$OUT/run/arm-$1" > "$OUT/run/arm-$1.txt"; }
x86() { VGOPTS=${2:---tool=callgrind} sh "$SRC/bench/armcount/run.sh" "$OUT/run/x86-$1" > "$OUT/run/x86-$1.txt"; }
# The x86-64 rules figures come from bench/callgrind_rules.sh (callgrind
# collects the rules' frames alone there).
( arm video; arm tick; arm rules; arm audio ) &
p1=$!
( x86 tick --tool=callgrind\ --collect-atstart=no; x86 video ) &
p2=$!
( sh "$SRC/bench/callgrind_rules.sh" "$X86" "$RULES" > "$OUT/run/x86-rules.txt" 2>&1 ) &
p3=$!
x86 audio
fail=0
for p in $p1 $p2 $p3; do wait "$p" || fail=1; done
if grep -h '^@@FAIL' "$OUT"/run/*.txt >&2 || [ $fail != 0 ]; then
    grep -h '^@@LOG' "$OUT"/run/*.txt | head -40 >&2
    echo "arm_count: a run failed" >&2
    exit 1
fi

# --- per-tick counts of the whole game ---------------------------------------
# ARM: differences of the main thread's marks; x86-64: one callgrind dump
# per tick, in dump order. Mark k opens tick k; the last tick, which ends in
# shut-down, is left out. Columns: tick phase level x86 arm
say "figures"
awk '$1 == "mark:" && $2 == 0 { m[++n] = $3 } END { for (i = 1; i < n; i++) print i, m[i + 1] - m[i] }' \
    "$OUT/run/arm-tick/out/tick/cg.out" > "$OUT/arm-ticks.txt"
for f in "$OUT"/run/x86-tick/out/tick/cg.out.*; do
    echo "${f##*.} $(sed -n 's/^summary: *//p; s/^totals: *//p' "$f" | head -n 1)"
done | sort -n > "$OUT/x86-ticks.txt"
sed -n 's/^@@OUT tick tick \([0-9]*\) \([a-z]*\) \([0-9-]*\)$/\1 \2 \3/p' "$OUT/run/arm-tick.txt" > "$OUT/phases.txt"
# the ticks that load pictures, as tick_bench names them: start, change, end
sed -n 's/^@@OUT tick load \([0-9]*\) \([a-z]*\).*$/\1 \2/p' "$OUT/run/arm-tick.txt" > "$OUT/loads.txt"
awk 'FILENAME ~ /x86-ticks/ { x[$1] = $2; next }
     FILENAME ~ /arm-ticks/ { a[$1] = $2; next }
     ($1 in x) && ($1 in a) { print $1, $2, $3, x[$1], a[$1] }' \
    "$OUT/x86-ticks.txt" "$OUT/arm-ticks.txt" "$OUT/phases.txt" > "$OUT/ticks.txt"

# --- the table ---------------------------------------------------------------
{
    cat "$OUT/run/x86-video.txt" | sed 's/^@@/X /'
    grep '^@@OUT heap heap at' "$OUT/run/x86-tick.txt" | sed 's/^@@/X /'
    grep '^@@OUT heap heap at' "$OUT/run/arm-tick.txt" | sed 's/^@@/A /'
    cat "$OUT/run/arm-video.txt" | sed 's/^@@/A /'
    cat "$OUT/run/x86-audio.txt" | sed 's/^@@/X /'
    cat "$OUT/run/arm-audio.txt" | sed 's/^@@/A /'
    sed 's/^/XR /' "$OUT/run/x86-rules.txt"
    awk '$1 == "mark:" && $2 == 0 { m[++n] = $3 }
         END { base = m[2] - m[1]
               for (i = 3; i + 1 <= n; i += 2) print "AR", m[i + 1] - m[i] - base }' \
        "$OUT/run/arm-rules/out/rules/cg.out"
    sed 's/^/L /' "$OUT/loads.txt"
    sed 's/^/T /' "$OUT/ticks.txt"
} | awk -v ticks="$TICKS" '
function per(m, name,   lo, hi) {
    lo = nlo[m, name]; hi = nhi[m, name]
    if (hi == "" || hi == lo) return -1
    return (ir[m, name, hi] - ir[m, name, lo]) / (hi - lo)
}
function audio(m, name,   lo, hi, f) {  # Ir per audio second
    lo = nlo[m, name]; hi = nhi[m, name]
    f = fr[m, name, hi] - fr[m, name, lo]
    if (hi == "" || f <= 0) return -1
    return (ir[m, name, hi] - ir[m, name, lo]) * rate[m, name] / f
}
function row(label, x, a, budget,   r) {
    r = (x > 0 && a > 0) ? sprintf("%.2f", a / x) : "-"
    printf "| %s | %s | %s | %s | %s |\n", label, fmt(x), fmt(a), r, budget
}
function fmt(v) {
    if (v < 0) return "-"
    if (v >= 1e6) return sprintf("%.3f M", v / 1e6)
    if (v >= 1e4) return sprintf("%.1f k", v / 1e3)
    return sprintf("%.1f", v)
}
function pct(arr, n, q,   i) { i = int(n * q); if (i < 1) i = 1; return arr[i] }
$2 == "IR" && split($3, s, "@") == 2 {
    m = $1; name = s[1]; n = s[2] + 0
    ir[m, name, n] = $4
    if (nlo[m, name] == "" || n < nlo[m, name]) nlo[m, name] = n
    if (nhi[m, name] == "" || n > nhi[m, name]) nhi[m, name] = n
}
$2 == "OUT" && split($3, s, "@") == 2 && $4 ~ /^music=/ {
    for (i = 4; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
    fr[$1, s[1], s[2] + 0] = v["frames"]; rate[$1, s[1]] = v["rate"]
}
$2 == "OUT" && $3 == "zoomrot@10" && $4 == "square" { side = $6 }
$2 == "OUT" && $3 == "heap" { held[$1] = $10; used[$1] = $14; dirty[$1] = $17; heapat = $7 }
$1 == "XR" && $2 == "mean:" { xr_mean = $9 + 0 }
$1 == "XR" && $2 == "in" { xr_med = $7 + 0; xr_p99 = $10 + 0; xr_max = $12 + 0 }
$1 == "AR" { ar[++nar] = $2; ar_sum += $2 }
$1 == "L" { kind[$2] = $3 }
$1 == "T" {
    # The ticks that load pictures (a new character picture every few
    # levels, the start and the end of a game) are told apart from the rest.
    ph = $3; k = kind[$2]
    if (k == "change") { nload++; xl[nload] = $5; al[nload] = $6 }
    else if (k == "start") { xst = $5; ast = $6 }
    else if (k == "end") { xen = $5; aen = $6 }
    else if (ph == "play") { nplay++; xp[nplay] = $5; ap[nplay] = $6; xps += $5; aps += $6 }
    if (ph == "title") { nt++; xts += $5; ats += $6 }
}
END {
    print "| figure | x86-64 (callgrind) | ARM (qemu-arm + plugin) | ARM / x86-64 | goal x86-64 / ARM |"
    print "|---|---:|---:|---:|---:|"
    xb = per("X", "frame"); ab = per("A", "frame")
    row("busy frame, 370 sprites (Ir per frame)", xb, ab, "0.6 M / 1.0 M")
    row("frame with every slot off", per("X", "off"), per("A", "off"), "")
    row("drawn tick of play: display update + RefreshScreen", per("X", "disp"), per("A", "disp"), "")
    if (side > 0) {
        xz = per("X", "zoomrot") / (side * side); az = per("A", "zoomrot") / (side * side)
        row("zoom-rotate 64x64 x1.5 at 30 degrees, per pixel of the " side "x" side " square", xz, az, "15 / 25")
    }
    # rules: ARM pairs in order; the x86-64 side of percentiles is callgrind_rules.sh over its own
    # shorter each-run, so the ARM side takes the same first frames
    if (nar > 0) {
        each = (nar < 50000) ? nar : 50000
        for (i = 1; i <= each; i++) e[i] = ar[i]
        asort_n(e, each)
        row("rules tick, mean over " nar " frames", xr_mean, ar_sum / nar, "")
        row("rules tick in play, 99th percentile of " each " frames", xr_p99, pct(e, each, 0.99), "")
        row("rules tick in play, heaviest of " each " frames", xr_max, e[each], "")
    }
    xpm = nplay ? xps / nplay : -1; apm = nplay ? aps / nplay : -1
    for (i = 1; i <= nplay; i++) { sx[i] = xp[i]; sa[i] = ap[i] }
    asort_n(sx, nplay); asort_n(sa, nplay)
    row("whole tick in play (input, game, drawing), mean of " nplay " ticks", xpm, apm, "")
    row("whole tick in play, median", pct(sx, nplay, 0.5), pct(sa, nplay, 0.5), "")
    row("whole tick in play, 99th percentile", pct(sx, nplay, 0.99), pct(sa, nplay, 0.99), "")
    row("whole tick in play, heaviest", sx[nplay], sa[nplay], "")
    asort_n(xl, nload); asort_n(al, nload)
    if (nload > 0)
        row("tick that brings a character picture, heaviest of " nload, xl[nload], al[nload], "- / 3.3 M")
    if (xst != "") row("tick that starts a game (parts sheet and first character picture)", xst, ast, "")
    if (xen != "") row("tick that loads the title picture after a game", xen, aen, "")
    row("whole tick at the title, mean of " nt, nt ? xts / nt : -1, nt ? ats / nt : -1, "")
    for (t = 1; t <= 3; t++) {
        for (k = 1; k <= 2; k++) {
            f = "bgm0" t (k == 1 ? ".mod" : ".ogg")
            row("music " f ", mixer per 60 Hz frame", audio("X", f) / 60, audio("A", f) / 60, "")
        }
    }
    row("mixer idle, per frame", audio("X", "idle") / 60, audio("A", "idle") / 60, "")
    row("4 effects looping, per frame", audio("X", "fx4") / 60, audio("A", "fx4") / 60, "")
    xa = audio("X", "bgm03.mod+fx4") / 60; aa = audio("A", "bgm03.mod+fx4") / 60
    row("play music bgm03.mod + 4 effects, per frame", xa, aa, "")
    row("play music as OGG bgm03.ogg + 4 effects, per frame", audio("X", "bgm03.ogg+fx4") / 60,
        audio("A", "bgm03.ogg+fx4") / 60, "")
    xw = xpm + xa; aw = apm + aa
    row("whole tick in play incl. audio (tick mean + music and 4 effects)", xw, aw, "- / 1.5 M")
    row("99th-percentile tick in play incl. the same audio", pct(sx, nplay, 0.99) + xa, pct(sa, nplay, 0.99) + aa, "- / 1.5 M")
    sub(":", "", heapat)
    if (heapat != "") {
        printf "| heap at tick %s (1000th of play): held by malloc (mallinfo2 arena + hblkhd) | %s KiB | %s KiB | %.2f | |\n",
            heapat, held["X"], held["A"], held["A"] / held["X"]
        printf "| heap at tick %s: in use (uordblks + hblkhd) | %s KiB | %s KiB | %.2f | |\n",
            heapat, used["X"], used["A"], used["A"] / used["X"]
        printf "| Private_Dirty of the whole process then (smaps_rollup, native x86-64 run) | %s KiB | - | - | 4 MB / - |\n", dirty["X"]
    }
    printf "| whole game second, 60 ticks with audio | %s (%.1f %% of 200 M) | %s (%.1f %% of 200 M) | %.2f | |\n",
        fmt(60 * xw), 100 * 60 * xw / 2e8, fmt(60 * aw), 100 * 60 * aw / 2e8, aw / xw
    printf "budget %s %.0f %.0f %.0f %.0f\n", "arm", ab, aw, az, nload ? al[nload] : 0 > "/dev/stderr"
}
# insertion sort would be slow for 200,000 frames: a heap sort, ascending
function asort_n(a, n,   i, t) {
    for (i = int(n / 2); i >= 1; i--) sift(a, i, n)
    for (i = n; i > 1; i--) { t = a[1]; a[1] = a[i]; a[i] = t; sift(a, 1, i - 1) }
}
function sift(a, i, n,   c, t) {
    while ((c = 2 * i) <= n) {
        if (c < n && a[c + 1] > a[c]) c++
        if (a[i] >= a[c]) return
        t = a[i]; a[i] = a[c]; a[c] = t; i = c
    }
}' > "$OUT/figures.txt" 2> "$OUT/budget.txt"
cat "$OUT/figures.txt"
echo
cat <<EOF
arm_count: how: per-unit figures are the difference of two runs (frames 5 and 25, display 40 and 140, zoom-rotate 10 and 60 sprites, audio 5 and 20 s mixed flat out by the disk driver, divided by the frames actually mixed); ticks: tick_bench $TICKS ticks with a mark at each, main thread only, phases as tick_bench prints them; rules: rules_frame_bench each $RULES, a pair of marks around each frame less the marks' own cost (x86-64: bench/callgrind_rules.sh); audio per 60 Hz frame is per audio second / 60; whole tick with audio = mean tick in play (no picture load) + bgm03.mod with 4 effects.
arm_count: $(($(now) - t_start)) s in all; ARM: Debian armhf (armv7-a, Thumb-2, VFPv3-D16), qemu-arm -cpu cortex-a15
EOF
if [ "${ARM_BUDGET:-0}" = 1 ]; then
    read -r _ _ frame tick zoom change < "$OUT/budget.txt"
    echo "arm_count: ARM budget: busy frame $frame (1000000), tick in play with audio $tick (1500000), tick that brings a character picture $change (3300000); zoom-rotate $zoom per pixel (25, not enforced)"
    if [ "$frame" -gt 1000000 ] || [ "$tick" -gt 1500000 ] || [ "$change" -gt 3300000 ]; then
        echo "arm_count: ARM budget missed" >&2
        exit 2
    fi
fi
