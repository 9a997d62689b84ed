#!/bin/sh
# The install step and the folder `make run` plays in, for each set of
# prompt words a build can choose: which title and config pictures each
# program ends up reading from its working folder, and that every other
# picture is the shared one.
#   prompt_sets.sh <cmake> <source dir> <work dir> <project version>
set -u
cmake=$1 src=$2 work=$3 version=$4
data=$src/data
rm -rf -- "$work"
mkdir -p -- "$work" || exit 1
work=$(cd "$work" && pwd -P)

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# shows <folder> <picture set> <label>: the folder's gfx/ reads as the set's
# pictures for the two prompts and as the shared ones for everything else.
shows() {
    for f in title_320.png control.png trial_parts_320.png chara01_1.png; do
        want=$data/gfx/$f
        if [ "$2" != keyboard ] && [ -f "$data/prompts/$2/gfx/$f" ]; then
            want=$data/prompts/$2/gfx/$f
        fi
        cmp -s -- "$1/gfx/$f" "$want" || fail "$3: gfx/$f is not the $2 picture"
    done
}

# set | brushwag shows | brushwag_early shows
while IFS='|' read -r set prog_words early_words; do
    inst=$work/$set
    if ! "$cmake" -DBW_DATA_SOURCE="$data" -DBW_DATA_DEST="$inst/data" -DBW_ICON_DEST="$inst/icons" \
        -DBW_BIN_DEST="$inst/bin" -DBW_LAUNCHER_IN="$src/packaging/launcher.sh.in" \
        -DBW_LAUNCHER_OUT="$inst" -DLAUNCH_BIN_TO_LIBEXEC=../libexec -DLAUNCH_BIN_TO_DATA=../data \
        -DLAUNCH_DATA_TAIL=data -DLAUNCH_VERSION="$version" -DBW_PROMPTS="$set" \
        -P "$src/cmake/install_data.cmake" >"$inst.log" 2>&1; then
        fail "$set: the install step failed: $(cat "$inst.log")"
        continue
    fi
    [ ! -e "$inst/data/prompts" ] || fail "$set: the other builds' pictures were installed"
    mkdir -p -- "$inst/libexec"
    for p in brushwag brushwag_early; do
        printf '#!/bin/sh\nexit 0\n' >"$inst/libexec/$p"
        chmod 755 "$inst/libexec/$p"
        XDG_STATE_HOME=$inst/state "$inst/bin/$p" || fail "$set: the $p launcher failed"
    done
    shows "$inst/state/brushwag" "$prog_words" "$set install, brushwag"
    shows "$inst/state/brushwag_early" "$early_words" "$set install, brushwag_early"

    run=$inst/run
    if "$cmake" -DDATA="$data" -DRUN="$run" -DPROMPTS="$set" -P "$src/cmake/make_run_folder.cmake" \
        >"$run.log" 2>&1; then
        shows "$run" "$prog_words" "$set run folder"
        [ ! -e "$run/prompts" ] || fail "$set: the other builds' pictures were linked into the run folder"
    else
        fail "$set: the run folder step failed: $(cat "$run.log")"
    fi
done <<'EOF2'
keyboard|keyboard|early
handheld|handheld|handheld
EOF2

# A run folder made for one set and then for another follows the build.
run=$work/keyboard/run
"$cmake" -DDATA="$data" -DRUN="$run" -DPROMPTS=handheld -P "$src/cmake/make_run_folder.cmake" >/dev/null 2>&1
shows "$run" handheld "run folder made again for handheld"
"$cmake" -DDATA="$data" -DRUN="$run" -P "$src/cmake/make_run_folder.cmake" >/dev/null 2>&1
shows "$run" keyboard "run folder made again for keyboard"

# The sets really differ, so the checks above can tell them apart.
for set in early handheld touch; do
    cmp -s -- "$data/gfx/title_320.png" "$data/prompts/$set/gfx/title_320.png" &&
        fail "the $set title picture is the keyboard's"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
