#!/bin/sh
# CPU share, wake-ups and heap of whole game programs run side by side under
# one Xvfb (x11 video driver, dummy audio), on the title screen and in play,
# paced at 60 frames per second as the game paces itself. Every program runs
# at the same time as the others, so load on the machine hits them alike;
# the order of starting alternates between runs.
#   bench/cpu_side_by_side.sh [-r RUNS] [-s SECONDS] PROGRAM [PROGRAM ...]
# PROGRAM is a game binary (e.g. build/brushwag). Prints one line per run,
# phase and program:
#   CPU %      utime+stime from /proc/PID/stat over the phase, share of one core
#   wakeups/s  voluntary context switches of all the program's threads
#   threads    number of threads at the end of the phase
#   heap KiB   Private_Dirty of /proc/PID/smaps_rollup at the end of the phase
# and a median per phase and program at the end.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
RUNS=3
SECS=10
while getopts r:s: o; do
    case $o in
    r) RUNS=$OPTARG ;;
    s) SECS=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-r RUNS] [-s SECONDS] PROGRAM..." >&2; exit 2; }
for p in "$@"; do
    [ -x "$p" ] || { echo "$p: not a program" >&2; exit 2; }
done
command -v xdotool >/dev/null || { echo "xdotool is needed (tools/install-deps.sh --test)" >&2; exit 2; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

cat > "$TMP/run.sh" <<'XEOF'
set -eu
DATA=$1 RUNS=$2 SECS=$3 OUT=$4
shift 4
hz=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n + 0}'; }
heap() { awk '/^Private_Dirty/ {print $2}' "/proc/$1/smaps_rollup"; }
threads() { ls "/proc/$1/task" | wc -l; }
# measure PHASE RUN: one line per program over SECS seconds
measure() {
    for i in $PIDS; do eval "c0_$i=\$(cpu $i); w0_$i=\$(wakeups $i)"; done
    t0=$(date +%s%N)
    sleep "$SECS"
    t1=$(date +%s%N)
    n=0
    for i in $PIDS; do
        n=$((n + 1))
        eval "c0=\$c0_$i w0=\$w0_$i prog=\$prog_$i"
        if [ ! -d "/proc/$i" ]; then
            st=0
            wait "$i" || st=$?
            echo "$prog ended early (status $st) in $1 of run $2" >&2
            exit 1
        fi
        c1=$(cpu "$i") w1=$(wakeups "$i")
        echo "$1 $2 $prog $c0 $c1 $w0 $w1 $t0 $t1 $hz $(threads "$i") $(heap "$i")" >> "$OUT"
    done
}
# A working folder of its own, so the programs' logs stay out of data/.
WORK=$(mktemp -d)
for f in gfx music sound snd.lst; do ln -s "$DATA/$f" "$WORK/$f"; done
cd "$WORK"
r=1
while [ "$r" -le "$RUNS" ]; do
    order="$*"
    # Alternate who starts first.
    if [ $((r % 2)) -eq 0 ]; then
        order=$(for p in "$@"; do echo "$p"; done | tac | tr '\n' ' ')
    fi
    PIDS=""
    for p in $order; do
        SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 "$p" >/dev/null 2>&1 &
        pid=$!
        PIDS="$PIDS $pid"
        eval "prog_$pid=\$p"
        sleep 0.3
    done
    sleep 3 # past the title's falling logo
    measure title "$r"
    for i in $PIDS; do
        W=$(xdotool search --sync --pid "$i" 2>/dev/null | head -1)
        eval "win_$i=$W"
        xdotool key --window "$W" --delay 150 Return Return 2>/dev/null
    done
    sleep 4 # the ready sequence
    # A second of cursor moves now and then keeps the game from idling.
    (
        k=0
        while [ $k -lt $((SECS + 2)) ]; do
            for i in $PIDS; do
                eval "W=\$win_$i"
                xdotool key --window "$W" --delay 60 Left Up Right Down 2>/dev/null || true
            done
            sleep 0.7
            k=$((k + 1))
        done
    ) &
    keys=$!
    measure play "$r"
    wait "$keys" 2>/dev/null || true
    for i in $PIDS; do kill "$i"; done
    for i in $PIDS; do wait "$i" 2>/dev/null || true; done
    r=$((r + 1))
done
rm -rf "$WORK"
XEOF
: > "$TMP/out"
abs=""
for p in "$@"; do
    abs="$abs $(cd "$(dirname "$p")" && pwd)/$(basename "$p")"
done
# -noreset: SDL 1.2 opens and closes one connection before its real one, and
# a server with no other client would reset in between and refuse the game.
Xvfb -displayfd 3 -noreset -screen 0 640x480x24 -nolisten tcp 3>"$TMP/display" 2>"$TMP/xvfb.log" &
xpid=$!
i=0
while ! grep -q '^[0-9]' "$TMP/display" 2>/dev/null && [ $i -lt 200 ]; do
    sleep 0.05
    i=$((i + 1))
done
grep -q '^[0-9]' "$TMP/display" || { cat "$TMP/xvfb.log" >&2; kill "$xpid"; exit 1; }
rc=0
# shellcheck disable=SC2086
DISPLAY=:$(head -n 1 "$TMP/display") sh "$TMP/run.sh" "$HERE/../data" "$RUNS" "$SECS" "$TMP/out" $abs || rc=$?
kill "$xpid"
wait "$xpid" 2>/dev/null || true
[ "$rc" -eq 0 ] || exit "$rc"
awk '{
    ms = ($9 - $8) / 1e6; cpu = ($5 - $4) * 1000 / $10
    printf "%-5s run %d  %-40s CPU %5.2f %%  wakeups/s %6.0f  threads %d  heap %6d KiB\n",
        $1, $2, $3, 100 * cpu / ms, ($7 - $6) * 1000 / ms, $11, $12
}' "$TMP/out"
echo "medians:"
awk '{ ms = ($9 - $8) / 1e6; print $1, $3, 100 * (($5 - $4) * 1000 / $10) / ms, ($7 - $6) * 1000 / ms, $12 }' "$TMP/out" |
    sort -k1,1 -k2,2 -k3,3n | awk '
    { key = $1 " " $2; n[key]++; c[key, n[key]] = $3; w[key, n[key]] = $4; h[key, n[key]] = $5; if (!(key in seen)) { seen[key] = 1; keys[++k] = key } }
    function med(a, key, m,   i, v, j, t, s) { for (i = 1; i <= m; i++) v[i] = a[key, i]
        for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
        return (m % 2) ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2 }
    END { for (i = 1; i <= k; i++) { key = keys[i]
        printf "%-46s CPU %5.2f %%  wakeups/s %6.0f  heap %6d KiB  (%d runs)\n", key, med(c, key, n[key]), med(w, key, n[key]), med(h, key, n[key]), n[key] } }'
