#!/bin/bash
# Starts Brushwag on a handheld through PortMaster. The game reads gfx/ and
# snd.lst from its working folder and writes only debug.log there (with
# BRUSHWAG_DEBUG=1 it says what failed); everything it prints goes to
# log.txt beside it.

XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}

if [ -d "/opt/system/Tools/PortMaster/" ]; then
    controlfolder="/opt/system/Tools/PortMaster"
elif [ -d "/opt/tools/PortMaster/" ]; then
    controlfolder="/opt/tools/PortMaster"
elif [ -d "$XDG_DATA_HOME/PortMaster/" ]; then
    controlfolder="$XDG_DATA_HOME/PortMaster"
else
    controlfolder="/roms/ports/PortMaster"
fi

# shellcheck disable=SC1091
source "$controlfolder/control.txt" || {
    echo "Brushwag: PortMaster is not installed ($controlfolder/control.txt)" >&2
    exit 1
}
if [ -f "$controlfolder/mod_${CFW_NAME}.txt" ]; then
    # shellcheck disable=SC1090
    source "$controlfolder/mod_${CFW_NAME}.txt"
fi
get_controls

# directory, DEVICE_ARCH, ESUDO and GPTOKEYB come from control.txt, and
# sdl_controllerconfig from get_controls.
# shellcheck disable=SC2154
GAMEDIR="/$directory/ports/brushwag"
cd "$GAMEDIR" || { pm_message "Brushwag: the game's folder $GAMEDIR is missing. Install the port again."; exit 1; }

# A card mounted read-only still plays; only the log goes elsewhere.
log="$GAMEDIR/log.txt"
if ! { : >"$log"; } 2>/dev/null; then
    log="${TMPDIR:-/tmp}/brushwag-log.txt"
    # Never through a link, nor into a file that someone else left there.
    if [ -L "$log" ] || { [ -e "$log" ] && [ ! -O "$log" ]; }; then
        log=$(mktemp "${TMPDIR:-/tmp}/brushwag-log.XXXXXX")
    fi
    pm_message "Brushwag: $GAMEDIR cannot be written (a read-only card?); the log is in $log."
fi
exec >"$log" 2>&1

case $DEVICE_ARCH in
    aarch64 | armhf) ;;
    *)
        pm_message "Brushwag runs on aarch64 and armhf devices; this one is '$DEVICE_ARCH'."
        exit 1
        ;;
esac
program="brushwag.$DEVICE_ARCH"
if [ ! -f "$GAMEDIR/$program" ] || [ ! -d "$GAMEDIR/libs.$DEVICE_ARCH" ]; then
    pm_message "Brushwag: $program or libs.$DEVICE_ARCH is missing from $GAMEDIR. Install the port again."
    exit 1
fi
# The card may keep no exec bits.
[ -x "$GAMEDIR/$program" ] || chmod +x "$GAMEDIR/$program" 2>/dev/null ||
    $ESUDO chmod +x "$GAMEDIR/$program" 2>/dev/null

# The game goes on without a missing picture or sound (it logs each one),
# but the player is told, and the launcher ends with a failure.
missing=""
[ -f "$GAMEDIR/data.lst" ] || missing=" data.lst"
[ -n "$missing" ] || while IFS= read -r f || [ -n "$f" ]; do
    [ -z "$f" ] || [ -f "$GAMEDIR/$f" ] || missing="$missing $f"
done <"$GAMEDIR/data.lst"
if [ -n "$missing" ]; then
    pm_message "Brushwag: files missing from $GAMEDIR:$missing. Install the port again."
fi

export LD_LIBRARY_PATH="$GAMEDIR/libs.${DEVICE_ARCH}${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
# shellcheck disable=SC2154
export SDL_GAMECONTROLLERCONFIG="$sdl_controllerconfig"
# The pad itself, too, reaches the game in the firmware's own button order
# (A, B, X, Y, Select, Guide, Start as the game's buttons 0 to 6), whatever
# the device numbers them: A, B, X, Y and Start then do what the keys that
# brushwag.gptk gives them do, and no stray button opens the config screen.
export SDL12COMPAT_USE_GAME_CONTROLLERS="${SDL12COMPAT_USE_GAME_CONTROLLERS:-1}"
# Without a udev daemon SDL finds no pad through udev, and SDL 2.0.14 (Debian
# 11's) crashes when it quits after its udev set-up failed (no libudev):
# there, SDL looks for the pad in /dev/input itself.
if [ ! -e /run/udev/control ]; then
    export SDL_JOYSTICK_DISABLE_UDEV="${SDL_JOYSTICK_DISABLE_UDEV:-1}"
fi
# The 320x240 picture scaled up with sharp pixels, not blurred.
export SDL12COMPAT_SCALE_METHOD="${SDL12COMPAT_SCALE_METHOD:-nearest}"

# The pad as the keyboard the game reads; the game plays without it, too.
if [ -n "$GPTOKEYB" ]; then
    $GPTOKEYB "$program" -c "$GAMEDIR/brushwag.gptk" &
fi
pm_platform_helper "$GAMEDIR/$program"

"$GAMEDIR/$program"
status=$?
# pm_finish sees the game's own status.
(exit "$status")
pm_finish
if [ -n "$missing" ] && [ "$status" -eq 0 ]; then
    exit 1
fi
exit "$status"
