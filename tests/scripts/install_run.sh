#!/bin/sh
# Plays the installed game under Xvfb the way the menu starts it: the
# launcher by name from PATH, from an unrelated folder, with a fresh home.
# It must open its window, draw the title from the installed data, quit
# with status 0 on Escape and keep its log in the per-user working folder.
#   install_run.sh <test root> brushwag|brushwag_early
set -u
# The layout below the prefix, from the build's install dirs.
bindir=${BW_BINDIR:-bin} libexecdir=${BW_LIBEXECDIR:-libexec/brushwag}
. "$(dirname "$0")/x_quit.sh"
. "$(dirname "$0")/until_drawn.sh"
root=$1 prog=$2
usr="$root/dest dir/usr"

if [ "${3:-}" != --inside ]; then
    for tool in xvfb-run xdotool import /usr/bin/convert; do
        command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is missing"; exit 77; }
    done
    [ -x "$usr/$bindir/$prog" ] || { echo "FAIL: $usr/$bindir/$prog is not installed"; exit 1; }
    exec sh "$(dirname "$0")/with_xvfb.sh" 320x240x24 sh "$0" "$root" "$prog" --inside
fi

t="$root/run $prog"
rm -rf -- "$t"
mkdir -p -- "$t/home dir" "$t/elsewhere, with spaces" || exit 1
export HOME="$t/home dir"
export XDG_STATE_HOME="$t/state home"
export PATH="$usr/$bindir:$PATH"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy BRUSHWAG_DEBUG=1
unset BRUSHWAG_SCALE SDL12COMPAT_WINDOW_SCALING SDL12COMPAT_SCALE_METHOD
work=$XDG_STATE_HOME/$prog
data=$(cd "$usr/share/games/brushwag" && pwd -P)

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

cd "$t/elsewhere, with spaces" || exit 1
"$prog" >"$t/stdout.txt" 2>"$t/stderr.txt" &
pid=$!

# The window's class comes from the program's file name.
win=
i=0
while [ $i -lt 100 ]; do
    win=$(xdotool search --classname "^$prog\$" 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
    i=$((i + 1))
done
if [ -z "$win" ]; then
    fail "no window of class $prog appeared"
    kill "$pid" 2>/dev/null
    wait "$pid"
    cat "$t/stderr.txt"
    exit 1
fi

until_drawn "$win" "$t/shot.png" || import -window "$win" "$t/shot.png" || fail "no screenshot"
colours=$(/usr/bin/convert "$t/shot.png" -format '%k' info: 2>/dev/null)
echo "window $win, $colours colours in the screenshot"

quit_with_escape "$win" "$pid"
if [ "$quit_rc" = hung ]; then
    fail "$prog did not quit within 10 s of Escape"
else
    [ "$quit_rc" -eq 0 ] || fail "exit status $quit_rc, expected 0"
fi
if [ -s "$t/stderr.txt" ]; then
    echo "stderr:"
    cat "$t/stderr.txt"
fi

# The working folder: private, linked to the installed data, holding the log.
[ -d "$work" ] || fail "no working folder $work"
mode=$(stat -c %a "$work" 2>/dev/null)
[ "$mode" = 700 ] || fail "working folder mode $mode, expected 700"
for src in "$data"/*; do
    [ -e "$src" ] || continue
    name=${src##*/}
    if [ ! -L "$work/$name" ]; then
        fail "$work/$name is not a link"
    elif [ "$(readlink -- "$work/$name")" != "$src" ]; then
        fail "$work/$name points to $(readlink -- "$work/$name"), not $src"
    fi
done
[ -z "$(ls -A "$t/elsewhere, with spaces")" ] || fail "the game wrote into the folder it was started from"
[ ! -L "$work/debug.log" ] || fail "$work/debug.log is a link: the log would land in $(readlink -- "$work/debug.log")"
inside=$(find "$data" -type l)
[ -z "$inside" ] || fail "links inside the installed data: $inside"

if [ ! -d "$data/gfx" ]; then
    [ "$failures" -eq 0 ] || exit 1
    echo "SKIP: no pictures installed yet (run the artwork generator); window, exit and links checked"
    exit 77
fi

log=$work/debug.log
if [ "$prog" = brushwag_early ]; then
    [ ! -e "$log" ] || fail "$prog, which keeps no log, wrote $log"
elif [ -f "$log" ]; then
    echo "debug.log:"
    cat "$log"
    if grep -E '(IMG_Load|fopen|Mix_LoadWAV|Mix_LoadMUS) failed' "$log" >/dev/null; then
        fail "the installed data was not found"
    fi
fi

[ "${colours:-0}" -gt 1 ] || fail "the screenshot is a single colour: nothing was drawn"
[ "$failures" -eq 0 ] || exit 1
echo "all checks passed"
