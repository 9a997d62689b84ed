#!/bin/sh
# The PortMaster port played on a stand-in handheld: for aarch64 and armhf,
# a Debian 11 root holding only SDL 2 and what it needs (the oldest
# firmware in use is of that age) with a stand-in PortMaster control.txt
# and key-mapping helper, booted under qemu-system as an initramfs with
# Debian's kernel. There the zip is unpacked into /roms/ports/ and its
# launcher is run in every case of tests/portmaster/guest_run.sh: played
# for 10 s and quit by SIGTERM, an unknown DEVICE_ARCH, a missing data
# file, a read-only card, a path with spaces, and screenshots at fixed
# ticks of the title and of a game, each compared pixel for pixel with the
# native build's. Before
# that, the zip's layout is checked on the host (tests/portmaster/zip_check.py).
# One boot per architecture, both at once.
#
#   sh ci/portmaster_test.sh [ZIP]     default build-portmaster/brushwag.zip
# NATIVE: the native build folder for the screenshot comparison (default
# build; built when missing). The roots, kernels and packages are kept in
# BRUSHWAG_PORT_TEST_CACHE (default /var/cache/brushwag-port-test), made
# again when the Debian 11 packages they come from change. The guests'
# consoles, the screenshots and the figures are left in
# build-portmaster-test/.
set -eu

src=$(cd "$(dirname "$0")/.." && pwd -P)
zip=${1:-$src/build-portmaster/brushwag.zip}
cache=${BRUSHWAG_PORT_TEST_CACHE:-/var/cache/brushwag-port-test}
native=${NATIVE:-$src/build}
mirror=${DEB_MIRROR:-http://deb.debian.org/debian}
out=$src/build-portmaster-test
here=$src/tests/portmaster
# The firmware: SDL 2 with its dependencies, the shell the launcher needs,
# busybox for the rest, and ldconfig, which the guest runs at boot.
firmware="libsdl2-2.0-0 bash busybox-static libc-bin"
# What the hook that watches the game's presents is built against.
sysroot="libc6-dev linux-libc-dev libcrypt-dev libcrypt1 libc6"
start=$(date +%s)
step() { echo "== portmaster test: $* ($(($(date +%s) - start)) s)"; }
die() { echo "ci/portmaster_test.sh: FAIL: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || die "needs root (the cache in $cache and the packages)"
case $zip in /*) ;; *) zip=$PWD/$zip ;; esac
[ -f "$zip" ] || die "no zip at $zip (make portmaster)"

step "host packages"
sh "$src/tools/install-deps.sh" --test --extra=qemu-system-arm,gcc-aarch64-linux-gnu,gcc-arm-linux-gnueabihf,cpio,unzip,python3

rm -rf "$out"
mkdir -p "$out" "$cache"
work=$(mktemp -d "${TMPDIR:-/tmp}/portmaster-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

step "the zip's layout"
/usr/bin/python3 "$here/zip_check.py" "$zip" | tee "$out/zip_check.txt"
[ "$(tail -n 1 "$out/zip_check.txt")" = "zip_check: ok" ] || die "the zip's layout (above)"

# Debian 11's package lists in the cache, apart from the machine's own apt
# set-up; the two architectures are resolved against an empty dpkg status,
# as for a fresh device.
exec 9> "$cache/lock"
flock 9
apt_dir=$cache/apt
mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial"
cat > "$apt_dir/sources/bullseye.sources" << EOF2
Types: deb
URIs: $mirror
Suites: bullseye bullseye-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF2
: > "$apt_dir/empty-status"
apt_opts="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$apt_dir/sources
 -o Dir::State::Lists=$apt_dir/lists -o Dir::State::status=$apt_dir/empty-status
 -o Dir::Cache=$apt_dir/cache -o APT::Sandbox::User=root -o Debug::NoLocking=1"
step "Debian 11 package lists"
# shellcheck disable=SC2086
apt-get $apt_opts -o APT::Architectures::=arm64 -o APT::Architectures::=armhf -q update > "$work/apt-update.log" 2>&1 ||
    { cat "$work/apt-update.log"; die "apt-get update of the Debian 11 lists"; }

# firmware ARCH: the root, the kernel and the hook's sysroot of ARCH in
# $cache/ARCH, made anew when the packages they come from changed.
firmware() {
    a=$1 d=$cache/$1
    case $a in
        arm64) kernel=linux-image-arm64 ;;
        armhf) kernel=linux-image-armmp-lpae ;;
    esac
    o="$apt_opts -o APT::Architecture=$a -o APT::Architectures::=$a"
    # shellcheck disable=SC2086
    kpkg=$(apt-cache $o depends "$kernel" | awk '/Depends: linux-image-/ { print $2; exit }')
    [ -n "$kpkg" ] || die "no kernel package behind $kernel for $a"
    # shellcheck disable=SC2086
    key=$({ apt-get $o install --print-uris -qq -d -y --no-install-recommends $firmware
        apt-get $o download --print-uris -qq $kpkg $sysroot; cat "$0"; } | sha256sum | cut -c1-16)
    [ "$(cat "$d/key" 2> /dev/null)" != "$key" ] || return 0
    echo "  the $a firmware ($firmware; kernel $kpkg)"
    rm -rf "$d"
    mkdir -p "$d/debs/partial" "$d/dev"
    # shellcheck disable=SC2086
    apt-get $o install -q -d -y --no-install-recommends -o Dir::Cache::archives="$d/debs" $firmware \
        > "$d/apt.log" 2>&1 || { cat "$d/apt.log"; die "the $a firmware's packages"; }
    # shellcheck disable=SC2086
    (cd "$d/dev" && apt-get $o download -q $kpkg $sysroot > "$d/apt-dev.log" 2>&1) ||
        { cat "$d/apt-dev.log"; die "the $a kernel and sysroot packages"; }
    mkdir -p "$d/root" "$d/sysroot" "$d/kernel"
    for f in "$d"/debs/*.deb; do dpkg -x "$f" "$d/root"; done
    for f in "$d"/dev/*.deb; do
        case $(basename "$f") in
            linux-image-*) dpkg -x "$f" "$d/kernel" ;;
            *) dpkg -x "$f" "$d/sysroot" ;;
        esac
    done
    cp "$d"/kernel/boot/vmlinuz-* "$d/vmlinuz"
    # The -dev packages' links point at the device's root (libdl.so ->
    # /lib/...): into the sysroot instead, or the linker takes libdl.a.
    find "$d/sysroot" -lname '/*' | while read -r l; do ln -sf "$d/sysroot$(readlink "$l")" "$l"; done
    (cd "$d/root" && rm -rf usr/share/doc usr/share/man usr/share/locale usr/share/info &&
        mkdir -p proc sys dev tmp run etc && : > etc/ld.so.cache &&
        find . | LC_ALL=C sort | cpio -o -H newc --quiet | gzip -1 > "$d/root.cpio.gz")
    rm -rf "${d:?}/root" "${d:?}/kernel" "${d:?}/debs" "${d:?}/dev"
    echo "$key" > "$d/key"
}
step "stand-in firmwares"
for a in arm64 armhf; do
    firmware $a
    mkdir -p "$work/$a"
    cp "$cache/$a/vmlinuz" "$cache/$a/root.cpio.gz" "$work/$a/"
    cp -r "$cache/$a/sysroot" "$work/$a/sysroot"
done
flock -u 9

step "the hook that watches the game's presents"
for a in arm64 armhf; do
    case $a in
        arm64) t=aarch64-linux-gnu ;;
        armhf) t=arm-linux-gnueabihf ;;
    esac
    # Debian 11's C library first: the cross compiler's own is Debian 12's.
    r=$work/$a/sysroot
    "$t-gcc" --sysroot="$r" -isystem "$r/usr/include" -isystem "$r/usr/include/$t" -B "$r/usr/lib/$t" \
        -L "$r/usr/lib/$t" -L "$r/lib/$t" -O2 -Wall -Wextra -shared -fPIC \
        -o "$work/$a/present_hook.so" "$here/present_hook.c" -ldl
    v=$("$t-objdump" -T "$work/$a/present_hook.so" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -n 1)
    case $v in GLIBC_2.[0-9] | GLIBC_2.[12][0-9] | GLIBC_2.30) ;; *) die "the $a hook needs $v" ;; esac
done
gcc -O2 -Wall -Wextra -shared -fPIC -o "$work/present_hook.so" "$here/present_hook.c" -ldl

# The screenshots: the title after its logo has come down, and a game
# started with Return (held for 6 ticks) well under way.
shots="240 900"
keys="250:13:down 256:13:up"

# boot ARCH: one guest that runs every case; its console in $out/ARCH.console.
boot() {
    a=$1 g=$work/$a/guest
    case $a in
        arm64) dev=aarch64 qemu="qemu-system-aarch64 -cpu cortex-a53" ;;
        armhf) dev=armhf qemu="qemu-system-arm -cpu cortex-a15" ;;
    esac
    mkdir -p "$g/test" "$g/roms/ports/PortMaster"
    echo "$dev" > "$g/test/arch"
    echo "$shots" > "$g/test/shots"
    echo "$keys" > "$g/test/keys"
    cp "$zip" "$g/test/brushwag.zip"
    cp "$here/guest_run.sh" "$work/$a/present_hook.so" "$g/test/"
    sed "s/@ARCH@/$dev/" "$here/control.txt" > "$g/roms/ports/PortMaster/control.txt"
    cp "$here/mod_StandIn.txt" "$g/roms/ports/PortMaster/"
    cp "$here/gptokeyb" "$g/roms/ports/PortMaster/"
    chmod 755 "$g/roms/ports/PortMaster/gptokeyb"
    cat > "$g/init" << 'EOF2'
#!/bin/busybox sh
/bin/busybox mkdir -p /proc /sys /dev /tmp /run
/bin/busybox mount -t proc proc /proc
/bin/busybox mount -t sysfs sys /sys
/bin/busybox mount -t devtmpfs devtmpfs /dev
/bin/busybox --install -s /bin
ln -s /proc/self/fd /dev/fd && ln -s fd/0 /dev/stdin && ln -s fd/1 /dev/stdout && ln -s fd/2 /dev/stderr
/sbin/ldconfig
export PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME=/root TERM=dumb
echo "@@BOOTED $(cut -d' ' -f1 /proc/uptime)"
bash /test/guest_run.sh
echo "@@DONE"
poweroff -f
EOF2
    chmod 755 "$g/init"
    (cd "$g" && find . | LC_ALL=C sort | cpio -o -H newc --quiet | gzip -1 > ../extra.cpio.gz)
    cat "$work/$a/root.cpio.gz" "$work/$a/extra.cpio.gz" > "$work/$a/initrd.gz"
    # shellcheck disable=SC2086
    timeout 300 $qemu -M virt -smp 2 -m 1024 -nographic -monitor none -no-reboot -nic none \
        -kernel "$work/$a/vmlinuz" -initrd "$work/$a/initrd.gz" \
        -append "console=ttyAMA0 rdinit=/init quiet" < /dev/null 2>&1 | tr -d '\r' > "$out/$a.console"
}
step "the port played in both stand-ins (one boot each, at once)"
boot arm64 & p64=$!
boot armhf & p32=$!
wait $p64 || true
wait $p32 || true

# What each guest said: every check, the figures, the screenshot.
step "results"
bad=0
for a in arm64 armhf; do
    c=$out/$a.console
    grep -q '^@@DONE' "$c" || { echo "  $a: the guest did not finish; its console:"; tail -n 40 "$c"; bad=1; }
    grep '^/test/\|^@@CHECK .* FAIL' "$c" | sed "s/^/  $a: /"
    grep '^/test/' "$c" > /dev/null && bad=1
    if grep -q '^@@CHECK .* FAIL' "$c"; then
        bad=1
        grep '^@@LOG' "$c" | sed "s/^@@LOG /  $a log: /"
    fi
    echo "  $a: $(grep -c '^@@CHECK .* ok' "$c") checks passed, $(grep -c '^@@CHECK .* FAIL' "$c") failed;" \
        "$(sed -n 's/^@@FIGURE //p' "$c" | tr '\n' ' ')"
    for k in $shots; do
        awk -v f="@@FILE shot-$k.bmp" '$0 == f { on = 1; next } /^@@END$/ { on = 0 } on' "$c" |
            /usr/bin/python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(sys.stdin.read()))' |
            gunzip > "$out/$a-shot-$k.bmp" 2> /dev/null || rm -f "$out/$a-shot-$k.bmp"
    done
done

step "the screenshots against the native build's (classic SDL 1.2)"
if [ ! -x "$native/brushwag" ]; then
    if ! { [ -f "$native/CMakeCache.txt" ] || cmake -S "$src" -B "$native" -DCMAKE_BUILD_TYPE=Release; } \
        > "$work/native.log" 2>&1 || ! cmake --build "$native" -j "${JOBS:-4}" --target brushwag >> "$work/native.log" 2>&1; then
        cat "$work/native.log"
        die "the native build"
    fi
fi
# The native game plays the zip's own data, with the same hook and keys.
mkdir -p "$work/native"
unzip -q "$zip" -d "$work/native"
last=${shots##* }
(cd "$work/native/brushwag" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LD_PRELOAD="$work/present_hook.so" \
    PORTEST_SHOTS="$shots" PORTEST_SHOT_DIR="$out" PORTEST_KEYS="$keys" "$native/brushwag" > "$work/native/log" 2>&1 &
    pid=$!
    n=0
    until grep -q "present_hook: present $last saved" "$work/native/log" || [ $n -gt 300 ]; do sleep 0.1; n=$((n + 1)); done
    kill -TERM $pid
    wait $pid) || true
for k in $shots; do
    mv "$out/shot-$k.bmp" "$out/native-shot-$k.bmp" 2> /dev/null ||
        { cat "$work/native/log"; die "the native build saved no screenshot of present $k"; }
    for a in arm64 armhf; do
        if [ ! -s "$out/$a-shot-$k.bmp" ]; then
            echo "  $a: no screenshot of present $k came back"
            bad=1
            continue
        fi
        d=$(/usr/bin/compare -metric AE -alpha off "$out/native-shot-$k.bmp" "$out/$a-shot-$k.bmp" null: 2>&1) || true
        echo "  $a: present $k (one tick each) differs from the native one in $d pixels of 76800"
        [ "$d" = 0 ] || bad=1
    done
done

[ "$bad" = 0 ] || die "the port in the stand-in firmware (above; consoles in $out)"
step "done"
