#!/bin/sh
# Regenerates the data folder into a temporary place and compares every
# file the generator writes, its MANIFEST included, byte for byte with the
# committed one. Files in the data folder that the generator does not make
# (a debug.log of a run, an editor's backup) are no game data: they are
# named and otherwise ignored, since nothing installs or links them. In a
# git checkout, the files git tracks under data/ must be exactly the
# generator's. Exit 77 (skipped) when the generator's Python packages are
# missing.
#   data_regen.sh <source dir> [<data dir>, default <source dir>/data]
set -eu
src="$1"
data="${2:-$src/data}"
py=/usr/bin/python3
if ! [ -x "$py" ] || ! "$py" -c 'import cairo, PIL' 2>/dev/null; then
    echo "SKIP: /usr/bin/python3 with python3-cairo and python3-pil is needed to regenerate data/"
    exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$py" "$src/tools/gen/generate.py" --out "$tmp/data"
made=$(cd "$tmp/data" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
bad=0
for f in $made; do
    if ! cmp -s -- "$tmp/data/$f" "$data/$f"; then
        echo "data/$f differs from what tools/gen/generate.py writes, or is missing" >&2
        bad=1
    fi
done
have=$(cd "$data" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
extra=$(printf '%s\n' "$have" | grep -v -x -F "$made" || true)
[ -z "$extra" ] || echo "not made by the generator, so never installed or linked: $(printf '%s ' $extra)"
if [ -z "${2:-}" ] && git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    tracked=$(git -C "$src" ls-files -- data | sed 's|^data/||' | LC_ALL=C sort)
    if [ "$tracked" != "$made" ]; then
        echo "the files git tracks under data/ are not the generator's:" >&2
        printf '%s\n' "$tracked" >"$tmp/tracked"
        printf '%s\n' "$made" >"$tmp/made"
        diff "$tmp/tracked" "$tmp/made" >&2 || true
        bad=1
    fi
fi
if [ "$bad" -ne 0 ]; then
    echo "run 'make data' and commit what it writes" >&2
    exit 1
fi
echo "data/ is reproduced byte for byte ($(echo "$made" | wc -l) files)"
