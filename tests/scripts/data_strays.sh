#!/bin/sh
# A data folder with stray files in it (a debug.log of an earlier run in the
# folder, a picture nobody generated, a FIFO, a hidden file): the install
# step, the launchers it writes and the folder `make run` plays in take
# only what the MANIFEST names, and the generator check still passes. A
# MANIFEST that names anything but a plain file inside the folder stops
# the install.
#   data_strays.sh <cmake> <source dir> <work dir> <project version>
set -u
cmake=$1 src=$2 work=$3 version=$4
rm -rf -- "$work"
mkdir -p -- "$work" || exit 1
work=$(cd "$work" && pwd -P)
data=$work/data
cp -a -- "$src/data" "$data" || exit 1

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
listed=$(grep -v '^#' "$data/MANIFEST" | LC_ALL=C sort)
game_files=$(printf '%s\n' "$listed" | grep -v -e '^icons/' -e '^prompts/')
# brushwag_early's picture folder comes with the install.
installed=$(printf '%s\n' "$game_files" | sed -e 'p' -e 's|^gfx/\([^/]*\)$|early/gfx/\1|' -e 't' -e 'd' |
    LC_ALL=C sort)

echo 'Mix_OpenAudio failed: No available audio device' >"$data/debug.log"
echo 'an old line' >"$data/gfx/debug.log"
cp -- "$data/gfx/control.png" "$data/gfx/control copy.png"
mkdir -p -- "$data/notes"
echo todo >"$data/notes/todo.txt"
echo secret >"$data/.hidden"
mkfifo "$data/fifo" "$data/sound/se09.wav"
ln -s /etc/passwd "$data/snd.lst.orig"

# install_data <data dir> <into>: the install step on its own.
install_data() {
    "$cmake" -DBW_DATA_SOURCE="$1" -DBW_DATA_DEST="$2/data" -DBW_ICON_DEST="$2/icons" \
        -DBW_BIN_DEST="$2/bin" -DBW_LAUNCHER_IN="$src/packaging/launcher.sh.in" \
        -DBW_LAUNCHER_OUT="$2" -DLAUNCH_BIN_TO_LIBEXEC=../libexec -DLAUNCH_BIN_TO_DATA=../data \
        -DLAUNCH_DATA_TAIL=data -DLAUNCH_VERSION="$version" \
        -P "$src/cmake/install_data.cmake" >"$2.log" 2>&1
}

# --- install ---
if install_data "$data" "$work/inst"; then
    have=$(cd "$work/inst/data" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
    [ "$have" = "$installed" ] || {
        fail "installed data is not what the MANIFEST names:"
        printf '%s\n' "$installed" >"$work/want"
        printf '%s\n' "$have" >"$work/have"
        diff "$work/want" "$work/have"
    }
    icons=$(cd "$work/inst/icons" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
    want_icons=$(printf '%s\n' "$listed" | sed -n 's|^icons/hicolor/\(.*/apps/brushwag\.png\)$|\1|p' | LC_ALL=C sort)
    [ "$icons" = "$want_icons" ] || fail "installed icons [$icons], expected [$want_icons]"
    for p in brushwag brushwag_early; do
        entries=$(sed -n "s/^data_entries='\(.*\)'\$/\1/p" "$work/inst/bin/$p")
        [ "$entries" = "gfx music snd.lst sound" ] || fail "$p links [$entries]"
    done
else
    fail "the install step failed: $(cat "$work/inst.log")"
fi

# --- the folder make run plays in ---
run=$work/run
if "$cmake" -DDATA="$data" -DRUN="$run" -P "$src/cmake/make_run_folder.cmake" >"$work/run.log" 2>&1; then
    have=$(cd "$run" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
    [ "$have" = "$game_files" ] || fail "the run folder holds [$(printf '%s ' $have)]"
    for f in $game_files; do
        [ "$(readlink -- "$run/$f")" = "$data/$f" ] || fail "run/$f is [$(readlink -- "$run/$f")]"
    done
else
    fail "the run folder step failed: $(cat "$work/run.log")"
fi
# The game's own log there stays, a link for a file that is no longer listed
# goes, and a stray in the run folder's own picture folder is not the data's.
echo 'a line of the game' >"$run/debug.log"
grep -v '^gfx/control.png$' "$data/MANIFEST" >"$work/m" && cp -- "$work/m" "$data/MANIFEST"
"$cmake" -DDATA="$data" -DRUN="$run" -P "$src/cmake/make_run_folder.cmake" >"$work/run.log" 2>&1 ||
    fail "the run folder step failed again: $(cat "$work/run.log")"
[ "$(cat "$run/debug.log" 2>/dev/null)" = 'a line of the game' ] || fail "the game's debug.log in the run folder was touched"
if [ -e "$run/gfx/control.png" ] || [ -L "$run/gfx/control.png" ]; then fail "the link of a file no longer listed was kept"; fi
cp -- "$src/data/MANIFEST" "$data/MANIFEST"

# --- the generator check ignores what it does not make ---
sh "$src/tests/scripts/data_regen.sh" "$src" "$data" >"$work/regen.log" 2>&1
rc=$?
case $rc in
    0) grep -q 'debug.log' "$work/regen.log" || fail "the generator check did not name the strays: $(cat "$work/regen.log")" ;;
    77) echo "generator check skipped: $(cat "$work/regen.log")" ;;
    *) fail "the generator check failed with strays present: $(cat "$work/regen.log")" ;;
esac

# --- MANIFEST entries that are no plain file of the folder ---
# entry | what it is
while IFS='|' read -r entry what; do
    bad=$work/bad
    rm -rf -- "$bad" "$bad.inst"
    cp -a -- "$src/data" "$bad"
    case $what in
        dir) mkdir -p -- "$bad/$entry" ;;
        link) ln -s snd.lst "$bad/$entry" ;;
        fifo) mkfifo "$bad/$entry" ;;
    esac
    printf '%s\n' "$entry" >>"$bad/MANIFEST"
    if install_data "$bad" "$bad.inst"; then
        fail "MANIFEST entry [$entry] ($what) was installed"
    fi
    [ ! -e "$bad.inst/data/$entry" ] || fail "MANIFEST entry [$entry] ($what) reached the install"
done <<'EOF2'
../outside.txt|missing
/etc/hostname|absolute
gfx/../../outside.txt|missing
gfx/missing.png|missing
notes|dir
snd2.lst|link
fifo|fifo
gfx//control.png|double slash
EOF2
rm -f -- "$data/MANIFEST"
install_data "$data" "$work/none" && fail "a data folder without MANIFEST was installed"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
