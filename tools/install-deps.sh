#!/bin/sh
# Installs the Debian packages that building, running and testing need,
# only those that are missing. Runs as root, or through sudo.
#   sh tools/install-deps.sh          build and play
#   sh tools/install-deps.sh --test   also what the test suite needs
#   sh tools/install-deps.sh --web    also the browser build (make web) and its browser test
#   --build-dep=DIR   also the build dependencies of the Debian source tree DIR
#                     (apt-get build-dep), when dpkg-checkbuilddeps finds some missing
set -eu

BUILD_PACKAGES="make g++ cmake pkg-config libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev"
WEB_PACKAGES="emscripten xmp sox libsox-fmt-base chromium chromium-driver python3-selenium"
TEST_PACKAGES="libgtest-dev xvfb xauth xdotool x11-utils x11-apps imagemagick python3-cairo python3-pil appstream desktop-file-utils groff-base valgrind"

want="$BUILD_PACKAGES"
build_dep=""
for arg in "$@"; do
    case "$arg" in
        --test) want="$want $TEST_PACKAGES" ;;
        --web) want="$want $WEB_PACKAGES" ;;
        --extra=*) want="$want $(echo "${arg#--extra=}" | tr ',' ' ')" ;;
        --build-dep=*) build_dep=$(cd "${arg#--build-dep=}" && pwd) ;;
        *) echo "usage: $0 [--test] [--web] [--extra=pkg,pkg] [--build-dep=DIR]" >&2; exit 2 ;;
    esac
done

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
if [ -n "$build_dep" ] && ! (cd "$build_dep" && dpkg-checkbuilddeps) >/dev/null 2>&1; then
    echo "Installing the build dependencies of $build_dep"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 build-dep -y \
        --no-install-recommends "$build_dep"
fi

missing=""
for p in $want; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends $missing
