#!/bin/sh
# The launchers, on a copy of the installed tree moved to another prefix,
# with the programs replaced by a script that reports the folder, the
# environment and the arguments it was started with.
#   install_launcher.sh <test root>
set -u
root=$(cd "$1" && pwd -P) || exit 1
t="$root/launcher test"
rm -rf -- "$t"
mkdir -p -- "$t/first prefix" "$t/home dir" || exit 1
cp -a -- "$root/dest dir/usr" "$t/first prefix/usr" || exit 1
prefix="$t/first prefix/usr"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for p in brushwag brushwag_early; do
    cat >"$prefix/libexec/brushwag/$p" <<'EOF'
#!/bin/sh
{
    echo "prog=${0##*/}"
    echo "cwd=$(pwd -P)"
    echo "scaling=${SDL12COMPAT_WINDOW_SCALING-<unset>}"
    echo "method=${SDL12COMPAT_SCALE_METHOD-<unset>}"
    for a in "$@"; do echo "arg=$a"; done
} >"$FAKE_REPORT"
exit "${FAKE_STATUS:-0}"
EOF
    chmod 755 "$prefix/libexec/brushwag/$p"
done

# Entries of the data folder whatever the generator has made so far.
data=$prefix/share/games/brushwag
mkdir -p -- "$data/gfx" "$data/sound effects"
[ -e "$data/snd.lst" ] || : >"$data/snd.lst"

report=$t/report.txt
export FAKE_REPORT="$report"
export HOME="$t/home dir"
export XDG_STATE_HOME="$t/state home"
unset BRUSHWAG_SCALE SDL12COMPAT_WINDOW_SCALING SDL12COMPAT_SCALE_METHOD BRUSHWAG_DEBUG

# run <launcher> [args...]: runs it from an unrelated folder, keeps its
# status in $rc and its standard error in $err.
run() {
    rm -f -- "$report"
    err=$(cd / && "$@" 2>&1 >/dev/null)
    rc=$?
}
field() {
    sed -n "s/^$1=//p" "$report" 2>/dev/null
}

# BRUSHWAG_SCALE: value | expected scaling | expected method | message expected
while IFS='|' read -r value scaling method message; do
    if [ "$value" = '<unset>' ]; then
        run "$prefix/bin/brushwag"
    else
        run env BRUSHWAG_SCALE="$value" "$prefix/bin/brushwag"
    fi
    case_name="BRUSHWAG_SCALE=[$value]"
    [ "$rc" -eq 0 ] || fail "$case_name: status $rc ($err)"
    [ "$(field scaling)" = "$scaling" ] || fail "$case_name: scaling [$(field scaling)], expected [$scaling]"
    [ "$(field method)" = "$method" ] || fail "$case_name: method [$(field method)], expected [$method]"
    if [ "$message" = yes ]; then
        case $err in
            *"BRUSHWAG_SCALE must be a whole number from 1 to 8"*) ;;
            *) fail "$case_name: no message on stderr (got [$err])" ;;
        esac
    else
        [ -z "$err" ] || fail "$case_name: unexpected stderr [$err]"
    fi
done <<'EOF'
<unset>|<unset>|<unset>|no
|<unset>|<unset>|no
1|1|nearest|no
2|2|nearest|no
8|8|nearest|no
0|<unset>|<unset>|yes
9|<unset>|<unset>|yes
10|<unset>|<unset>|yes
-1|<unset>|<unset>|yes
02|<unset>|<unset>|yes
2.5|<unset>|<unset>|yes
 3|<unset>|<unset>|yes
3 |<unset>|<unset>|yes
abc|<unset>|<unset>|yes
*|<unset>|<unset>|yes
EOF

# What the player set by hand wins over BRUSHWAG_SCALE.
run env BRUSHWAG_SCALE=2 SDL12COMPAT_WINDOW_SCALING=5 "$prefix/bin/brushwag"
[ "$(field scaling)/$(field method)" = 5/nearest ] ||
    fail "own SDL12COMPAT_WINDOW_SCALING: got $(field scaling)/$(field method), expected 5/nearest"
run env BRUSHWAG_SCALE=3 SDL12COMPAT_SCALE_METHOD=linear "$prefix/bin/brushwag"
[ "$(field scaling)/$(field method)" = 3/linear ] ||
    fail "own SDL12COMPAT_SCALE_METHOD: got $(field scaling)/$(field method), expected 3/linear"

# Arguments pass through untouched; each program has its own folder.
run "$prefix/bin/brushwag" 'two words' '' '*' '-x' "it's"
args=$(field arg | tr '\n' '|')
[ "$args" = "two words||*|-x|it's|" ] || fail "arguments arrived as [$args]"
[ "$(field cwd)" = "$XDG_STATE_HOME/brushwag" ] || fail "brushwag ran in [$(field cwd)]"
[ "$(field prog)" = brushwag ] || fail "brushwag started [$(field prog)]"
run "$prefix/bin/brushwag_early"
[ "$(field cwd)" = "$XDG_STATE_HOME/brushwag_early" ] || fail "brushwag_early ran in [$(field cwd)]"
[ "$(field prog)" = brushwag_early ] || fail "brushwag_early started [$(field prog)]"

# The program's exit status is the launcher's.
run env FAKE_STATUS=255 "$prefix/bin/brushwag"
[ "$rc" -eq 255 ] || fail "exit status 255 came back as $rc"

# Started through a symlink, or by name from PATH.
mkdir -p -- "$t/my bin"
ln -s -- "$prefix/bin/brushwag" "$t/my bin/bw"
run "$t/my bin/bw"
[ "$rc" -eq 0 ] && [ "$(field prog)" = brushwag ] || fail "through a symlink: status $rc, [$err]"
run env PATH="$prefix/bin:/usr/bin:/bin" brushwag
[ "$rc" -eq 0 ] && [ "$(field prog)" = brushwag ] || fail "from PATH: status $rc, [$err]"

# Without XDG_STATE_HOME, or with a relative one, the folder is under HOME.
for xdg in '<unset>' '' 'relative/state'; do
    if [ "$xdg" = '<unset>' ]; then
        run env -u XDG_STATE_HOME "$prefix/bin/brushwag"
    else
        run env XDG_STATE_HOME="$xdg" "$prefix/bin/brushwag"
    fi
    [ "$(field cwd)" = "$HOME/.local/state/brushwag" ] ||
        fail "XDG_STATE_HOME=[$xdg]: ran in [$(field cwd)]"
done
run env -u XDG_STATE_HOME -u HOME "$prefix/bin/brushwag"
[ "$rc" -eq 1 ] && [ -n "$err" ] && [ ! -e "$report" ] ||
    fail "no HOME and no XDG_STATE_HOME: status $rc, [$err]"

# The working folder: mode 700 even when it was made laxer, links renewed,
# the player's own files left alone, dangling links of an old install gone.
work=$XDG_STATE_HOME/brushwag
chmod 755 "$work"
rm -f -- "$work/gfx" "$work/snd.lst"
ln -s /nonexistent/gfx "$work/gfx"
echo 'S001 my own.wav' >"$work/snd.lst"
mkdir -p -- "$work/sound effects"
echo mine >"$work/sound effects/mine.txt"
echo notes >"$work/notes.txt"
ln -s /nonexistent/old_music "$work/old_music"
mkdir -p -- "$t/elsewhere"
ln -s -- "$t/elsewhere" "$work/.hidden"
rm -f -- "$work/.gone"
ln -s /nonexistent/.gone "$work/.gone"
run "$prefix/bin/brushwag"
[ "$rc" -eq 0 ] || fail "rerun: status $rc [$err]"
[ "$(stat -c %a "$work")" = 700 ] || fail "working folder mode $(stat -c %a "$work"), expected 700"
[ "$(readlink -- "$work/gfx")" = "$(cd "$data" && pwd -P)/gfx" ] || fail "stale gfx link not renewed: $(readlink -- "$work/gfx")"
[ ! -L "$work/snd.lst" ] && [ "$(cat "$work/snd.lst")" = 'S001 my own.wav' ] || fail "the player's own snd.lst was touched"
[ "$(cat "$work/sound effects/mine.txt" 2>/dev/null)" = mine ] || fail "the player's own sound folder was touched"
[ "$(cat "$work/notes.txt" 2>/dev/null)" = notes ] || fail "the player's notes.txt was touched"
[ ! -L "$work/old_music" ] || fail "dangling link old_music left behind"
[ ! -L "$work/.gone" ] || fail "dangling link .gone left behind"
[ -L "$work/.hidden" ] || fail "a working link of the player's was removed"

# Move the whole prefix: the next start links to the new place.
mv -- "$t/first prefix" "$t/second prefix"
prefix="$t/second prefix/usr"
data=$prefix/share/games/brushwag
run "$prefix/bin/brushwag"
[ "$rc" -eq 0 ] || fail "after the move: status $rc [$err]"
[ "$(readlink -- "$work/gfx")" = "$(cd "$data" && pwd -P)/gfx" ] || fail "after the move, gfx points to $(readlink -- "$work/gfx")"

# A broken installation is reported, not run.
mv -- "$data" "$data.away"
run "$prefix/bin/brushwag"
[ "$rc" -eq 1 ] && [ ! -e "$report" ] || fail "missing data: status $rc"
case $err in *"data is missing"*) ;; *) fail "missing data: message [$err]" ;; esac
mv -- "$data.away" "$data"
rm -f -- "$prefix/libexec/brushwag/brushwag"
run "$prefix/bin/brushwag"
[ "$rc" -eq 1 ] || fail "missing program: status $rc"
case $err in *"program is missing"*) ;; *) fail "missing program: message [$err]" ;; esac

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
