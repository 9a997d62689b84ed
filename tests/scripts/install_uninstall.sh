#!/bin/sh
# Runs the uninstall script on what install_setup.sh installed: every
# installed file goes, our own folders go, folders shared with other
# software stay.
#   install_uninstall.sh <cmake> <source dir> <test root> <data source dir>
set -u
# The layout below the prefix, from the build's install dirs.
bindir=${BW_BINDIR:-bin} libexecdir=${BW_LIBEXECDIR:-libexec/brushwag}
cmake=$1 src=$2 root=$3 srcdata=$4
dest="$root/dest dir"
[ -s "$root/manifest.txt" ] || { echo "FAIL: no manifest from the install"; exit 1; }

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A staging folder inside a folder named brushwag (the default name of a
# clone, or a package's debian/brushwag) must not make the shared folders
# above the game's own ones look like ours.
nested="$root/brushwag/stage dir"
rm -rf -- "$root/brushwag"
mkdir -p -- "$nested"
cp -a -- "$dest/." "$nested/"
DESTDIR="$nested" "$cmake" -DMANIFEST="$root/manifest.txt" -P "$src/packaging/uninstall.cmake" >/dev/null ||
    fail "the uninstall script failed in a folder named brushwag"
[ -d "$nested/usr/share/applications" ] ||
    fail "inside a folder named brushwag, the shared folder share/applications was removed"
[ ! -e "$nested/usr/$libexecdir" ] || fail "inside a folder named brushwag, usr/$libexecdir was left"
rm -rf -- "$root/brushwag"

# A file of someone else's in a shared folder must survive.
mkdir -p -- "$dest/usr/bin"
echo other >"$dest/usr/bin/other-program"

DESTDIR="$dest" "$cmake" -DMANIFEST="$root/manifest.txt" -P "$src/packaging/uninstall.cmake" ||
    fail "the uninstall script failed"

while IFS= read -r f; do
    [ -n "$f" ] || continue
    if [ -e "$dest$f" ] || [ -L "$dest$f" ]; then
        fail "still there: $f"
    fi
done <"$root/manifest.txt"
# The manifest lists files only: an empty data folder (no data generated)
# cannot be known to be ours.
own="usr/$libexecdir"
[ -z "$(ls -A "$srcdata" 2>/dev/null)" ] || own="$own usr/share/games/brushwag"
for d in $own; do
    [ ! -e "$dest/$d" ] || fail "folder $d was left behind"
done
[ -f "$dest/usr/bin/other-program" ] || fail "another program's file was removed"
[ -d "$dest/usr/share/applications" ] || fail "the shared folder share/applications was removed"
left=$(find "$dest" ! -type d ! -path "$dest/usr/bin/other-program")
[ -z "$left" ] || fail "left behind: $left"

# Twice is harmless.
DESTDIR="$dest" "$cmake" -DMANIFEST="$root/manifest.txt" -P "$src/packaging/uninstall.cmake" >/dev/null ||
    fail "a second uninstall failed"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
