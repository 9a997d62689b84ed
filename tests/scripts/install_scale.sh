#!/bin/sh
# BRUSHWAG_SCALE=2 through the installed launcher, under Xvfb. With
# sdl12-compat (SDL 1.2 on SDL 2) the window must be 640x480 with sharp
# pixels: every 2x2 block one colour. Classic SDL 1.2 ignores the setting
# and must still open its plain 320x240 window. Which one runs is read from
# the loader (ldd honours LD_LIBRARY_PATH, which is how CI selects compat).
#   install_scale.sh <test root>
set -u
# The layout below the prefix, from the build's install dirs.
bindir=${BW_BINDIR:-bin} libexecdir=${BW_LIBEXECDIR:-libexec/brushwag}
. "$(dirname "$0")/x_quit.sh"
. "$(dirname "$0")/until_drawn.sh"
root=$1
usr="$root/dest dir/usr"
prog=brushwag

if [ "${2:-}" != --inside ]; then
    for tool in xvfb-run xdotool import /usr/bin/convert xwininfo ldd python3; do
        command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is missing"; exit 77; }
    done
    [ -x "$usr/$bindir/$prog" ] || { echo "FAIL: $usr/$bindir/$prog is not installed"; exit 1; }
    exec sh "$(dirname "$0")/with_xvfb.sh" 800x600x24 sh "$0" "$root" --inside
fi

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

sdl=$(ldd "$usr/$libexecdir/$prog" | sed -n 's/^[[:space:]]*libSDL-1\.2\.so\.0 => \([^ ]*\).*/\1/p')
case $sdl in
    *sdl12-compat*) compat=1 want=640x480 ;;
    *) compat=0 want=320x240 ;;
esac
echo "SDL 1.2 from $sdl: expecting a ${want} window"

t="$root/scale run"
rm -rf -- "$t"
mkdir -p -- "$t/home" || exit 1
export HOME="$t/home" XDG_STATE_HOME="$t/state"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy BRUSHWAG_SCALE=2
unset SDL12COMPAT_WINDOW_SCALING SDL12COMPAT_SCALE_METHOD

cd "$t" || exit 1
"$usr/$bindir/$prog" >"$t/out.txt" 2>&1 &
pid=$!
win=
i=0
while [ $i -lt 150 ]; do
    win=$(xdotool search --onlyvisible --classname "^$prog\$" 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
    i=$((i + 1))
done
[ -n "$win" ] || { fail "no window"; kill "$pid" 2>/dev/null; wait "$pid"; cat "$t/out.txt"; exit 1; }
until_drawn "$win" "$t/shot.png" 5 || true  # a window without data stays plain: the checks below say so

size=$(xwininfo -id "$win" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = "$want" ] || fail "window is $size, expected $want"
import -window "$win" "$t/shot.png" || fail "no screenshot"
if [ "$compat" = 1 ] && [ -d "$usr/share/games/brushwag/gfx" ]; then
    /usr/bin/convert "$t/shot.png" -depth 8 rgb:"$t/shot.rgb"
    python3 - "$t/shot.rgb" 640 480 <<'EOF' || fail "the scaled picture is not sharp (nearest)"
import sys
data = open(sys.argv[1], 'rb').read()
w, h = int(sys.argv[2]), int(sys.argv[3])
px = lambda x, y: data[(y * w + x) * 3:(y * w + x) * 3 + 3]
colours = set()
blurred = 0
for y in range(0, h, 2):
    for x in range(0, w, 2):
        p = px(x, y)
        colours.add(p)
        if not (p == px(x + 1, y) == px(x, y + 1) == px(x + 1, y + 1)):
            blurred += 1
print("%d colours, %d of %d 2x2 blocks not uniform" % (len(colours), blurred, w * h // 4))
sys.exit(0 if blurred == 0 and len(colours) > 1 else 1)
EOF
fi

quit_with_escape "$win" "$pid"
if [ "$quit_rc" = hung ]; then
    fail "did not quit on Escape"
else
    [ "$quit_rc" -eq 0 ] || fail "exit status $quit_rc"
fi
[ "$failures" -eq 0 ] || { cat "$t/out.txt"; exit 1; }
echo "all checks passed"
