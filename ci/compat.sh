#!/bin/sh
# Runs the whole test suite a second time on sdl12-compat (SDL 1.2 on top of
# SDL 2), with the same binaries as the classic run. The compat library is
# unpacked from its .deb into build-compat/compat and found through
# LD_LIBRARY_PATH; it is not installed, so classic SDL 1.2 stays the system's.
#
# Known differences from classic SDL 1.2 that tests must allow for:
#   - the window is centred on the screen (classic: +0+0): take window shots
#     with `import -window`, never root coordinates;
#   - SDL_DisplayFormat of a keyed surface drops SDL_RLEACCELOK (0x1000
#     instead of 0x3000); the keyed blit itself is the same;
#   - the disk audio driver writes 44100 Hz whatever the mixer asked for.
# Tests that cannot hold under compat carry the ctest label "classic_only"
# (with the reason next to the label) and are left out here.
#
#   sh ci/compat.sh               uses ./build (the Release build of make test)
#   BUILD=build-x sh ci/compat.sh another build folder
set -eu
cd "$(dirname "$0")/.."
SRC=$PWD
BUILD=${BUILD:-build}
case $BUILD in /*) ;; *) BUILD=$SRC/$BUILD ;; esac
OUT=$SRC/build-compat
JOBS=${JOBS:-$(n=$(nproc); [ "$n" -gt 4 ] && n=4; echo "$n")}

echo "== compat: packages"
sh tools/install-deps.sh --extra=libsdl2-2.0-0
LIB=$OUT/compat/usr/lib/x86_64-linux-gnu/sdl12-compat
if [ ! -f "$LIB/libSDL-1.2.so.0" ]; then
    rm -rf "$OUT/deb" "$OUT/compat"
    sh tools/install-deps.sh --download="libsdl1.2-compat:$OUT/deb"
    dpkg -x "$OUT"/deb/libsdl1.2-compat_*.deb "$OUT/compat"
fi

echo "== compat: build (if needed)"
if [ ! -f "$BUILD/CTestTestfile.cmake" ]; then
    cmake -S "$SRC" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release ${CMAKE_FLAGS:-}
fi
cmake --build "$BUILD" -j "$JOBS"

echo "== compat: which SDL the binaries load"
LD_LIBRARY_PATH=$LIB ldd "$BUILD/brushwag" | grep -E 'libSDL-1.2|libSDL2'
LD_LIBRARY_PATH=$LIB ldd "$BUILD/brushwag" | grep -q "$LIB/libSDL-1.2.so.0" || {
    echo "compat: brushwag does not pick up sdl12-compat" >&2; exit 1; }

echo "== compat: tests"
# Xvfb runs under compat pull in Mesa's software renderer; they pass, only
# more slowly.
LD_LIBRARY_PATH=$LIB BRUSHWAG_SDL=compat \
    ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" -LE classic_only ${CTEST_FLAGS:-}
echo "== compat: done"
