#!/bin/sh
# The launchers, on a copy of the installed tree moved to another prefix,
# with the programs replaced by a script that reports the folder, the
# environment and the arguments it was started with.
#   install_launcher.sh <test root> <project version>
set -u
# The layout below the prefix, from the build's install dirs.
bindir=${BW_BINDIR:-bin} libexecdir=${BW_LIBEXECDIR:-libexec/brushwag}
root=$(cd "$1" && pwd -P) || exit 1
version=$2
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
    cat >"$prefix/$libexecdir/$p" <<'EOF'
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
    chmod 755 "$prefix/$libexecdir/$p"
done

# A stray of an earlier install or of a hand copy lies in the installed
# data: it is no game data, and no launcher may link it.
data=$prefix/share/games/brushwag
echo 'IMG_Load failed: Cannot open gfx/x.png' >"$data/debug.log"
mkdir -p -- "$data/sound effects"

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
        run "$prefix/$bindir/brushwag"
    else
        run env BRUSHWAG_SCALE="$value" "$prefix/$bindir/brushwag"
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

# Options: help or version alone on standard output; anything else, beside
# them too, an error on standard error with status 2. None of them starts
# the game or makes the working folder.
# program ^ arguments (, between) ^ status ^ stdout has ^ stderr is (\n between lines)
while IFS='^' read -r p args status out_has err_is; do
    opts_state="$t/options state"
    rm -rf -- "$opts_state" "$report"
    old_ifs=$IFS
    IFS=,
    # shellcheck disable=SC2086
    set -- $args
    IFS=$old_ifs
    out=$(cd / && env XDG_STATE_HOME="$opts_state" "$prefix/$bindir/$p" "$@" 2>"$t/stderr.txt")
    rc=$?
    err=$(cat "$t/stderr.txt")
    want_err=$(printf '%b' "$err_is")
    case_name="$p [$args]"
    [ "$rc" -eq "$status" ] || fail "$case_name: status $rc, expected $status"
    case $out in
        *"$out_has"*) ;;
        *) fail "$case_name: stdout [$out] lacks [$out_has]" ;;
    esac
    [ "$err" = "$want_err" ] || fail "$case_name: stderr [$err], expected [$want_err]"
    [ ! -e "$report" ] || fail "$case_name: the game was started"
    [ ! -e "$opts_state" ] || fail "$case_name: the working folder was made"
done <<EOF
brushwag^--help^0^Usage: brushwag [--help | --version]^
brushwag^--help^0^BRUSHWAG_DEBUG=1^
brushwag^--help^0^XDG_STATE_HOME/brushwag/^
brushwag^--version^0^brushwag (Brushwag) $version^
brushwag^--version,extra^2^^brushwag: unexpected argument 'extra'\\nTry 'brushwag --help'.
brushwag^--help,extra^2^^brushwag: unexpected argument 'extra'\\nTry 'brushwag --help'.
brushwag^--version,--x^2^^brushwag: unknown option '--x'\\nTry 'brushwag --help'.
brushwag^--help,--version^2^^brushwag: unexpected argument '--version'\\nTry 'brushwag --help'.
brushwag^--version,--version^2^^brushwag: unexpected argument '--version'\\nTry 'brushwag --help'.
brushwag^--x,--help^2^^brushwag: unknown option '--x'\\nTry 'brushwag --help'.
brushwag^play,--version^2^^brushwag: unexpected argument 'play'\\nTry 'brushwag --help'.
brushwag^--,--help^2^^brushwag: unexpected argument '--help'\\nTry 'brushwag --help'.
brushwag^--x^2^^brushwag: unknown option '--x'\\nTry 'brushwag --help'.
brushwag^-h^2^^brushwag: unknown option '-h'\\nTry 'brushwag --help'.
brushwag^--versions^2^^brushwag: unknown option '--versions'\\nTry 'brushwag --help'.
brushwag^play^2^^brushwag: unexpected argument 'play'\\nTry 'brushwag --help'.
brushwag^--,-x^2^^brushwag: unexpected argument '-x'\\nTry 'brushwag --help'.
brushwag_early^--help^0^Usage: brushwag_early [--help | --version]^
brushwag_early^--help^0^XDG_STATE_HOME/brushwag_early/^
brushwag_early^--version^0^brushwag_early (Brushwag) $version^
brushwag_early^--x^2^^brushwag_early: unknown option '--x'\\nTry 'brushwag_early --help'.
brushwag_early^--version,extra^2^^brushwag_early: unexpected argument 'extra'\\nTry 'brushwag_early --help'.
EOF
run_out=$(cd / && "$prefix/$bindir/brushwag_early" --help)
case $run_out in
    *BRUSHWAG_DEBUG*) fail "brushwag_early, which keeps no log, offers BRUSHWAG_DEBUG" ;;
esac
wide=$(cd / && { "$prefix/$bindir/brushwag" --help; "$prefix/$bindir/brushwag_early" --help; } | awk 'length > 79')
[ -z "$wide" ] || fail "help lines wider than 79 columns: $wide"

# The help's key table is the manual page's: each entry, keys and text,
# reads the same in both (with the spaces of either layout squeezed), and
# names the keys that the program's title and config screens show.
page=$prefix/share/man/man6/brushwag.6
if command -v groff >/dev/null 2>&1 && [ -f "$page" ]; then
    man_text=$(cd / && groff -man -Tascii -P-cbou "$page" 2>/dev/null | tr -s ' \n' '  ')
    for p in brushwag brushwag_early; do
        entries=$(cd / && "$prefix/$bindir/$p" --help | awk '
            /^Keys/ { on = 1; next }
            on && /^$/ { exit }
            on && /^  [^ ]/ { if (e != "") print e; e = $0; next }
            on && /^   / { e = e " " $0 }
            END { if (e != "") print e }' | tr -s ' ' ' ' | sed 's/^ //')
        [ -n "$entries" ] || fail "$p --help lists no keys"
        n=0
        while IFS= read -r e; do
            n=$((n + 1))
            case $man_text in
                *"$e"*) ;;
                *) fail "$p --help lists [$e], which the manual page does not" ;;
            esac
        done <<EOF2
$entries
EOF2
        case $p in
            brushwag) named='Return Backspace Tab Escape' ;;
            *) named='Space s a q' ;;
        esac
        for k in $named; do
            printf '%s\n' "$entries" | grep -q -e "^$k[ ,]" -e ", $k[ ,]" || fail "$p --help does not name $k"
        done
    done
fi

# What the player set by hand wins over BRUSHWAG_SCALE.
run env BRUSHWAG_SCALE=2 SDL12COMPAT_WINDOW_SCALING=5 "$prefix/$bindir/brushwag"
[ "$(field scaling)/$(field method)" = 5/nearest ] ||
    fail "own SDL12COMPAT_WINDOW_SCALING: got $(field scaling)/$(field method), expected 5/nearest"
run env BRUSHWAG_SCALE=3 SDL12COMPAT_SCALE_METHOD=linear "$prefix/$bindir/brushwag"
[ "$(field scaling)/$(field method)" = 3/linear ] ||
    fail "own SDL12COMPAT_SCALE_METHOD: got $(field scaling)/$(field method), expected 3/linear"

# Each program has its own folder; the game gets no arguments.
run "$prefix/$bindir/brushwag" --
[ -z "$(field arg)" ] || fail "arguments reached the game: [$(field arg | tr '\n' '|')]"
[ "$(field cwd)" = "$XDG_STATE_HOME/brushwag" ] || fail "brushwag ran in [$(field cwd)]"
[ "$(field prog)" = brushwag ] || fail "brushwag started [$(field prog)]"
run "$prefix/$bindir/brushwag_early"
[ "$(field cwd)" = "$XDG_STATE_HOME/brushwag_early" ] || fail "brushwag_early ran in [$(field cwd)]"
[ "$(field prog)" = brushwag_early ] || fail "brushwag_early started [$(field prog)]"

# The program's exit status is the launcher's.
run env FAKE_STATUS=255 "$prefix/$bindir/brushwag"
[ "$rc" -eq 255 ] || fail "exit status 255 came back as $rc"

# Started through a symlink, or by name from PATH.
mkdir -p -- "$t/my bin"
ln -s -- "$prefix/$bindir/brushwag" "$t/my bin/bw"
run "$t/my bin/bw"
[ "$rc" -eq 0 ] && [ "$(field prog)" = brushwag ] || fail "through a symlink: status $rc, [$err]"
run env PATH="$prefix/$bindir:/usr/bin:/bin" brushwag
[ "$rc" -eq 0 ] && [ "$(field prog)" = brushwag ] || fail "from PATH: status $rc, [$err]"

# Without XDG_STATE_HOME, or with a relative one, the folder is under HOME.
for xdg in '<unset>' '' 'relative/state'; do
    if [ "$xdg" = '<unset>' ]; then
        run env -u XDG_STATE_HOME "$prefix/$bindir/brushwag"
    else
        run env XDG_STATE_HOME="$xdg" "$prefix/$bindir/brushwag"
    fi
    [ "$(field cwd)" = "$HOME/.local/state/brushwag" ] ||
        fail "XDG_STATE_HOME=[$xdg]: ran in [$(field cwd)]"
done
run env -u XDG_STATE_HOME -u HOME "$prefix/$bindir/brushwag"
[ "$rc" -eq 1 ] && [ -n "$err" ] && [ ! -e "$report" ] ||
    fail "no HOME and no XDG_STATE_HOME: status $rc, [$err]"

# A link that is already right counts as done: it is not made anew.
work=$XDG_STATE_HOME/brushwag
before=$(stat -c %i -- "$work/gfx")
run "$prefix/$bindir/brushwag"
[ "$(stat -c %i -- "$work/gfx")" = "$before" ] || fail "the right gfx link was made anew"

# The working folder: mode 700 even when it was made laxer; our own stale
# links renewed or, for what is no game data, removed; the player's own
# files and links, working or dangling, left exactly as they are.
work=$XDG_STATE_HOME/brushwag
chmod 755 "$work"
rm -f -- "$work/gfx" "$work/snd.lst" "$work/music"
ln -s "/old prefix/usr/share/games/brushwag/gfx" "$work/gfx"
ln -s -- "$data/debug.log" "$work/debug.log"
ln -s "/old prefix/usr/share/games/brushwag/old_music" "$work/old_music"
echo 'S001 my own.wav' >"$work/snd.lst"
rm -f -- "$work/sound"
mkdir -p -- "$work/sound"
echo mine >"$work/sound/mine.wav"
ln -s /nonexistent/my_music "$work/music"
echo notes >"$work/notes.txt"
ln -s /nonexistent/mine "$work/dangling of mine"
mkdir -p -- "$t/elsewhere"
ln -s -- "$t/elsewhere" "$work/.hidden"
ln -s -- "$t/elsewhere" "$work/my gfx"
ln -s -- "$data/gfx" "$work/.brushwag-link.999999999"
run "$prefix/$bindir/brushwag"
[ "$rc" -eq 0 ] || fail "rerun: status $rc [$err]"
[ "$(stat -c %a "$work")" = 700 ] || fail "working folder mode $(stat -c %a "$work"), expected 700"
[ "$(readlink -- "$work/gfx")" = "$(cd "$data" && pwd -P)/gfx" ] || fail "our stale gfx link not renewed: $(readlink -- "$work/gfx")"
[ ! -L "$work/debug.log" ] || fail "our old link to the installed debug.log left in place"
[ ! -L "$work/old_music" ] || fail "our link for an entry that is no game data left behind"
[ ! -L "$work/.brushwag-link.999999999" ] || fail "the private link of a killed launcher left behind"
[ ! -L "$work/snd.lst" ] && [ "$(cat "$work/snd.lst")" = 'S001 my own.wav' ] || fail "the player's own snd.lst was touched"
[ "$(cat "$work/sound/mine.wav" 2>/dev/null)" = mine ] && [ ! -L "$work/sound" ] || fail "the player's own sound folder was touched"
[ "$(readlink -- "$work/music")" = /nonexistent/my_music ] || fail "the player's dangling music link became [$(readlink -- "$work/music")]"
[ "$(readlink -- "$work/dangling of mine")" = /nonexistent/mine ] || fail "the player's dangling link was removed"
[ "$(cat "$work/notes.txt" 2>/dev/null)" = notes ] || fail "the player's notes.txt was touched"
[ "$(readlink -- "$work/.hidden")" = "$t/elsewhere" ] || fail "a working link of the player's was touched"
[ "$(readlink -- "$work/my gfx")" = "$t/elsewhere" ] || fail "a working link of the player's was touched"
[ ! -e "$work/sound effects" ] && [ ! -L "$work/sound effects" ] || fail "a stray of the installed data was linked"
[ ! -e "$t/elsewhere/gfx" ] && [ ! -e "$t/elsewhere/elsewhere" ] || fail "a link was made inside the player's folder"

# A player's own link where the game's entry goes: kept, even when it leads
# to a folder (ln -s would make its link inside that folder).
rm -f -- "$work/gfx"
ln -s -- "$t/elsewhere" "$work/gfx"
run "$prefix/$bindir/brushwag"
[ "$rc" -eq 0 ] || fail "with the player's own gfx link: status $rc [$err]"
[ "$(readlink -- "$work/gfx")" = "$t/elsewhere" ] || fail "the player's own gfx link became [$(readlink -- "$work/gfx")]"
[ -z "$(ls -A "$t/elsewhere")" ] || fail "the launcher wrote into the player's folder: $(ls -A "$t/elsewhere")"
rm -f -- "$work/gfx"
run "$prefix/$bindir/brushwag"

# Move the whole prefix: the next start links to the new place.
mv -- "$t/first prefix" "$t/second prefix"
prefix="$t/second prefix/usr"
data=$prefix/share/games/brushwag
run "$prefix/$bindir/brushwag"
[ "$rc" -eq 0 ] || fail "after the move: status $rc [$err]"
[ "$(readlink -- "$work/gfx")" = "$(cd "$data" && pwd -P)/gfx" ] || fail "after the move, gfx points to $(readlink -- "$work/gfx")"

# brushwag_early links its own picture folder, which names its keys, in
# place of the shared one: in a fresh folder, over the shared folder's link
# that an earlier version made, and over its own of an earlier prefix. A
# link of the player's own stays.
early_work=$XDG_STATE_HOME/brushwag_early
early_gfx=$(cd "$data" && pwd -P)/early/gfx
# earlier link | expected after a start
while IFS='|' read -r before after; do
    rm -rf -- "$early_work"
    if [ "$before" != '<none>' ]; then
        mkdir -p -- "$early_work"
        ln -s -- "$before" "$early_work/gfx"
    fi
    run "$prefix/$bindir/brushwag_early"
    [ "$rc" -eq 0 ] || fail "brushwag_early over [$before]: status $rc [$err]"
    [ "$(field cwd)" = "$early_work" ] || fail "brushwag_early over [$before]: ran in [$(field cwd)]"
    [ "$(readlink -- "$early_work/gfx")" = "${after:-$early_gfx}" ] ||
        fail "brushwag_early over [$before]: gfx points to [$(readlink -- "$early_work/gfx")]"
    [ ! -e "$early_work/early" ] && [ ! -L "$early_work/early" ] || fail "brushwag_early linked its folder by name"
done <<EOF2
<none>|
$(cd "$data" && pwd -P)/gfx|
/old prefix/usr/share/games/brushwag/early/gfx|
/old prefix/usr/share/games/brushwag/gfx|
$t/elsewhere/early/gfx|$t/elsewhere/early/gfx
EOF2

# No entry of the game's was ever linked inside the installed data: its
# only links are those of brushwag_early's picture folder, which the
# install made, each to the shared picture of its name.
inside=$(find "$data" -type l ! -path "$data/early/gfx/*")
[ -z "$inside" ] || fail "links inside the installed data: $inside"
for l in "$data"/early/gfx/*; do
    [ ! -L "$l" ] || [ "$(readlink -- "$l")" = "../../gfx/${l##*/}" ] || fail "$l points to $(readlink -- "$l")"
done

# A broken installation is reported, not run.
mv -- "$data" "$data.away"
run "$prefix/$bindir/brushwag"
[ "$rc" -eq 1 ] && [ ! -e "$report" ] || fail "missing data: status $rc"
case $err in *"data is missing"*) ;; *) fail "missing data: message [$err]" ;; esac
mv -- "$data.away" "$data"
rm -f -- "$prefix/$libexecdir/brushwag"
run "$prefix/$bindir/brushwag"
[ "$rc" -eq 1 ] || fail "missing program: status $rc"
case $err in *"program is missing"*) ;; *) fail "missing program: message [$err]" ;; esac

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
