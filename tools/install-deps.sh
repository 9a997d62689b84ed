#!/bin/sh
# Installs the Debian packages that building, running and testing need,
# only those that are missing, and fetches the foreign-architecture files
# the cross builds use. Every script of the project gets its packages here;
# this is the only file that runs apt-get. Runs as root, or through sudo.
#
#   sh tools/install-deps.sh            build and play
#   sh tools/install-deps.sh --test     also what the test suite needs
#   sh tools/install-deps.sh --web      also the browser build (make web) and its browser test
#   sh tools/install-deps.sh --fuzz     also the fuzz targets' compiler (clang with libFuzzer)
#   --extra=PKG,PKG      also these host packages
#   --build-dep=DIR      also the build dependencies of the Debian source tree DIR
#                        (apt-get build-dep), when dpkg-checkbuilddeps finds some missing
#   --update             refresh the package lists first, even if nothing is missing
#   --cross=ARCH         cross compiler, qemu-user(-static), and ARCH's SDL runtime
#                        libraries and libgtest-dev:ARCH (these co-install)
#   --root=ARCH:DIR[:PKG,PKG]
#                        DIR becomes an ARCH root: the runtime closure of libc, libstdc++
#                        and SDL (plus PKG,PKG) as on a fresh ARCH system, with the SDL
#                        -dev files; downloaded and unpacked, nothing installed. It is a
#                        sysroot for the cross build and a root for qemu -L (its empty
#                        ld.so.cache keeps qemu's loader off the host's). Made once.
#   --download=PKG[:ARCH]:DIR
#                        the .deb of PKG into DIR (kept when already there)
#   --source=PKG,PKG:DIR
#                        the newest Debian 12 source package of each PKG (.dsc and
#                        tarballs) into DIR, through apt lists of DIR's own: the
#                        machine's apt set-up is not touched. DIR/versions then
#                        names each PKG's .dsc, one "PKG FILE.dsc" a line
# ARCH is armhf or arm64. Several options combine; every --root and
# --download may be given more than once.
#
# No foreign -dev package is ever installed: armhf/arm64 libsdl1.2-dev
# cannot sit beside the amd64 one, and apt would remove the host's SDL -dev
# packages to make room. An install that would remove anything is refused.
set -eu

BUILD_PACKAGES="make g++ cmake pkg-config libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev"
WEB_PACKAGES="emscripten xmp sox libsox-fmt-base chromium chromium-driver python3-selenium"
TEST_PACKAGES="libgtest-dev xvfb xauth xdotool x11-utils x11-apps imagemagick python3-cairo python3-pil appstream desktop-file-utils groff-base valgrind"
FUZZ_PACKAGES="clang-14 libclang-rt-14-dev llvm-14"
SDL_RUNTIME="libsdl1.2debian libsdl-image1.2 libsdl-mixer1.2"
SDL_DEV="libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev"

APT="apt-get -o DPkg::Lock::Timeout=600"
export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

usage() {
    echo "usage: $0 [--test] [--web] [--fuzz] [--extra=pkg,pkg] [--update] [--cross=ARCH]" \
        "[--root=ARCH:DIR[:pkg,pkg]] [--download=PKG[:ARCH]:DIR] [--build-dep=DIR]   (ARCH: armhf or arm64)" >&2
    exit 2
}
triplet() {
    case $1 in
        armhf) echo arm-linux-gnueabihf ;;
        arm64) echo aarch64-linux-gnu ;;
        *) echo "install-deps: unknown architecture '$1' (armhf or arm64)" >&2; exit 2 ;;
    esac
}
absdir() { mkdir -p "$1" && (cd "$1" && pwd); }

want="$BUILD_PACKAGES"
arches=""   # foreign architectures dpkg and apt must know
roots=""    # ARCH|DIR|PKGS, one a line
downloads="" # PKG|DIR, one a line
sources=""  # PKGS|DIR, one a line
update=0
build_dep=""
nl='
'
for arg in "$@"; do
    case "$arg" in
        --test) want="$want $TEST_PACKAGES" ;;
        --web) want="$want $WEB_PACKAGES" ;;
        --fuzz) want="$want $FUZZ_PACKAGES" ;;
        --extra=*) want="$want $(echo "${arg#--extra=}" | tr ',' ' ')" ;;
        --build-dep=*) build_dep=$(cd "${arg#--build-dep=}" && pwd) ;;
        --update) update=1 ;;
        --cross=*)
            a=${arg#--cross=}
            t=$(triplet "$a")
            arches="$arches $a"
            want="$want g++-$t qemu-user-static qemu-user"
            for p in $SDL_RUNTIME libgtest-dev; do want="$want $p:$a"; done
            ;;
        --root=*)
            v=${arg#--root=}
            a=${v%%:*}
            rest=${v#*:}
            [ "$rest" != "$v" ] && [ -n "$rest" ] || usage
            triplet "$a" > /dev/null
            case $rest in
                *:*) d=${rest%%:*}; pk=$(echo "${rest#*:}" | tr ',' ' ') ;;
                *) d=$rest; pk="" ;;
            esac
            arches="$arches $a"
            roots="$roots$a|$(absdir "$d")|$pk$nl"
            ;;
        --download=*)
            v=${arg#--download=}
            d=${v##*:}
            pkg=${v%:*}
            [ "$pkg" != "$v" ] && [ -n "$d" ] && [ -n "$pkg" ] || usage
            case $pkg in *:*) a=${pkg#*:}; triplet "$a" > /dev/null; arches="$arches $a" ;; esac
            downloads="$downloads$pkg|$(absdir "$d")$nl"
            ;;
        --source=*)
            v=${arg#--source=}
            d=${v##*:}
            pk=${v%:*}
            [ "$pk" != "$v" ] && [ -n "$d" ] && [ -n "$pk" ] || usage
            sources="$sources$(echo "$pk" | tr ',' ' ')|$(absdir "$d")$nl"
            ;;
        -h | --help) sed -n '2,/^set -eu/s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) usage ;;
    esac
done

updated=0
apt_update() {
    # The lists' lock is not covered by the lock timeout: another
    # developer's update may hold it for a while.
    n=0
    until $SUDO env DEBIAN_FRONTEND=noninteractive $APT update -qq; do
        n=$((n + 1))
        [ "$n" -lt 60 ] || return 1
        sleep 10
    done
    updated=1
}

# Foreign architectures: dpkg must know them, and apt must have their lists.
native=$(dpkg --print-architecture)
for a in $arches; do
    [ "$a" = "$native" ] && continue
    if ! dpkg --print-foreign-architectures | grep -qx "$a"; then
        $SUDO dpkg --add-architecture "$a"
        update=1
    fi
done
[ "$update" = 0 ] || apt_update

# Refuses an apt-get install or build-dep (its arguments) that would remove
# a package.
check_removes() {
    # shellcheck disable=SC2068
    plan=$($APT -s $@) || { echo "install-deps: apt-get $* cannot be done" >&2; exit 1; }
    removed=$(echo "$plan" | sed -n 's/^Remv //p')
    [ -n "$removed" ] || return 0
    echo "install-deps: apt-get $* would remove:" >&2
    echo "$removed" | sed 's/^/    /' >&2
    echo "install-deps: refused" >&2
    exit 1
}

if [ -n "$build_dep" ] && ! (cd "$build_dep" && dpkg-checkbuilddeps) > /dev/null 2>&1; then
    echo "Installing the build dependencies of $build_dep"
    [ "$updated" = 1 ] || apt_update
    check_removes build-dep -y --no-install-recommends "$build_dep"
    $SUDO env DEBIAN_FRONTEND=noninteractive $APT build-dep -y --no-install-recommends "$build_dep"
fi

missing=""
for p in $want; do
    case " $missing " in *" $p "*) continue ;; esac
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    [ "$updated" = 1 ] || apt_update
    # A foreign -dev package that is not co-installable makes apt remove
    # the host's one; so does a version clash. Neither goes through.
    # shellcheck disable=SC2086
    check_removes install -y --no-install-recommends $missing
    # shellcheck disable=SC2086
    $SUDO env DEBIAN_FRONTEND=noninteractive $APT install -y --no-install-recommends $missing
fi

[ -n "$roots$downloads$sources" ] || exit 0
TMP=$(mktemp -d "${TMPDIR:-/tmp}/install-deps.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
# Downloads as root go through apt's sandbox user, who cannot write to a
# private folder; they stay with root.
SANDBOX=""
[ "$(id -u)" -ne 0 ] || SANDBOX="-o APT::Sandbox::User=root"

# A root: apt resolves the closure against an empty dpkg status, as for a
# fresh ARCH system, and only downloads it; the -dev packages come alone
# (their headers need nothing else). The runtime packages are needed beside
# the -dev ones in any case: the libSDL.so links there are relative.
echo "$roots" | while IFS='|' read -r a d pk; do
    [ -n "$a" ] || continue
    t=$(triplet "$a")
    stamp="$a $SDL_RUNTIME $SDL_DEV $pk"
    if [ -f "$d/.install-deps" ] && [ "$(cat "$d/.install-deps")" = "$stamp" ]; then
        continue
    fi
    echo "install-deps: $a root in $d"
    w=$TMP/root
    rm -rf "$w"
    mkdir -p "$w/debs/partial" "$w/devdebs"
    : > "$w/empty-status"
    arch_opts="-o Dir::State::status=$w/empty-status -o APT::Architecture=$a -o APT::Architectures::=$a $SANDBOX"
    # Lists gone stale since the last update give 404s: update once and
    # try again, as the downloads below do.
    # shellcheck disable=SC2086
    $APT install -d -y -q --no-install-recommends $arch_opts -o Dir::Cache::archives="$w/debs" \
        libc6 libstdc++6 libgcc-s1 $SDL_RUNTIME $pk > "$w/apt.log" 2>&1 || {
        apt_update
        # shellcheck disable=SC2086
        $APT install -d -y -q --no-install-recommends $arch_opts -o Dir::Cache::archives="$w/debs" \
            libc6 libstdc++6 libgcc-s1 $SDL_RUNTIME $pk > "$w/apt.log" 2>&1
    } || {
        cat "$w/apt.log" >&2; echo "install-deps: the $a root could not be downloaded" >&2; exit 1; }
    # shellcheck disable=SC2086
    (cd "$w/devdebs" && $APT $arch_opts download $SDL_DEV > "$w/apt-dev.log" 2>&1) || {
        cat "$w/apt-dev.log" >&2; echo "install-deps: the $a -dev packages could not be downloaded" >&2; exit 1; }
    # Only a root of ours is cleared: one with our stamp or the SDL headers.
    if [ -n "$(ls -A "$d")" ] && [ ! -f "$d/.install-deps" ] && [ ! -d "$d/usr/include/SDL" ]; then
        echo "install-deps: $d is not empty and not a root made here; refused" >&2
        exit 1
    fi
    find "$d" -mindepth 1 -delete
    for f in "$w"/debs/*.deb "$w"/devdebs/*.deb; do dpkg -x "$f" "$d"; done
    [ -f "$d/usr/include/SDL/SDL_mixer.h" ] && [ -d "$d/usr/lib/$t" ] || {
        echo "install-deps: the $a root in $d is incomplete" >&2; exit 1; }
    mkdir -p "$d/etc"
    : > "$d/etc/ld.so.cache"
    echo "$stamp" > "$d/.install-deps"
    rm -rf "$w"
done

echo "$downloads" | while IFS='|' read -r pkg d; do
    [ -n "$pkg" ] || continue
    # shellcheck disable=SC2012
    [ -z "$(ls "$d/${pkg%%:*}"_*.deb 2>/dev/null)" ] || continue
    # shellcheck disable=SC2086
    (cd "$d" && $APT $SANDBOX download "$pkg") || {
        apt_update
        # shellcheck disable=SC2086
        (cd "$d" && $APT $SANDBOX download "$pkg")
    }
done

# Sources: a deb-src copy of the machine's own lists, read and kept in DIR.
echo "$sources" | while IFS='|' read -r pk d; do
    [ -n "$pk" ] || continue
    mkdir -p "$d/apt/sp" "$d/apt/lists/partial" "$d/apt/cache"
    rm -f "$d/apt/sp/"*
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && sed 's/^Types: deb$/Types: deb-src/' "$f" > "$d/apt/sp/$(basename "$f")"
    done
    # The one-line form, where the machine has its lists so.
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && sed -n 's/^deb /deb-src /p' "$f" > "$d/apt/sp/$(basename "$f" .list).list"
    done
    src_opts="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$d/apt/sp
        -o Dir::State::Lists=$d/apt/lists -o Dir::Cache=$d/apt/cache $SANDBOX"
    # shellcheck disable=SC2086
    $APT $src_opts update -qq > "$d/apt/update.log" 2>&1 || {
        cat "$d/apt/update.log" >&2; echo "install-deps: no source lists for $pk" >&2; exit 1; }
    : > "$d/versions.new"
    for p in $pk; do
        # shellcheck disable=SC2086
        ver=$(apt-cache $src_opts showsrc --only-source "$p" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)
        [ -n "$ver" ] || { echo "install-deps: no source package $p" >&2; exit 1; }
        # shellcheck disable=SC2086
        (cd "$d" && $APT $src_opts source -q --download-only "$p=$ver" > "$d/apt/source.log" 2>&1) || {
            cat "$d/apt/source.log" >&2; echo "install-deps: source $p $ver could not be downloaded" >&2; exit 1; }
        echo "$p ${p}_${ver#*:}.dsc" >> "$d/versions.new"
    done
    mv "$d/versions.new" "$d/versions"
done
