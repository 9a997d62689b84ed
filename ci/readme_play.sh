#!/bin/sh
# Plays the README's first command on this clean clone, headless: the
# packages, the build and `make run`. After some seconds of play the game
# gets SIGTERM, as from a session ending, and must quit by itself with
# status 0; the clone must then be exactly as git has it (no debug.log or
# anything else in data/).
#   sh ci/readme_play.sh [seconds of play, default 10]
set -u
cd "$(dirname "$0")/.." || exit 1
seconds=${1:-10}
here=$PWD
game=$here/build/brushwag
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

sh -c 'sh tools/install-deps.sh && make run' &
cmd=$!

# The game is the process running build/brushwag inside build/run.
pid=
waited=0
while [ -z "$pid" ] && [ "$waited" -lt 1800 ] && kill -0 "$cmd" 2>/dev/null; do
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/exe" 2>/dev/null)" = "$game" ] || continue
        [ "$(readlink "$p/cwd" 2>/dev/null)" = "$here/build/run" ] || continue
        pid=${p#/proc/}
        break
    done
    [ -n "$pid" ] || { sleep 0.5; waited=$((waited + 1)); }
done
if [ -z "$pid" ]; then
    wait "$cmd"
    echo "FAIL: the README's first command ended (status $?) or took 15 minutes before the game ran"
    exit 1
fi
echo "the game runs (pid $pid) in build/run; playing for $seconds s"
sleep "$seconds"
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$cmd"
    echo "FAIL: the game ended by itself (make run: status $?)"
    exit 1
fi
kill -TERM "$pid"
i=0
while kill -0 "$cmd" 2>/dev/null && [ "$i" -lt 50 ]; do
    sleep 0.1
    i=$((i + 1))
done
if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the game did not quit within 5 s of SIGTERM"
    kill -KILL "$pid"
    wait "$cmd"
    exit 1
fi
wait "$cmd"
rc=$?
[ "$rc" -eq 0 ] || { echo "FAIL: make run ended with status $rc after SIGTERM, expected 0"; exit 1; }
echo "the game quit within $((i * 100)) ms of SIGTERM, make run: status 0"
dirty=$(git status --porcelain --ignored=no)
[ -z "$dirty" ] || { echo "FAIL: the README's first command left the clone changed:"; echo "$dirty"; exit 1; }
[ ! -e data/debug.log ] || { echo "FAIL: data/debug.log exists"; exit 1; }
echo "clone clean after the README's first command"
