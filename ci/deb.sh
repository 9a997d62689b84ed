#!/bin/sh
# The Debian package, from a clean clone of this tree's HEAD:
#  1. dpkg-buildpackage -us -uc -b here, with the package's own test run,
#     and lintian on the .changes: any error or warning fails;
#  2. a second build of another clone, in another folder, with another
#     umask, time zone, locale and job count and without the tests: every
#     .deb must be the same, byte for byte;
#  3. on a fresh Debian 12 (a debootstrap'd minbase chroot): apt-get install
#     of the .deb, --version, both games started headless and quit by
#     SIGTERM, apt-get purge and autoremove, and the file lists before and
#     after compared;
#  4. in a build chroot: apt-get build-dep and a build with the tests, as a
#     clean machine does it, then dpkg-buildpackage -a armhf and -a arm64
#     with the multiarch build dependencies, lintian on each, and each
#     package's launcher --version and its programs' headless start under
#     qemu.
# Foreign-architecture -dev packages are only ever installed inside the
# build chroot: the armhf and arm64 libsdl1.2-dev cannot sit beside the
# amd64 one, and apt would remove that to make room.
#
#   sh ci/deb.sh
# DEB_CROSS lists the cross builds (default "armhf arm64"; empty for none).
# The chroots are made once and kept in BRUSHWAG_DEB_CACHE (default
# /var/cache/brushwag-deb): a minbase tarball for the clean system and the
# build chroot, whose downloaded packages stay in its apt cache.
set -eu

src=$(cd "$(dirname "$0")/.." && pwd -P)
cache=${BRUSHWAG_DEB_CACHE:-/var/cache/brushwag-deb}
cross=${DEB_CROSS-armhf arm64}
jobs=${JOBS:-6}
mirror=${DEB_MIRROR:-http://deb.debian.org/debian}
security=${DEB_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
# Made anew when this changes: what the build chroot holds besides minbase.
BUILDER_PACKAGES="build-essential fakeroot qemu-user-static"
for a in $cross; do BUILDER_PACKAGES="$BUILDER_PACKAGES crossbuild-essential-$a"; done

[ "$(id -u)" -eq 0 ] || { echo "ci/deb.sh: needs root (debootstrap, chroot, mount)" >&2; exit 1; }
start=$(date +%s)
step() { echo "== deb: $* ($(($(date +%s) - start)) s)"; }
die() { echo "ci/deb.sh: FAIL: $*" >&2; exit 1; }

step "host packages"
sh "$src/tools/install-deps.sh" --build-dep="$src" --extra=lintian,debootstrap,git

mkdir -p "$cache"
work=$(mktemp -d "${TMPDIR:-/tmp}/deb.XXXXXX")
mounted=""
cleanup() {
    busy=0
    for m in $mounted; do
        umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || busy=1
    done
    # Never delete through a mount that is still there; after a failure
    # the logs stay, without the chroot.
    if [ "$busy" = 1 ]; then
        echo "ci/deb.sh: left $work (a mount is busy)" >&2
    elif [ "$1" = 0 ]; then
        rm -rf "$work"
    else
        rm -rf "$work/clean" "$work/a/brushwag" "$work/other-place"
        echo "ci/deb.sh: logs kept in $work" >&2
    fi
}
trap 'cleanup $?' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# in_root DIR CMD...: CMD inside the chroot DIR, with a plain environment.
in_root() {
    r=$1
    shift
    chroot "$r" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
mount_proc() {
    mountpoint -q "$1/proc" || mount -t proc proc "$1/proc"
    mounted="$1/proc $mounted"
}
umount_proc() {
    umount "$1/proc"
    mounted=$(echo "$mounted" | sed "s| $1/proc | |; s|^$1/proc ||")
}

# A Debian 12 minbase system, as a tarball: debootstrap from the mirror,
# with the host's name lookup and the security and update suites.
base_tar=$cache/bookworm-minbase.tar
make_base() {
    tmp=$cache/base.new
    rm -rf "$tmp"
    debootstrap --variant=minbase bookworm "$tmp" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
        { tail -n 20 "$cache/debootstrap.log"; die "debootstrap"; }
    cp /etc/hosts "$tmp/etc/hosts"
    cp /etc/resolv.conf "$tmp/etc/resolv.conf"
    cat >"$tmp/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
    tar --numeric-owner -C "$tmp" -cf "$base_tar.new" .
    mv -f "$base_tar.new" "$base_tar"
    rm -rf "$tmp"
}

# build DIR LOG [VAR=VALUE...]: dpkg-buildpackage -us -uc -b in DIR.
build() {
    d=$1 log=$2
    shift 2
    (cd "$d" && env "$@" dpkg-buildpackage -us -uc -b) >"$log" 2>&1 ||
        { tail -n 60 "$log"; die "dpkg-buildpackage in $d (log: $log)"; }
}
lint() {
    lintian --fail-on error,warning -I "$1" >"$1.lintian" 2>&1 || { cat "$1.lintian"; die "lintian $1"; }
    grep -v '^running with root privileges' "$1.lintian" | sed 's/^/  /' || true
}

# One lock for the cache: two runs at once wait for each other.
exec 9>"$cache/lock"
flock 9

step "1. build from a clean clone, with the tests"
git clone -q "$src" "$work/a/brushwag"
build "$work/a/brushwag" "$work/a/build.log" DEB_BUILD_OPTIONS="parallel=$jobs"
grep -E '^[0-9]+% tests passed' "$work/a/build.log" | sed 's/^/  /'
lint "$work/a/brushwag_"*_amd64.changes
for f in "$work/a/"*.deb; do
    echo "  $(basename "$f"): $(stat -c %s "$f") bytes, installed $(dpkg-deb -f "$f" Installed-Size) KiB"
done

step "2. a second build elsewhere, compared byte for byte"
git clone -q "$src" "$work/other-place/src-2/brushwag"
(umask 0002 && build "$work/other-place/src-2/brushwag" "$work/other-place/build.log" \
    DEB_BUILD_OPTIONS="nocheck parallel=3" TZ=Pacific/Kiritimati LC_ALL=C LANG=C)
for f in "$work/a/"*.deb; do
    g="$work/other-place/src-2/$(basename "$f")"
    cmp "$f" "$g" || die "$(basename "$f") differs between the two builds"
    echo "  $(basename "$f"): the same ($(sha256sum <"$f" | cut -c1-16))"
done

step "3. install, start and purge on a fresh Debian 12"
[ -f "$base_tar" ] || make_base
clean=$work/clean
mkdir -p "$clean"
tar --numeric-owner -C "$clean" -xf "$base_tar"
mount_proc "$clean"
# Everything but what apt, dpkg and the kernel keep for themselves; dpkg's
# info files stay in, so that a package left half purged shows.
snapshot() {
    in_root "$clean" sh -c 'find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp \
        -o -path /run -o -path /var/cache -o -path /var/lib/apt -o -path /var/log \
        -o \( -path "/var/lib/dpkg/*" ! -path "/var/lib/dpkg/info*" \) \) -prune -o -print' | LC_ALL=C sort
}
in_root "$clean" apt-get -qq update
snapshot >"$work/files.before"
mkdir -p "$clean/tmp/debs"
cp "$work/a/brushwag_"*_amd64.deb "$clean/tmp/debs/"
in_root "$clean" sh -c 'cd /tmp/debs && apt-get install -y ./brushwag_*_amd64.deb' >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; die "apt-get install"; }
echo "  installed with $(sed -n 's/.* \([0-9]*\) newly installed.*/\1/p' "$work/install.log") packages"
version=$(in_root "$clean" /usr/games/brushwag --version)
echo "  /usr/games/brushwag --version: $version"
[ "$version" = "brushwag (Brushwag) $(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)" ] ||
    die "unexpected version line"
# play PROGRAM-COMMAND: starts a game headless in a private HOME, expects
# it still running after a few seconds, quits it with SIGTERM (status 0),
# and an empty log: every picture and sound was found.
cat >"$work/play.sh" <<'EOF'
set -u
export HOME=/tmp/player SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BRUSHWAG_DEBUG=1
mkdir -p "$HOME"
"$@" & pid=$!
sleep "${PLAY_SECONDS:-3}"
kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo "$*: ended by itself with status $?"; exit 1; }
kill -TERM "$pid"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || { echo "$*: status $rc after SIGTERM"; exit 1; }
for log in "$HOME"/.local/state/brushwag/debug.log ./debug.log; do
    if [ -s "$log" ]; then echo "$*: $log says:"; cat "$log"; exit 1; fi
done
echo "  $*: started, quit on SIGTERM with status 0, nothing in its log"
EOF
cp "$work/play.sh" "$clean/tmp/play.sh"
in_root "$clean" sh /tmp/play.sh /usr/games/brushwag
in_root "$clean" sh /tmp/play.sh /usr/games/brushwag_early
rm -rf "$clean/tmp/player"
in_root "$clean" apt-get purge -y brushwag >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; die "apt-get purge"; }
in_root "$clean" apt-get autoremove --purge -y >>"$work/purge.log" 2>&1 || { cat "$work/purge.log"; die "autoremove"; }
snapshot >"$work/files.after"
# dbus, which a library recommends, adds its system account, and Debian
# keeps such accounts after a purge: the shadow tools' backups stay.
diff "$work/files.before" "$work/files.after" | grep '^[<>]' |
    grep -v -x -e '> /etc/shadow-' -e '> /etc/gshadow-' >"$work/files.diff" || true
if [ -s "$work/files.diff" ]; then
    head -n 40 "$work/files.diff"
    die "purge left the system changed"
fi
left=$(in_root "$clean" dpkg -l | awk '/^(rc|i)/ && $2 ~ /brushwag/')
[ -z "$left" ] || die "dpkg still knows: $left"
named=$(in_root "$clean" sh -c 'find / -xdev \( -path /proc -o -path /tmp -o -path /var/log -o -path /var/cache \
    -o -path /var/lib/apt \) -prune -o -type f -print0 | xargs -0 grep -l -I brushwag' || true)
[ -z "$named" ] || die "files that still name brushwag: $named"
echo "  purged: the file list is as before the install ($(wc -l <"$work/files.before") entries;" \
    "$(diff "$work/files.before" "$work/files.after" | grep -c '^>') backups of the shadow files), and no file names brushwag"
umount_proc "$clean"
rm -rf "$clean"

step "4. build chroot: build-dep and tests as on a clean machine, then cross builds"
builder=$cache/builder
stamp=$(echo "$BUILDER_PACKAGES $cross" | sha256sum | cut -c1-16)
if [ "$(cat "$builder/.brushwag-stamp" 2>/dev/null)" != "$stamp" ]; then
    echo "  making the build chroot ($BUILDER_PACKAGES)"
    [ -f "$base_tar" ] || make_base
    rm -rf "$builder"
    mkdir -p "$builder"
    tar --numeric-owner -C "$builder" -xf "$base_tar"
    mount_proc "$builder"
    for a in $cross; do in_root "$builder" dpkg --add-architecture "$a"; done
    in_root "$builder" apt-get -qq update
    # shellcheck disable=SC2086
    in_root "$builder" apt-get install -y --no-install-recommends $BUILDER_PACKAGES >"$work/builder.log" 2>&1 ||
        { tail -n 30 "$work/builder.log"; die "the build chroot's packages"; }
    umount_proc "$builder"
    echo "$stamp" >"$builder/.brushwag-stamp"
fi
mount_proc "$builder"
in_root "$builder" apt-get -qq update
# build_in_root ARCH: the clean clone's files in /build, the build
# dependencies for ARCH (a foreign -dev package may replace another
# architecture's here, and only here), and the package.
build_in_root() {
    arch=$1
    rm -rf "$builder/build"
    mkdir -p "$builder/build/brushwag"
    git -C "$work/a/brushwag" archive HEAD | tar -x -C "$builder/build/brushwag"
    if [ "$arch" = amd64 ]; then
        deps="" opts="" env="DEB_BUILD_OPTIONS=parallel=$jobs"
    else
        deps="-a $arch -P nocheck" opts="-a $arch -Pnocheck" env="DEB_BUILD_OPTIONS=nocheck parallel=$jobs"
    fi
    # shellcheck disable=SC2086
    in_root "$builder" sh -c "cd /build/brushwag && apt-get build-dep -y --no-install-recommends $deps ./" \
        >"$work/build-dep-$arch.log" 2>&1 || { tail -n 30 "$work/build-dep-$arch.log"; die "build-dep $arch"; }
    # shellcheck disable=SC2086
    in_root "$builder" sh -c "cd /build/brushwag && env $env dpkg-buildpackage -us -uc -b $opts" \
        >"$work/build-$arch.log" 2>&1 || { tail -n 60 "$work/build-$arch.log"; die "dpkg-buildpackage $arch"; }
    mkdir -p "$work/$arch"
    cp "$builder/build/"*.deb "$builder/build/"*.changes "$builder/build/"*.buildinfo "$work/$arch/"
    lint "$work/$arch/brushwag_"*"_$arch.changes"
    for f in "$work/$arch/"*.deb; do
        echo "  $(basename "$f"): $(stat -c %s "$f") bytes"
    done
}
build_in_root amd64
grep -E '^[0-9]+% tests passed' "$work/build-amd64.log" | sed 's/^/  /'
for f in "$work/a/"*.deb; do
    if cmp -s "$f" "$work/amd64/$(basename "$f")"; then
        echo "  $(basename "$f"): the same as the host's build"
    else
        echo "  $(basename "$f"): differs from the host's build (its packages' versions may differ)"
    fi
done
for arch in $cross; do
    step "4. cross build for $arch"
    build_in_root "$arch"
    case $arch in
        armhf) qemu='qemu-arm-static' ;;
        arm64) qemu='qemu-aarch64-static' ;;
        *) die "no qemu known for $arch" ;;
    esac
    # The package unpacked; the launcher's --version, then each program
    # itself under qemu (no binfmt here, so the launcher cannot start it),
    # in a folder of links to the package's data, as the launcher makes.
    rm -rf "$builder/tmp/pkg" "$builder/tmp/run"
    cp "$work/play.sh" "$builder/tmp/play.sh"
    dpkg-deb -x "$work/$arch/brushwag_"*"_$arch.deb" "$builder/tmp/pkg"
    for prog in brushwag brushwag_early; do
        file=$(od -An -tx1 -j18 -N2 "$builder/tmp/pkg/usr/lib/games/brushwag/$prog" | tr -d ' ')
        echo "  $prog: ELF machine $file, $(in_root "$builder" /tmp/pkg/usr/games/$prog --version)"
        mkdir -p "$builder/tmp/run/$prog"
        for e in gfx music snd.lst sound; do
            ln -s "/tmp/pkg/usr/share/games/brushwag/$e" "$builder/tmp/run/$prog/$e"
        done
        in_root "$builder" sh -c "cd /tmp/run/$prog && PLAY_SECONDS=6 sh /tmp/play.sh \
            $qemu /tmp/pkg/usr/lib/games/brushwag/$prog"
    done
done
umount_proc "$builder"

step "done"
