#!/bin/sh
# The Debian package, from a clean clone of this tree's HEAD. Every build
# runs in a Debian 12 build chroot of its architecture, after
# apt-get build-dep, as on a clean machine:
#  1. dpkg-buildpackage -us -uc -b with the package's own test run, and
#     lintian on the .changes: any error or warning fails;
#  2. a second build in another folder, with another umask, time zone,
#     locale and job count and without the tests: every .deb must be the
#     same, byte for byte;
#  3. on a fresh Debian 12 (a debootstrap'd minbase chroot): apt-get install
#     of the .deb, --version, both games started headless and quit by
#     SIGTERM, apt-get purge and autoremove, and the file lists before and
#     after compared;
#  4. dpkg-buildpackage -a armhf and -a arm64 with the multiarch build
#     dependencies, lintian on each, and each package's launcher --version
#     and its programs' headless start under qemu.
# Foreign-architecture -dev packages are only ever installed inside a build
# chroot: the armhf and arm64 libsdl1.2-dev cannot sit beside the amd64
# one, and apt would remove that to make room. So each architecture has a
# chroot of its own, and none of them ever swaps packages.
#
#   sh ci/deb.sh
# DEB_CROSS lists the cross builds (default "armhf arm64"; empty for none).
# The chroots are made once and kept in BRUSHWAG_DEB_CACHE (default
# /var/cache/brushwag-deb), with the packages they downloaded.
set -eu

src=$(cd "$(dirname "$0")/.." && pwd -P)
cache=${BRUSHWAG_DEB_CACHE:-/var/cache/brushwag-deb}
cross=${DEB_CROSS-armhf arm64}
jobs=${JOBS:-6}
mirror=${DEB_MIRROR:-http://deb.debian.org/debian}
security=${DEB_SECURITY_MIRROR:-http://deb.debian.org/debian-security}

[ "$(id -u)" -eq 0 ] || { echo "ci/deb.sh: needs root (debootstrap, chroot, mount)" >&2; exit 1; }
start=$(date +%s)
step() { echo "== deb: $* ($(($(date +%s) - start)) s)"; }
die() { echo "ci/deb.sh: FAIL: $*" >&2; exit 1; }

step "host packages"
sh "$src/tools/install-deps.sh" --extra=lintian,debootstrap,git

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
        rm -rf "$work/clean" "$work/src"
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
    mounted=$(echo " $mounted " | sed "s| $1/proc | |")
}
# run LOG CMD...: CMD's output into LOG, shown only when it fails.
run() {
    log=$1
    shift
    "$@" >"$log" 2>&1 || { tail -n 60 "$log"; die "$* (log: $log)"; }
}

# A Debian 12 minbase system, as a tarball: debootstrap from the mirror,
# with the host's name lookup and the security and update suites.
base_tar=$cache/bookworm-minbase.tar
make_base() {
    tmp=$cache/base.new
    rm -rf "$tmp"
    run "$cache/debootstrap.log" debootstrap --variant=minbase bookworm "$tmp" "$mirror"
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

# One lock for the cache: two runs at once wait for each other.
exec 9>"$cache/lock"
flock 9
[ -f "$base_tar" ] || { step "making the Debian 12 minbase tarball"; make_base; }

# The build chroot of ARCH: minbase, the (cross) compilers, and qemu for a
# foreign ARCH. Made anew when that list changes; apt-get update at every
# run, so the build dependencies come from the mirror's current packages.
root_of() { echo "$cache/build-$1"; }
prepare_root() {
    arch=$1 r=$(root_of "$1")
    want="build-essential fakeroot"
    [ "$arch" = amd64 ] || want="$want crossbuild-essential-$arch qemu-user-static"
    if [ "$(cat "$r/.brushwag-packages" 2>/dev/null)" != "$want" ]; then
        echo "  making the $arch build chroot ($want)"
        rm -rf "$r"
        mkdir -p "$r"
        tar --numeric-owner -C "$r" -xf "$base_tar"
        [ "$arch" = amd64 ] || in_root "$r" dpkg --add-architecture "$arch"
        mount_proc "$r"
        run "$work/root-$arch.log" in_root "$r" apt-get -qq update
        # shellcheck disable=SC2086
        run "$work/root-$arch.log" in_root "$r" apt-get install -y --no-install-recommends $want
        echo "$want" >"$r/.brushwag-packages"
    else
        mount_proc "$r"
        run "$work/root-$arch.log" in_root "$r" apt-get -qq update
        run "$work/root-$arch.log" in_root "$r" apt-get -y --no-install-recommends upgrade
    fi
}

git clone -q "$src" "$work/src"
# build_in_root ARCH DIR 'SETTINGS': the clean clone's files in DIR of
# ARCH's build chroot, its build dependencies for ARCH, and SETTINGS
# dpkg-buildpackage -us -uc -b there (SETTINGS: shell words before the
# command); the results go to $work/<the name of DIR's parent>.
build_in_root() {
    arch=$1 dir=$2 settings=$3 r=$(root_of "$1")
    out=$work/$(basename "$(dirname "$dir")")
    rm -rf "$r/build"
    mkdir -p "$r$dir" "$out"
    git -C "$work/src" archive HEAD | tar -x -C "$r$dir"
    if [ "$arch" = amd64 ]; then
        deps="" opts=""
    else
        deps="-a $arch" opts="-a $arch"
    fi
    run "$out/build-dep.log" in_root "$r" sh -c \
        "cd $dir && apt-get build-dep -y --no-install-recommends $deps ./"
    run "$out/build.log" in_root "$r" sh -c "cd $dir && $settings dpkg-buildpackage -us -uc -b $opts"
    cp "$r$dir/../"*.deb "$r$dir/../"*.changes "$r$dir/../"*.buildinfo "$out/"
}
lint() {
    # lintian leaves files of its own in TMPDIR: in ours, which goes.
    TMPDIR=$work lintian --fail-on error,warning -I "$1" >"$1.lintian" 2>&1 || { cat "$1.lintian"; die "lintian $1"; }
    grep -v '^running with root privileges' "$1.lintian" | sed 's/^/  /' || true
}
sizes() {
    for f in "$1/"*.deb; do
        echo "  $(basename "$f"): $(stat -c %s "$f") bytes, installed $(dpkg-deb -f "$f" Installed-Size) KiB"
    done
}

step "1. amd64 build, with the tests"
prepare_root amd64
build_in_root amd64 /build/first/brushwag "DEB_BUILD_OPTIONS=parallel=$jobs"
grep -E '^[0-9]+% tests passed' "$work/first/build.log" | sed 's/^/  /'
# On a machine with the build dependencies alone, no test may be skipped
# for a missing tool.
if grep -q 'tests did not run' "$work/first/build.log"; then
    sed -n '/tests did not run/,/^$/p' "$work/first/build.log"
    die "tests were skipped in the package build"
fi
# The data the build generated is the tree's data/, byte for byte.
dpkg-deb -x "$work/first/brushwag_"*_amd64.deb "$work/first/unpacked"
grep -v -e '^#' -e '^$' "$work/src/data/MANIFEST" | while IFS= read -r f; do
    case $f in
        icons/hicolor/*) to=usr/share/$f ;;
        icons/*) continue ;;
        # brushwag_early's own pictures; the other sets are other builds'.
        prompts/early/*) to=usr/share/games/brushwag/${f#prompts/} ;;
        prompts/*) continue ;;
        *) to=usr/share/games/brushwag/$f ;;
    esac
    cmp -s "$work/src/data/$f" "$work/first/unpacked/$to" && echo same || echo "data/$f differs in the package"
done >"$work/first/data.cmp"
grep -v -x same "$work/first/data.cmp" && die "the package's data is not the tree's"
echo "  the package's data and icons are data/'s, byte for byte ($(grep -c -x same "$work/first/data.cmp") files)"
lint "$work/first/brushwag_"*_amd64.changes
sizes "$work/first"

step "2. a second build elsewhere, compared byte for byte"
build_in_root amd64 /build/second-place/src-2/brushwag \
    "umask 0002 && DEB_BUILD_OPTIONS='nocheck parallel=3' TZ=UTC-14 LC_ALL=C LANG=C"
for f in "$work/first/"*.deb; do
    g="$work/src-2/$(basename "$f")"
    cmp "$f" "$g" || die "$(basename "$f") differs between the two builds"
    echo "  $(basename "$f"): the same ($(sha256sum <"$f" | cut -c1-16))"
done
umount_proc "$(root_of amd64)"

step "3. install, start and purge on a fresh Debian 12"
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
run "$work/install.log" in_root "$clean" apt-get -qq update
snapshot >"$work/files.before"
# The packages downloaded last time, so that only new ones are fetched.
mkdir -p "$cache/clean-archives" "$clean/tmp/debs"
cp "$cache/clean-archives/"*.deb "$clean/var/cache/apt/archives/" 2>/dev/null || true
cp "$work/first/brushwag_"*_amd64.deb "$clean/tmp/debs/"
run "$work/install.log" in_root "$clean" sh -c 'cd /tmp/debs && apt-get install -y ./brushwag_*_amd64.deb'
cp -n "$clean/var/cache/apt/archives/"*.deb "$cache/clean-archives/" 2>/dev/null || true
echo "  installed with $(sed -n 's/.* \([0-9]*\) newly installed.*/\1/p' "$work/install.log") packages"
version=$(in_root "$clean" /usr/games/brushwag --version)
echo "  /usr/games/brushwag --version: $version"
[ "$version" = "brushwag (Brushwag) $(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)" ] ||
    die "unexpected version line"
# play.sh CMD...: starts a game headless in a private HOME, expects it
# still running after a few seconds, quits it with SIGTERM (status 0), and
# an empty log: every picture and sound was found.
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
run "$work/purge.log" in_root "$clean" apt-get purge -y brushwag
run "$work/autoremove.log" in_root "$clean" apt-get autoremove --purge -y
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

for arch in $cross; do
    step "4. cross build for $arch"
    prepare_root "$arch"
    r=$(root_of "$arch")
    # As plain as the native build: debian/rules leaves the tests out of a
    # cross build by itself.
    build_in_root "$arch" "/build/$arch/brushwag" "DEB_BUILD_OPTIONS=parallel=$jobs"
    grep -q -- '-DBUILD_TESTING=OFF' "$work/$arch/build.log" || die "the $arch build did not leave the tests out"
    lint "$work/$arch/brushwag_"*"_$arch.changes"
    sizes "$work/$arch"
    case $arch in
        armhf) qemu='qemu-arm-static' ;;
        arm64) qemu='qemu-aarch64-static' ;;
        *) die "no qemu known for $arch" ;;
    esac
    # The package unpacked; the launcher's --version, then each program
    # itself under qemu (no binfmt here, so the launcher cannot start it),
    # in a folder of links to the package's data, as the launcher makes.
    rm -rf "$r/tmp/pkg" "$r/tmp/run"
    cp "$work/play.sh" "$r/tmp/play.sh"
    dpkg-deb -x "$work/$arch/brushwag_"*"_$arch.deb" "$r/tmp/pkg"
    for prog in brushwag brushwag_early; do
        case $(od -An -tx1 -j18 -N2 "$r/tmp/pkg/usr/lib/games/brushwag/$prog" | tr -d ' ') in
            2800) machine=ARM ;;
            b700) machine=AArch64 ;;
            *) die "$prog of the $arch package is no ARM program" ;;
        esac
        echo "  $prog: an $machine program; $(in_root "$r" /tmp/pkg/usr/games/$prog --version)"
        mkdir -p "$r/tmp/run/$prog"
        for e in gfx music snd.lst sound; do
            ln -s "/tmp/pkg/usr/share/games/brushwag/$e" "$r/tmp/run/$prog/$e"
        done
        in_root "$r" sh -c "cd /tmp/run/$prog && PLAY_SECONDS=6 sh /tmp/play.sh \
            $qemu /tmp/pkg/usr/lib/games/brushwag/$prog"
    done
    rm -rf "$r/tmp/pkg" "$r/tmp/run" "$r/tmp/play.sh"
    umount_proc "$r"
done

step "done"
