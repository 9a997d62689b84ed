#!/bin/sh
# Regenerates the data folder into a temporary place and compares it byte
# for byte with the committed one. Exit 77 (skipped) when the generator's
# Python packages are missing.
set -eu
src="$1"
py=/usr/bin/python3
if ! [ -x "$py" ] || ! "$py" -c 'import cairo, PIL' 2>/dev/null; then
    echo "SKIP: /usr/bin/python3 with python3-cairo and python3-pil is needed to regenerate data/"
    exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$py" "$src/tools/gen/generate.py" --out "$tmp/data"
if diff -r "$src/data" "$tmp/data"; then
    echo "data/ is reproduced byte for byte"
else
    echo "data/ differs from what tools/gen/generate.py writes: run 'make data'" >&2
    exit 1
fi
