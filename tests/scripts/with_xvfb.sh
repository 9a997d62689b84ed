#!/bin/sh
# Runs a command under an X server of its own. The server picks its display
# number itself (-displayfd) when it can bind one, so tests that start at
# the same moment, or servers of other sessions, never race for a number as
# they can with xvfb-run -a. -noreset: SDL 1.2 opens and closes one X
# connection before its real one, and a server that resets when its last
# client leaves then refuses the real one now and then.
#   with_xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND [ARG ...]
set -eu
screen=$1
shift
dir=$(mktemp -d)
Xvfb -noreset -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xpid=$!
i=0
while ! grep -q '^[0-9]' "$dir/display" 2>/dev/null && [ $i -lt 200 ]; do
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.05
    i=$((i + 1))
done
if ! grep -q '^[0-9]' "$dir/display" 2>/dev/null; then
    echo "with_xvfb: the X server did not start:" >&2
    cat "$dir/xvfb.log" >&2
    kill "$xpid" 2>/dev/null || true
    rm -rf "$dir"
    exit 1
fi
DISPLAY=:$(head -n 1 "$dir/display")
export DISPLAY
rc=0
"$@" || rc=$?
kill "$xpid" 2>/dev/null || true
wait "$xpid" 2>/dev/null || true
rm -rf "$dir"
exit "$rc"
