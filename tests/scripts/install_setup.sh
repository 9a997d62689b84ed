#!/bin/sh
# Installs the current build tree into a fresh temporary DESTDIR with prefix
# /usr, for the other install_* tests.
#   install_setup.sh <cmake> <build dir> <test root>
set -u
cmake=$1 build=$2 root=$3

rm -rf -- "$root"
mkdir -p -- "$root" || exit 1

# The component install writes its own manifest beside the build's; keep
# whatever a real install left there.
manifest=$build/install_manifest_brushwag.txt
saved=
if [ -f "$manifest" ]; then
    saved=$root/manifest.before
    cp -p -- "$manifest" "$saved"
fi

DESTDIR="$root/dest dir" "$cmake" --install "$build" --prefix /usr --component brushwag
rc=$?
if [ -f "$manifest" ]; then
    cp -- "$manifest" "$root/manifest.txt"
fi
# The menu entry names the launchers by their installed path: a second
# install under a prefix with a space and a quote in it, for its checks.
if [ "$rc" -eq 0 ]; then
    DESTDIR="$root/other prefix" "$cmake" --install "$build" --prefix "/opt/my \"games\"" \
        --component brushwag >/dev/null
    rc=$?
fi
if [ -n "$saved" ]; then
    mv -f -- "$saved" "$manifest"
else
    rm -f -- "$manifest"
fi
[ "$rc" -eq 0 ] || { echo "FAIL: cmake --install returned $rc"; exit 1; }
[ -s "$root/manifest.txt" ] || { echo "FAIL: no install manifest"; exit 1; }
echo "installed into $root/dest dir"
