#!/bin/sh
# The browser build and its test: `make web`, then the page served from
# 127.0.0.1 and played in headless Chromium, its frames compared with the
# native build's for the same button masks (tests/web/browser_test.py).
#   sh ci/web.sh [WEB_BUILD [NATIVE_BUILD]]
# Screenshots, the figures (load time, download sizes, the pace at each
# emulated refresh rate) and any frames that differ land in WEB_BUILD/results/.
set -eu
cd "$(dirname "$0")/.."
WEB_BUILD=${1:-build-web}
NATIVE_BUILD=${2:-build}
JOBS=${JOBS:-4}

sh tools/install-deps.sh --web
make web WEB_BUILD="$WEB_BUILD" JOBS="$JOBS" CMAKE_FLAGS=-DBRUSHWAG_WERROR=ON
[ -f "$NATIVE_BUILD/CMakeCache.txt" ] || cmake -S . -B "$NATIVE_BUILD" -DCMAKE_BUILD_TYPE=Release
cmake --build "$NATIVE_BUILD" -j "$JOBS" --target web_native_frames

rm -rf "$WEB_BUILD/results"
# The browser gets a home of its own, so no profile of the user is touched.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home timeout 600 /usr/bin/python3 tests/web/browser_test.py \
    "$WEB_BUILD" "$NATIVE_BUILD/tests/web_native_frames" data "$WEB_BUILD/results"
