#!/bin/sh
# Callgrind itself on ARM, for the busy frame's cost per function there: the
# armhf frame benchmark runs under Debian's armhf valgrind inside a
# qemu-system-arm guest (Debian's armmp-lpae kernel, an initramfs holding
# the armhf libraries, valgrind and busybox; no disk image, no network).
# The guest is deterministic (-icount), so its counts repeat exactly; they
# also cross-check the qemu-arm plugin's totals of bench/arm_count.sh.
#
#   sh bench/arm_callgrind.sh [OUT]     as root; run bench/arm_count.sh first
#     OUT  the folder of bench/arm_count.sh (default build-armcount), which
#          holds the armhf build; the guest is made in OUT/guest
#
# Writes OUT/arm_busy_frame.txt ("Ir function (object)" per frame, the
# difference of 5 and 25 frames) and prints the busy frame's total.
set -eu
cd "$(dirname "$0")/.."
SRC=$PWD
OUT=${1:-$SRC/build-armcount}
OUT=$(cd "$OUT" && pwd)
BIN=$OUT/build/bench/frame_bench
[ -x "$BIN" ] || { echo "arm_callgrind: $BIN missing: run bench/arm_count.sh first" >&2; exit 1; }
t0=$(date +%s)

sh "$SRC/tools/install-deps.sh" --extra=qemu-system-arm,cpio,gzip,valgrind >&2

# The guest: the same armhf closure as the counting root plus valgrind,
# its debug libc and busybox, and a kernel, all only downloaded and
# unpacked. Built once; about 40 MB packed.
W=$OUT/guest
if [ ! -f "$W/rig/base.cpio.gz" ] || [ ! -f "$W/rig/vmlinuz" ]; then
    echo "== arm_callgrind: guest" >&2
    rm -rf "$W"
    mkdir -p "$W/kdebs" "$W/rig"
    G=$W/root
    sh "$SRC/tools/install-deps.sh" --root="armhf:$G:busybox-static,valgrind,libc6-dbg" >&2
    KPKG=$(apt-cache depends linux-image-armmp-lpae:armhf | awk '/Depends: linux-image-/ { print $2; exit }')
    sh "$SRC/tools/install-deps.sh" --download="${KPKG%:armhf}:armhf:$W/kdebs" >&2
    rm -f "$G/.install-deps"
    mkdir -p "$W/kernel"
    dpkg -x "$W"/kdebs/linux-image-*.deb "$W/kernel"
    cp "$W"/kernel/boot/vmlinuz-* "$W/rig/vmlinuz"
    rm -rf "$W/kernel"
    (cd "$G" && rm -rf usr/share/doc usr/share/man usr/share/locale usr/share/info \
        usr/share/sounds usr/share/X11 usr/include && find . -name '*.a' -delete)
    : > "$G/etc/ld.so.cache"
    ln -sf busybox "$G/bin/sh" # valgrind's Debian wrapper is a /bin/sh script
    mkdir -p "$G/proc" "$G/sys" "$G/dev" "$G/tmp" "$G/bench"
    cp "$SRC/bench/armcount/init" "$G/init"
    chmod 755 "$G/init"
    (cd "$G" && find . | LC_ALL=C sort | cpio -o -H newc --quiet | gzip -1 > "$W/rig/base.cpio.gz")
    rm -rf "$G"
fi
cp "$SRC/bench/armcount/run.sh" "$W/rig/run.sh"

echo "== arm_callgrind: busy frame under callgrind in the guest" >&2
S=$W/stage
rm -rf "$S"
mkdir -p "$S"
: > "$S/print-counts"
cat > "$S/cases" <<'EOF'
frame@5 frame_bench 5 busy
frame@25 frame_bench 25 busy
EOF
ARMCOUNT_ENV="TMPDIR=/tmp" ARMCOUNT_LOG=$W/console.log \
    sh "$SRC/bench/armcount/armcount.sh" "$W/rig" "$S/cases" "$BIN" "$S/print-counts" > "$W/result.txt"
tr -d '\r' < "$W/console.log" > "$W/console.txt"
for n in 5 25; do
    sed -n "s/^@@CG frame@$n //p" "$W/console.txt" > "$W/cg.$n"
done
sh "$SRC/bench/cg_perframe.sh" "$W/cg.5" "$W/cg.25" 20 > "$OUT/arm_busy_frame.txt"
awk '$1 == "IR" && $2 == "frame@5" { a = $3 } $1 == "IR" && $2 == "frame@25" { b = $3 }
     END { printf "ARM busy frame under callgrind in the guest: %.0f Ir per frame\n", (b - a) / 20 }' "$W/result.txt"
echo "arm_callgrind: $(($(date +%s) - t0)) s"
