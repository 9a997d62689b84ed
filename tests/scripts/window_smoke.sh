#!/bin/bash
# Starts the game in a real X server (Xvfb), checks its window and what it
# shows, then quits it with Escape and expects exit status 0.
#
#   window_smoke.sh PROGRAM RUNDIR [X,Y=R,G,B ...]
#
# PROGRAM runs with RUNDIR as its working directory (the folder with gfx/ and
# snd.lst). Each X,Y=R,G,B is a pixel of the window and the colour it must
# have a few frames after start; by default a few points must be the clear
# colour. Screenshots and logs stay in the directory the script started in.
#
# RUNDIR "empty" runs the program in a fresh empty folder (no data at all).
# LOG (present, absent or any, the default) says whether a debug.log must be
# left behind by the run.
#
# QUIT_KEY (default Escape) is the key that must end the program; each key of
# IDLE_KEYS (default none) is pressed first and must not end it.
set -u

SKIP=77
if [ -z "${WINDOW_SMOKE_INNER:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "SKIP: xvfb-run is not installed (Debian package xvfb); no real-window test"
        exit $SKIP
    fi
    for tool in xauth xdotool xwininfo import; do
        if ! command -v $tool > /dev/null 2>&1; then
            echo "FAIL: $tool is missing (packages: xvfb xauth xdotool x11-utils imagemagick)"
            exit 1
        fi
    done
    WINDOW_SMOKE_INNER=1 exec sh "$(dirname "$0")/with_xvfb.sh" 320x240x24 bash "$0" "$@"
fi

prog=$1
rundir=$2
shift 2
checks=("$@")
if [ "$rundir" = empty ]; then
    rundir=$PWD/empty_run
    rm -rf "$rundir"
    mkdir -p "$rundir"
else
    # Never in the data folder itself: the current build leaves a debug.log.
    . "$(dirname "$0")/run_folder.sh"
    run_folder "$rundir" "$PWD/run" || { echo "FAIL: cannot link $rundir into $PWD/run"; exit 1; }
    rundir=$PWD/run
fi
if [ ${#checks[@]} -eq 0 ]; then
    checks=("0,0=0,0,64" "319,0=0,0,64" "0,239=0,0,64" "319,239=0,0,64" "160,120=0,0,64")
fi
out=$PWD
name=$(basename "$prog")
CONVERT=/usr/bin/convert

fail() {
    echo "FAIL: $*"
    [ -n "${pid:-}" ] && kill "$pid" 2> /dev/null
    exit 1
}

# Under the sanitizers, libX11 keeps a few strdup'ed bytes to the end; that is
# not ours to free.
if [ -z "${LSAN_OPTIONS:-}" ]; then
    printf 'leak:libX11.so\n' > "$out/lsan.supp"
    export LSAN_OPTIONS="suppressions=$out/lsan.supp"
fi

(cd "$rundir" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec "$prog") > "$out/$name.out" 2>&1 &
pid=$!

win=$(timeout 5 xdotool search --sync --classname "^$name\$" | head -1)
[ -n "$win" ] || fail "no window of $name appeared within 5 s"

info=$(xwininfo -id "$win")
echo "$info" | grep -q 'Width: 320$' || fail "window is not 320 wide: $info"
echo "$info" | grep -q 'Height: 240$' || fail "window is not 240 high: $info"
echo "$info" | grep -q '(has no name)' || fail "window has a name: $(echo "$info" | head -2)"

# The window shows what it must once the game has drawn a few frames:
# screenshots until every pixel checked is right, for 5 s at most.
shot="$out/$name.png"
shows_the_checks() {
    import -window "$win" "$shot" || fail "no screenshot"
    geometry=$($CONVERT "$shot" -format '%wx%h' info:)
    [ "$geometry" = "320x240" ] || fail "screenshot is $geometry"
    $CONVERT "$shot" -alpha off -depth 8 "rgb:$shot.rgb" || fail "cannot read $shot"
    for check in "${checks[@]}"; do
        xy=${check%%=*}
        want=${check#*=}
        x=${xy%%,*}
        y=${xy#*,}
        if [ "$want" = "title" ]; then
            # The title background at this pixel, or the clear colour where
            # the picture is keyed out.
            want=$($CONVERT "$rundir/gfx/title_320.png" -crop "1x1+$x+$y" +repage -depth 8 rgb:- | od -An -tu1 | xargs | tr ' ' ',')
            [ "$want" = "32,64,128" ] && want="0,0,64"
        fi
        got=$(od -An -tu1 -j $(((y * 320 + x) * 3)) -N 3 "$shot.rgb" | xargs | tr ' ' ',')
        [ "$got" = "$want" ] || { why="pixel ($x,$y) is ($got), expected ($want)"; return 1; }
    done
}
deadline=$(($(date +%s%N) / 1000000 + 5000))
until shows_the_checks; do
    kill -0 "$pid" 2> /dev/null || fail "$name ended before it was asked to"
    [ $(($(date +%s%N) / 1000000)) -lt $deadline ] || fail "$why; see $shot"
    sleep 0.05
done
kill -0 "$pid" 2> /dev/null || fail "$name ended before it was asked to"

# A press and release within one 16 ms poll would leave no trace, so hold it.
press() {
    xdotool keydown "$1"
    sleep 0.05
    xdotool keyup "$1"
}
xdotool mousemove --window "$win" 10 10
for key in ${IDLE_KEYS:-}; do
    press "$key"
    sleep 0.3
    kill -0 "$pid" 2> /dev/null || fail "$name ended on $key"
done
quit_key=${QUIT_KEY:-Escape}
press "$quit_key"

for _ in $(seq 50); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2> /dev/null; then
    fail "$name still runs 5 s after $quit_key"
fi
wait "$pid"
status=$?
pid=
[ $status -eq 0 ] || fail "$name exited with status $status; output in $out/$name.out"
# The run folder is made afresh above, so any debug.log is this run's.
case ${LOG:-any} in
present) [ -f "$rundir/debug.log" ] || fail "$name left no debug.log in $rundir" ;;
absent) [ ! -e "$rundir/debug.log" ] || fail "$name left a debug.log in $rundir" ;;
esac
echo "PASS: $name window 320x240, no name, pixels ${checks[*]}, ${IDLE_KEYS:+${IDLE_KEYS} ignored, }$quit_key quit with 0"
exit 0
