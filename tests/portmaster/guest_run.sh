#!/bin/bash
# Runs inside the stand-in firmware (a qemu-system guest) and plays the
# port in every case of the test. Each result is one console line:
#   @@CHECK CASE NAME ok|FAIL [DETAIL]     @@FIGURE NAME VALUE
#   @@FILE NAME / its gzip in hexadecimal / @@END   @@LOG CASE TEXT
# The host reads them and fails on any FAIL or on a console without the
# guest's last line.
set -u
arch=$(cat /test/arch)
case $arch in
    aarch64) triplet=aarch64-linux-gnu ;;
    armhf) triplet=arm-linux-gnueabihf ;;
esac
zip=/test/brushwag.zip
port=brushwag
case=""

pass() { echo "@@CHECK $case $1 ok${2:+ $2}"; }
fail() { echo "@@CHECK $case $1 FAIL ${2:-}"; }
# check NAME DETAIL CMD...: ok when CMD succeeds; DETAIL is said on failure.
check() {
    local name=$1 detail=$2
    shift 2
    if "$@"; then pass "$name"; else fail "$name" "$detail"; fi
}
now() { cut -d' ' -f1 /proc/uptime; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }
logs() {  # the records of a case, for a reader of a failure
    local f
    for f in "$rec/calls" "$rec/out" "$gamedir/log.txt" "$gamedir/debug.log"; do
        [ -s "$f" ] && tail -n 15 "$f" | sed "s|^|@@LOG $case $(basename "$f"): |"
    done
    return 0
}

# card DIRECTORY: the zip unpacked into /DIRECTORY/ports, as the firmware does.
card() {
    mkdir -p "/$1/ports"
    unzip -q -o "$zip" -d "/$1/ports" || echo "@@CHECK unzip /$1 FAIL the zip does not unpack"
}

# start CASE DIRECTORY [VAR=VALUE...]: the launcher, in the background, with
# the drivers and the log set from outside as on a device's test bench.
start() {
    case=$1 dir=$2
    shift 2
    rec=/tmp/rec/$case
    gamedir="/$dir/ports/$port"
    mkdir -p "$rec"
    t_start=$(now)
    env PORTEST_REC="$rec" PORTEST_DIRECTORY="$dir" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk \
        SDL_DISKAUDIOFILE="$rec/audio.raw" SDL_DISKAUDIODELAY=46 BRUSHWAG_DEBUG=1 \
        LD_PRELOAD=/test/present_hook.so PORTEST_FIRST="$rec/first" "$@" \
        bash "/$dir/ports/Brushwag.sh" > "$rec/out" 2>&1 < /dev/null &
    launcher=$!
    game=""
}

# find_game SECONDS: the pid of the program running from the game's folder.
find_game() {
    local end p exe
    end=$(($(date +%s) + $1))
    while [ "$(date +%s)" -le "$end" ]; do
        for p in /proc/[0-9]*; do
            exe=$(readlink "$p/exe" 2> /dev/null) || continue
            case $exe in "$gamedir"/*) game=${p#/proc/}; return 0 ;; esac
        done
        kill -0 "$launcher" 2> /dev/null || return 1
        sleep 0.1
    done
    return 1
}
running() { [ -d "/proc/$1" ] && ! grep -q '^State:.*Z' "/proc/$1/status" 2> /dev/null; }
# launcher_end SECONDS: waits for the launcher; its status in $status (999: still running).
launcher_end() {
    local end rc
    end=$(($(date +%s) + $1))
    status=""
    while kill -0 "$launcher" 2> /dev/null && [ "$(date +%s)" -le "$end" ]; do sleep 0.1; done
    if kill -0 "$launcher" 2> /dev/null; then
        status=999
        kill -KILL "$launcher" 2> /dev/null
        [ -n "$game" ] && kill -KILL "$game" 2> /dev/null
    fi
    { wait "$launcher"; } 2> /dev/null
    rc=$?
    [ "$status" = 999 ] || status=$rc
}
# stop: SIGTERM to the game; $took is how long it took to end.
stop() {
    local t0 n=0
    t0=$(now)
    kill -TERM "$game"
    while running "$game" && [ $n -lt 300 ]; do sleep 0.01; n=$((n + 1)); done
    took=$(since "$t0")
}
helper_ended() {
    local n=0
    [ -f "$rec/gptokeyb.pid" ] || return 0
    while kill -0 "$(cat "$rec/gptokeyb.pid")" 2> /dev/null; do
        [ $n -lt 20 ] || return 1
        sleep 0.1
        n=$((n + 1))
    done
}
ended_non_zero() { [ "$status" != 0 ] && [ "$status" != 999 ]; }
sdl2_maps() { grep -o '/.*libSDL2[^ ]*' "/proc/$game/maps" | sort -u; }
only_firmware_sdl2() { ! sdl2_maps | grep -q -v "^/usr/lib/$triplet/"; }
# The pad's mapping that the firmware's get_controls gives.
firmware_pad() {
    # shellcheck source=/dev/null disable=SC2154
    (. /roms/ports/PortMaster/control.txt && PORTEST_REC=/tmp/rec/pad get_controls && echo "$sdl_controllerconfig")
}
called() { grep -q -- "$1" "$rec/calls" 2> /dev/null; }
finish_status() { sed -n 's/^pm_finish status=//p' "$rec/calls" 2> /dev/null | tail -n 1; }
message() { grep '^pm_message ' "$rec/calls" 2> /dev/null | head -n 3 | tr '\n' ' '; }
not_silent() { [ -s "$1" ] && [ "$(tr -d '\000' < "$1" | head -c 1 | wc -c)" -eq 1 ]; }
no_failure_lines() { [ ! -s "$gamedir/debug.log" ]; }
maps_has() { grep -q -F " $1" "/proc/$game/maps"; }
within() { awk -v t="$1" -v m="$2" 'BEGIN { exit !(t <= m) }'; }

# The common end of a played case: SIGTERM ends the game at once with
# status 0, pm_finish runs and the launcher ends with status 0.
terminated() {
    stop
    check ends-on-sigterm "still running ${took} s after SIGTERM" within "$took" 1
    [ "$case" != play ] || echo "@@FIGURE sigterm-s $took"
    launcher_end 20
    local fs
    fs=$(finish_status)
    check pm_finish "pm_finish $([ -n "$fs" ] && echo "got status $fs" || echo "did not run")" [ "$fs" = 0 ]
    check launcher-status "the launcher ended with $status" [ "$status" = 0 ]
    check gptokeyb-ended "the key-mapping helper still runs 2 s after pm_finish" helper_ended
}

# --- the game played for 10 s, quit by SIGTERM ---------------------------
card roms
start play roms
if find_game 60; then
    pass started "pid $game after $(since "$t_start") s"
    exe=$(readlink "/proc/$game/exe")
    sleep 10
    check runs-10s "the game ended within 10 s" running "$game"
    check bundled-sdl12 "no $gamedir/libs.$arch/libSDL-1.2.so.0 in the maps" \
        maps_has "$gamedir/libs.$arch/libSDL-1.2.so.0"
    check firmware-sdl2 "no /usr/lib/$triplet/libSDL2-2.0.so.0 in the maps" \
        maps_has "/usr/lib/$triplet/libSDL2-2.0.so.0"
    check one-sdl2 "another SDL 2 is mapped: $(sdl2_maps | tr '\n' ' ')" only_firmware_sdl2
    ctl=$(tr '\0' '\n' < "/proc/$game/environ" | sed -n 's/^SDL_GAMECONTROLLERCONFIG=//p')
    check controller-config "SDL_GAMECONTROLLERCONFIG is '$ctl'" [ "$ctl" = "$(firmware_pad)" ]
    given=$(sed -n 's/^gptokeyb-name //p' "$rec/calls" | head -n 1)
    check gptokeyb-name "gptokeyb was given '$given', the game is ${exe##*/}" [ "$given" = "${exe##*/}" ]
    check gptokeyb-file "$(grep '^gptokeyb-file' "$rec/calls")" called '^gptokeyb-file ok$'
    check control-sourced "get_controls was not called" called '^get_controls$'
    check mod-sourced "mod_StandIn.txt was not sourced" called '^mod_StandIn.txt sourced$'
    check platform-helper "pm_platform_helper was not given the program: $(grep '^pm_platform_helper' "$rec/calls")" \
        called "^pm_platform_helper $exe\$"
    terminated
    check audio "the disk audio is silent or missing" not_silent "$rec/audio.raw"
    check debug-log "debug.log: $(head -c 300 "$gamedir/debug.log" 2> /dev/null | tr '\n' '|')" no_failure_lines
    check log-txt "log.txt does not hold the game's output" grep -q 'present_hook: first frame' "$gamedir/log.txt"
    check no-message "pm_message: $(message)" eval '! called "^pm_message"'
    if [ -s "$rec/first" ]; then
        echo "@@FIGURE first-frame-s $(awk -v a="$t_start" '{ printf "%.2f", $1 - a }' "$rec/first")"
    else
        fail first-frame "no frame was drawn"
    fi
else
    fail started "no program of $gamedir ran"
    launcher_end 1
fi
logs

# --- DEVICE_ARCH that the port has no program for -------------------------
start unknown-arch roms PORTEST_DEVICE_ARCH=x86_64
launcher_end 30
check exit-non-zero "the launcher ended with $status" ended_non_zero
check pm_message "no pm_message naming x86_64: $(message)" called '^pm_message .*x86_64'
check game-not-started "a frame was drawn" [ ! -e "$rec/first" ]
logs

# --- a data file missing from the port's folder ---------------------------
# The player is told which file, the game still plays (its own log line
# says what it could not load), and the launcher ends non-zero.
card cards/missing
gone=gfx/title_320.png
rm -f "/cards/missing/ports/$port/$gone"
start missing-data cards/missing
if find_game 60; then
    sleep 5
    check no-crash "the game ended within 5 s" running "$game"
    stop
    launcher_end 20
    check exit-non-zero "the launcher ended with $status" ended_non_zero
    check pm_finish "pm_finish saw status $(finish_status)" [ "$(finish_status)" = 0 ]
    check pm_message "no pm_message naming $gone: $(message)" called "^pm_message .*$gone"
    check game-log "debug.log does not name $gone" grep -q -F "IMG_Load failed: Cannot open $gone" "$gamedir/debug.log"
else
    fail started "no program of $gamedir ran"
    launcher_end 1
fi
logs

# --- a card that cannot be written -----------------------------------------
case=read-only
card cards/ro
mount --bind /cards/ro /cards/ro && mount -o remount,ro,bind /cards/ro
check read-only "the card is writable" eval '! touch /cards/ro/ports/probe 2> /dev/null'
start read-only cards/ro
if find_game 60; then
    sleep 5
    check plays "the game ended within 5 s" running "$game"
    terminated
    check audio "the disk audio is silent or missing" not_silent "$rec/audio.raw"
    check pm_message "the player is not told that the card cannot be written" called '^pm_message '
    # The log went elsewhere; the message says where, and the game's output is there.
    moved=$(grep '^pm_message ' "$rec/calls" | grep -o '/[^ ;,]*\.txt' | head -n 1)
    check log-elsewhere "no log holds the game's output (pm_message names '${moved}')" \
        grep -q 'present_hook: first frame' "${moved:-/nonexistent}"
else
    fail started "no program of $gamedir ran"
    launcher_end 1
fi
logs

# --- a card whose path has spaces ------------------------------------------
card "mnt/sd card"
start spaces "mnt/sd card"
if find_game 60; then
    sleep 5
    check plays "the game ended within 5 s" running "$game"
    check bundled-sdl12 "no $gamedir/libs.$arch/libSDL-1.2.so.0 in the maps" \
        maps_has "$gamedir/libs.$arch/libSDL-1.2.so.0"
    terminated
    check log-txt "log.txt does not hold the game's output" grep -q 'present_hook: first frame' "$gamedir/log.txt"
    check debug-log "debug.log: $(head -c 300 "$gamedir/debug.log" 2> /dev/null | tr '\n' '|')" no_failure_lines
else
    fail started "no program of $gamedir ran"
    launcher_end 1
fi
logs

# --- the screen at fixed ticks, for the comparison with the native build ---
shots=$(cat /test/shots)
start screenshot roms PORTEST_SHOTS="$shots" PORTEST_SHOT_DIR=/tmp/rec/screenshot PORTEST_KEYS="$(cat /test/keys)"
if find_game 60; then
    n=0
    until grep -q "present_hook: present ${shots##* } saved" "$gamedir/log.txt" 2> /dev/null || [ $n -gt 1200 ] ||
        ! running "$game"; do sleep 0.1; n=$((n + 1)); done
    stop
    launcher_end 20
    for k in $shots; do
        check "saved-$k" "no screenshot of present $k" [ -s "$rec/shot-$k.bmp" ]
        [ -s "$rec/shot-$k.bmp" ] || continue
        echo "@@FILE shot-$k.bmp"
        gzip -c "$rec/shot-$k.bmp" | od -An -tx1 -v
        echo "@@END"
    done
else
    fail started "no program of $gamedir ran"
    launcher_end 1
fi
logs
