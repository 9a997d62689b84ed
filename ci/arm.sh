#!/bin/sh
# Cross-builds the game for 32-bit ARM handhelds and runs the headless test
# suite under qemu. Self-contained: installs what it needs, builds into
# build-arm/, exits non-zero when the build or a test fails.
#
# The armhf SDL -dev packages are NOT installed: installing them removes the
# host's amd64 ones (they are not co-installable). Only the armhf runtime
# libraries and libgtest-dev:armhf are installed (they co-install); the -dev
# packages are unpacked into a sysroot with apt-get download + dpkg -x.
#
#   sh ci/arm.sh            build + test
#   JOBS=2 sh ci/arm.sh     parallelism (default: nproc, at most 4)
set -eu
cd "$(dirname "$0")/.."
SRC=$PWD
OUT=$SRC/build-arm
JOBS=${JOBS:-$(n=$(nproc); [ "$n" -gt 4 ] && n=4; echo "$n")}
APT="apt-get -o DPkg::Lock::Timeout=600"
export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

echo "== arm: packages"
if ! dpkg --print-foreign-architectures | grep -qx armhf; then
    $SUDO dpkg --add-architecture armhf
    $SUDO $APT update -qq
fi
RUNTIME="libsdl1.2debian:armhf libsdl-image1.2:armhf libsdl-mixer1.2:armhf libgtest-dev:armhf"
need=""
for p in g++-arm-linux-gnueabihf qemu-user-static $RUNTIME; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need="$need $p"
done
if [ -n "$need" ]; then
    # shellcheck disable=SC2086
    $SUDO $APT install -y --no-install-recommends $need || {
        $SUDO $APT update -qq
        # shellcheck disable=SC2086
        $SUDO $APT install -y --no-install-recommends $need
    }
fi
# Safety net: the amd64 -dev packages must still be there.
for p in libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev; do
    dpkg-query -W -f='${Status}' "$p:amd64" 2>/dev/null | grep -q "install ok installed" || {
        echo "arm: $p:amd64 went missing; refusing to go on" >&2; exit 1; }
done

echo "== arm: sysroot"
SYSROOT=$OUT/sysroot
if [ ! -f "$SYSROOT/usr/include/SDL/SDL.h" ]; then
    rm -rf "$OUT/debs" "$SYSROOT"
    mkdir -p "$OUT/debs" "$SYSROOT"
    # The runtime packages come too: the -dev packages' libSDL.so links are
    # relative and point at them.
    (cd "$OUT/debs" && $APT download \
        libsdl1.2-dev:armhf libsdl-image1.2-dev:armhf libsdl-mixer1.2-dev:armhf \
        libsdl1.2debian:armhf libsdl-image1.2:armhf libsdl-mixer1.2:armhf)
    for f in "$OUT"/debs/*.deb; do dpkg -x "$f" "$SYSROOT"; done
fi

echo "== arm: build"
cmake -S "$SRC" -B "$OUT/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$SRC/cmake/armhf-toolchain.cmake" \
    -DARMHF_SYSROOT="$SYSROOT" ${CMAKE_FLAGS:-}
cmake --build "$OUT/build" -j "$JOBS"

echo "== arm: sizes"
for b in brushwag brushwag_early; do
    f=$OUT/build/$b
    [ -f "$f" ] || continue
    arm-linux-gnueabihf-size "$f"
    cp "$f" "$OUT/$b.stripped" && arm-linux-gnueabihf-strip "$OUT/$b.stripped"
    echo "$b: $(stat -c %s "$f") bytes, stripped $(stat -c %s "$OUT/$b.stripped") bytes"
done

echo "== arm: tests under qemu"
# Tests labelled xvfb need an X server and a real window; the whole-program
# script tests run host tools around the binary and are labelled native.
# Neither runs here (qemu runs one ARM program; it cannot be exec'd by a
# script as there is no binfmt handler).
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    ctest --test-dir "$OUT/build" --output-on-failure -j "$JOBS" -LE 'xvfb|native' ${CTEST_FLAGS:-}
echo "== arm: done"
