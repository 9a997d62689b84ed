#!/bin/sh
# Many launchers started at the same moment on one working folder, as when
# a player double-clicks the menu entry: none may fail, no link may appear
# inside the installed data (ln -s following a link that another launcher
# has just made) and the folder must end up with every link right and no
# temporary names left. Rounds on a fresh folder, and on a folder whose
# links an earlier install at another prefix made, so they are all renewed
# at once.
#   install_launcher_race.sh <test root> [rounds]
set -u
# The layout below the prefix, from the build's install dirs.
bindir=${BW_BINDIR:-bin} libexecdir=${BW_LIBEXECDIR:-libexec/brushwag}
root=$(cd "$1" && pwd -P) || exit 1
rounds=${2:-40}
t="$root/launcher race"
rm -rf -- "$t"
mkdir -p -- "$t/prefix" || exit 1
cp -a -- "$root/dest dir/usr" "$t/prefix/usr" || exit 1
prefix="$t/prefix/usr"
for p in brushwag brushwag_early; do
    printf '#!/bin/sh\nexit 0\n' >"$prefix/$libexecdir/$p"
    chmod 755 "$prefix/$libexecdir/$p"
done
data=$(cd "$prefix/share/games/brushwag" && pwd -P) || exit 1
entries=$(cd "$data" && ls | grep -v -x early)
export XDG_STATE_HOME="$t/state"
unset BRUSHWAG_DEBUG

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# round <launchers> fresh|stale: starts them together and checks the result.
starts=0
failed_starts=0
round() {
    n=$1 kind=$2
    rm -rf -- "$XDG_STATE_HOME"
    work=$XDG_STATE_HOME/brushwag
    if [ "$kind" = stale ]; then
        mkdir -p -- "$work"
        for e in $entries; do
            ln -s "/old prefix/usr/share/games/brushwag/$e" "$work/$e"
        done
    fi
    pids=
    i=0
    while [ "$i" -lt "$n" ]; do
        "$prefix/$bindir/brushwag" 2>>"$t/stderr.txt" &
        pids="$pids $!"
        i=$((i + 1))
    done
    bad=0
    for pid in $pids; do
        wait "$pid" || bad=$((bad + 1))
    done
    starts=$((starts + n))
    failed_starts=$((failed_starts + bad))
    eval "failed_$kind$n=\$((\${failed_$kind$n:-0} + bad))"
    inside=$(find "$data" -type l ! -path "$data/early/gfx/*")
    [ -z "$inside" ] || fail "$n launchers, $kind folder: links inside the installed data: $inside"
    for e in $entries; do
        [ "$(readlink -- "$work/$e")" = "$data/$e" ] ||
            fail "$n launchers, $kind folder: $e is [$(readlink -- "$work/$e")]"
    done
    left=$(cd "$work" && find . ! -name . -prune | sed 's|^\./||' | grep -v -x -F "$entries")
    [ -z "$left" ] || fail "$n launchers, $kind folder: left in the working folder: $left"
}

r=0
while [ "$r" -lt "$rounds" ]; do
    round 2 fresh
    round 8 fresh
    round 8 stale
    r=$((r + 1))
done
echo "$starts launcher starts in $((rounds * 3)) rounds, $failed_starts failed" \
    "(2 on a fresh folder: ${failed_fresh2:-0}; 8 fresh: ${failed_fresh8:-0}; 8 renewing: ${failed_stale8:-0})"
[ "$failed_starts" -eq 0 ] || { fail "launchers failed:"; sort "$t/stderr.txt" | uniq -c | head; }
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
