#!/bin/bash
# Plays the game in a real X server (Xvfb, x11 driver) with real key presses:
# title, start, play, and (in the full run) waiting for the stack to rise to
# game over, leaving it and quitting. Takes a screenshot at each stage and
# checks it against the pictures in the data folder.
#
#   play_window.sh PROGRAM DATADIR START_KEY QUIT_KEY full|short
#
# "short" stops after the screenshot in play and quits from there. Colours
# are read from the data folder's own PNGs, so the art may change freely.
# Exit 77 (skip) when xvfb-run or the pictures are missing.
set -u

SKIP=77
prog=$1
data=$2
start_key=$3
quit_key=$4
mode=$5

if [ ! -f "$data/gfx/title_320.png" ] || [ ! -f "$data/gfx/trial_parts_320.png" ]; then
    echo "SKIP: $data/gfx holds no generated pictures yet (tools/gen/generate.py --out data)"
    exit $SKIP
fi
if [ -z "${PLAY_WINDOW_INNER:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "SKIP: xvfb-run is not installed (Debian package xvfb); no real-window test"
        exit $SKIP
    fi
    for tool in xauth xdotool import; do
        if ! command -v $tool > /dev/null 2>&1; then
            echo "FAIL: $tool is missing (packages: xvfb xauth xdotool imagemagick)"
            exit 1
        fi
    done
    PLAY_WINDOW_INNER=1 exec sh "$(dirname "$0")/with_xvfb.sh" 320x240x24 bash "$0" "$@"
fi

CONVERT=/usr/bin/convert
out=$PWD
name=$(basename "$prog")
pid=

fail() {
    echo "FAIL: $*"
    [ -n "$pid" ] && kill "$pid" 2> /dev/null
    exit 1
}

# Played in a folder of links, never in the data folder itself.
. "$(dirname "$0")/run_folder.sh"
run_folder "$data" "$out/run" || fail "cannot link $data into $out/run"

if [ -z "${LSAN_OPTIONS:-}" ]; then
    printf 'leak:libX11.so\n' > "$out/lsan.supp"
    export LSAN_OPTIONS="suppressions=$out/lsan.supp"
fi

# pixel FILE X Y -> "R,G,B". A screenshot is read from the raw copy that
# shoot makes of it, so that a check of many pixels stays quick enough to
# run after every shot.
pixel() {
    if [ -f "$1.rgb" ]; then
        od -An -tu1 -j $((($3 * 320 + $2) * 3)) -N 3 "$1.rgb" | xargs | tr ' ' ','
    else
        $CONVERT "$1" -crop "1x1+$2+$3" +repage -alpha off -depth 8 rgb:- | od -An -tu1 | xargs | tr ' ' ','
    fi
}
colours() {
    $CONVERT "$1" -format '%k' info:
}

press() {
    xdotool keydown "$1"
    sleep 0.05
    xdotool keyup "$1"
}

shoot() {
    import -window "$win" "$out/$1" || fail "no screenshot $1"
    $CONVERT "$out/$1" -alpha off -depth 8 "rgb:$out/$1.rgb" || fail "cannot read screenshot $1"
    kill -0 "$pid" 2> /dev/null || fail "$name ended unexpectedly"
}

# until_shown NAME SECONDS CHECK [TIMES]: screenshots NAME until the function
# CHECK holds for it TIMES shots in a row (default 1), then returns 0; 1
# when SECONDS pass first. The game is watched, not waited for.
until_shown() {
    deadline=$(($(date +%s%N) / 1000000 + $2 * 1000))
    in_row=0
    while :; do
        shoot "$1"
        if "$3" "$out/$1"; then
            in_row=$((in_row + 1))
            [ $in_row -ge "${4:-1}" ] && return 0
        else
            in_row=0
        fi
        [ $(($(date +%s%N) / 1000000)) -lt $deadline ] || return 1
        sleep 0.1
    done
}

not_blank() {
    n=$(colours "$out/$1")
    [ "$n" -ge 8 ] || fail "$1 shows only $n colours; see $out/$1"
}

CLEAR="0,0,64"
KEY_TITLE="32,64,128"

(cd "$out/run" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec "$prog") > "$out/$name.out" 2>&1 &
pid=$!
win=$(timeout 5 xdotool search --sync --classname "^$name\$" | head -1)
[ -n "$win" ] || fail "no window of $name appeared within 5 s"
xdotool mousemove --window "$win" 10 10

# --- title: once the logo has fallen (90 ticks) and rests --------------
# Points of the background that no title sprite covers show the title
# picture itself (or the clear colour where the picture is keyed out).
title_background() {
    for xy in 5,5 314,5 160,20 5,150 314,150 5,234 314,234; do
        x=${xy%,*}
        y=${xy#*,}
        want=$(pixel "$data/gfx/title_320.png" "$x" "$y")
        [ "$want" = "$KEY_TITLE" ] && want=$CLEAR
        got=$(pixel "$1" "$x" "$y")
        [ "$got" = "$want" ] || { why="title pixel ($x,$y) is ($got), the title picture has ($want)"; return 1; }
    done
}
# The logo rests at (10, 60): its picture rows start at y 240 of the sheet.
logo_at_rest() {
    title_background "$1" || return 1
    logo_hits=0
    for dx in 40 80 120 160 200 240 280; do
        want=$(pixel "$data/gfx/title_320.png" "$dx" $((240 + 42)))
        [ "$want" = "$KEY_TITLE" ] && continue
        got=$(pixel "$1" $((10 + dx)) $((60 + 42)))
        [ "$got" = "$want" ] && logo_hits=$((logo_hits + 1))
    done
    [ $logo_hits -ge 1 ] || { why="no pixel of the logo where it rests"; return 1; }
}
# A bounce passes the resting place too: at rest is where it stays for
# half a second of shots.
until_shown title.png 10 logo_at_rest 4 || fail "${why:-no title}; see $out/title.png"
not_blank title.png
echo "title: ok ($(colours "$out/title.png") colours)"

# --- start and play ---------------------------------------------------
press "$start_key"
# 20 ticks of flicker, the game's set-up and the ready sequence; then rows
# 1 to 3 are full: the centre of each cell of row 1 shows the centre of
# one of the block tiles (colours 1 to 7 at y 272 of the sheet).
tiles=""
for c in 1 2 3 4 5 6 7; do
    tiles="$tiles $(pixel "$data/gfx/trial_parts_320.png" $(((c - 1) * 24 + 12)) $((272 + 12)))"
done
row_of_blocks() {
    block_hits=0
    for col in 0 1 2 3 4 5 6 7; do
        got=$(pixel "$1" $((4 + 24 * col + 12)) $((196 + 12)))
        for t in $tiles; do
            if [ "$got" = "$t" ]; then
                block_hits=$((block_hits + 1))
                break
            fi
        done
    done
    [ $block_hits -ge 5 ]
}
until_shown play.png 15 row_of_blocks ||
    fail "only $block_hits of 8 cells of row 1 show a block tile; see $out/play.png"
not_blank play.png
# The field differs from the title.
[ "$(pixel "$out/play.png" 100 100)$(pixel "$out/play.png" 50 30)" != \
  "$(pixel "$out/title.png" 100 100)$(pixel "$out/title.png" 50 30)" ] || fail "play looks like the title"
echo "play: ok ($block_hits of 8 cells of row 1 show blocks)"

if [ "$mode" = short ]; then
    press "$quit_key"
else
    # --- game over: the stack rises a row every 480 ticks (7.7 s) ------
    # Letter 0 of the game-over title rests at (28, 40), 38 by 52, from
    # (192, 362) of the sheet: find a pixel of it that is not keyed out.
    lx=-1
    for dx in 19 10 28 5 33 15 24; do
        p=$(pixel "$data/gfx/trial_parts_320.png" $((192 + dx)) $((362 + 26)))
        if [ "$p" != "0,0,0" ]; then
            lx=$dx
            letter=$p
            break
        fi
    done
    [ $lx -ge 0 ] || fail "letter 0 of the parts sheet is all key colour"
    letter_at_rest() {
        [ "$(pixel "$1" $((28 + lx)) $((40 + 26)))" = "$letter" ]
    }
    # The letters fly in and rest from the 150th tick of the game-over
    # screen; at rest is where they stay for half a second of shots.
    until_shown gameover.png 100 letter_at_rest 5 ||
        fail "no game-over letters at rest after 100 s of play; see $out/gameover.png"
    not_blank gameover.png
    echo "game over: ok (letters at rest)"
    # Buttons count from the 161st tick: a press before it is not taken,
    # so the key is pressed again until the title shows.
    at_title() {
        title_background "$1"
    }
    back=0
    for _ in 1 2 3 4 5; do
        press "$start_key"
        if until_shown title_again.png 1 at_title; then
            back=1
            break
        fi
    done
    [ $back -eq 1 ] || fail "not back at the title; see $out/title_again.png"
    echo "back at the title: ok"
    press "$quit_key"
fi

for _ in $(seq 50); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2> /dev/null && fail "$name still runs 5 s after $quit_key"
wait "$pid"
status=$?
pid=
[ $status -eq 0 ] || fail "$name exited with status $status; output in $out/$name.out"
echo "PASS: $name played ($mode) with $start_key, quit with $quit_key"
exit 0
