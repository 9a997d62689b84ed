#!/bin/sh
# Cross-builds the game for ARM handhelds and runs the headless test suite
# under qemu. Self-contained: gets what it needs through
# tools/install-deps.sh, builds into build-arm/ (armhf) or build-arm64/,
# exits non-zero when a build or a test fails.
#
# The foreign SDL -dev packages are NOT installed: installing them removes
# the host's amd64 ones (they are not co-installable). Only the runtime
# libraries and libgtest-dev of the target are installed (they co-install);
# the -dev packages are unpacked into a sysroot (install-deps --root).
#
#   sh ci/arm.sh [ARCH]      build + test; ARCH armhf (default) or arm64
#   JOBS=2 sh ci/arm.sh      parallelism (default: nproc, at most 4)
#   MAPS="psp gp2x gp2x_rev" also builds the game with each handheld button
#                            map and runs the input tests of that build
#   ARM_TESTS=0 sh ci/arm.sh builds only (the benchmarks count these builds)
set -eu
cd "$(dirname "$0")/.."
SRC=$PWD
ARCH=${1:-armhf}
case $ARCH in
    armhf) TRIPLET=arm-linux-gnueabihf; TOOLCHAIN=armhf; OUT=$SRC/build-arm ;;
    arm64) TRIPLET=aarch64-linux-gnu; TOOLCHAIN=aarch64; OUT=$SRC/build-arm64 ;;
    *) echo "usage: $0 [armhf|arm64]" >&2; exit 2 ;;
esac
JOBS=${JOBS:-$(n=$(nproc); [ "$n" -gt 4 ] && n=4; echo "$n")}
now() { date +%s; }
t0=$(now)
say() { echo "== $ARCH: $* [$(($(now) - t0)) s]"; }

say "packages"
SYSROOT=$OUT/sysroot
sh tools/install-deps.sh --cross="$ARCH" --root="$ARCH:$SYSROOT"

configure() {  # configure BUILD [cmake args]: a Release cross build
    b=$1
    shift
    cmake -S "$SRC" -B "$b" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$SRC/cmake/$TOOLCHAIN-toolchain.cmake" \
        -DCROSS_SYSROOT="$SYSROOT" ${CMAKE_FLAGS:-} "$@"
}

say "build"
configure "$OUT/build"
cmake --build "$OUT/build" -j "$JOBS"

say "sizes"
for b in brushwag brushwag_early; do
    f=$OUT/build/$b
    [ -f "$f" ] || continue
    "$TRIPLET-size" "$f"
    cp "$f" "$OUT/$b.stripped" && "$TRIPLET-strip" "$OUT/$b.stripped"
    echo "$b: $(stat -c %s "$f") bytes, stripped $(stat -c %s "$OUT/$b.stripped") bytes"
done

if [ "${ARM_TESTS:-1}" = 0 ]; then
    say "done (built only)"
    exit 0
fi

say "tests under qemu"
# Tests labelled xvfb need an X server and a real window; the whole-program
# script tests run host tools around the binary and are labelled native.
# Neither runs here (qemu runs one ARM program; it cannot be exec'd by a
# script as there is no binfmt handler).
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    ctest --test-dir "$OUT/build" --output-on-failure -j "$JOBS" -LE 'xvfb|native' ${CTEST_FLAGS:-}

for map in ${MAPS:-}; do
    say "button map $map: build and input tests"
    configure "$OUT/map-$map" -DBRUSHWAG_BUTTON_MAP="$map" > /dev/null
    cmake --build "$OUT/map-$map" -j "$JOBS" --target brushwag brushwag_early input_test early_input_test
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        ctest --test-dir "$OUT/map-$map" --output-on-failure -j "$JOBS" -R '^(Input|EarlyInput)Test\.'
done
say "done"
