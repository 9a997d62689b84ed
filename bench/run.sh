#!/bin/sh
# The one measuring tool of bench/: every figure of bench/README.md, each
# measured once, on x86-64 (callgrind), 32-bit ARM (armhf) and 64-bit ARM
# (arm64). The ARM programs are cross-built and run under Debian's dynamic
# qemu-arm and qemu-aarch64 with our counting plugin (bench/insncount.c);
# where a busy frame goes on ARM comes from callgrind itself in a
# qemu-system-arm guest. Per-unit figures are the difference of two runs of
# different lengths, which removes start-up and shut-down.
#
#   sh bench/run.sh [BUILD]               everything; rewrites bench/README.md
#                                         below its marker, and its pictures
#   ARM_BUDGET=1 sh bench/run.sh [BUILD]  the handheld budgets alone, on both ARM
#                                         machines: exit 2 when a busy frame is over
#                                         1.0 M, a tick in play with audio over 1.5 M
#                                         or the character-change tick over 3.3 M
#   sh bench/run.sh soak [BUILD]          the soak alone; fails as the soak does
#   sh bench/run.sh xvfb PROGRAM...       start-up, CPU and memory of game programs
#                                         side by side under one Xvfb
# BUILD: the project's Release build (default build). The ARM programs and
# their roots are ci/arm.sh's (build-arm/, build-arm64/); build-bench/
# (BENCH_RIG) keeps the ARM guest and the music as OGG between runs; every
# run is made in a private folder (BENCH_KEEP=DIR keeps them in DIR). JOBS (4)
# runs at once. SOAK_TICKS (1000000), SOAK_SEEDS ("1 2 3"), SOAK_LOG=FILE
# reuses an earlier soak's output; XVFB_RUNS (3), XVFB_SECONDS (10),
# XVFB_BESIDE="PROGRAM..." measures older builds beside this one.
set -eu
SRC=$(cd "$(dirname "$0")/.." && pwd)
D=$SRC/data
now() { date +%s; }
say() { echo "== run.sh: $* [$(($(now) - T0)) s]" >&2; }

# One counted run, in a folder of its own: MACHINE LABEL N PROGRAM ARGS...
# A label starting with "-" runs uncounted. Writes OUT/MACHINE/LABEL@N/:
# log (the program's output), cg.out* (the counts) and rc.
if [ "${1:-}" = --one ]; then
    m=$2 label=$3 n=$4 prog=$5
    shift 5
    d=$OUT/$m/$label@$n
    mkdir -p "$d/tmp"
    [ "$prog" = tick_bench ] && cp -r "$D"/. "$d"/
    case $m in
    x86) bin=$X86/bench/$prog count="valgrind --tool=callgrind --callgrind-out-file=$d/cg.out"
         case $prog in tick_bench | rules_frame_bench) count="$count --collect-atstart=no" ;; esac
         plain="" ;;
    armhf) bin=$SRC/build-arm/build/bench/$prog plain="qemu-arm -cpu cortex-a15 -L $SRC/build-arm/sysroot" ;;
    arm64) bin=$SRC/build-arm64/build/bench/$prog plain="qemu-aarch64 -cpu cortex-a53 -L $SRC/build-arm64/sysroot" ;;
    esac
    [ "$m" = x86 ] || count="$plain -plugin $OUT/insncount.so,out=$d/cg.out"
    case $label in -*) count=$plain ;; esac
    audio="SDL_AUDIODRIVER=dummy"
    [ "$prog" = music_cost ] && audio="SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILE=/dev/null"
    rc=0
    # shellcheck disable=SC2086
    (cd "$d" && env -i PATH=/usr/bin:/bin HOME="$d/tmp" TMPDIR="$d/tmp" SDL_VIDEODRIVER=dummy $audio \
        $count "$bin" "$@" > log 2>&1 < /dev/null) || rc=$?
    echo $rc > "$d/rc"
    [ "$prog" = tick_bench ] && find "$d" -mindepth 1 -maxdepth 1 ! -name 'cg.out*' ! -name log ! -name rc -exec rm -rf {} +
    exit 0
fi

# The whole program under an X server of its own (see "xvfb" above).
if [ "${1:-}" = --in-xvfb ]; then
    shift
    # shellcheck disable=SC2046
    set -- $(for p; do echo "$(cd "$(dirname "$p")" && pwd)/$(basename "$p")"; done)
    for p; do [ -x "$p" ] || { echo "run.sh: $p is not a program" >&2; exit 2; }; done
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    for f in gfx music sound snd.lst; do cp -r "$D/$f" "$work/"; done
    cd "$work"
    for p in "$@"; do
        for _ in 1 2 3 4 5 6 7 8 9 10; do  # exec to the first shot of the screen that is not all black
            t0=$(date +%s%N)
            SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 "$p" & pid=$!
            k=0
            until import -window root -depth 8 gray:- 2>/dev/null | od -An -tu1 -v | grep -q '[1-9]' ||
                ! kill -0 $pid 2>/dev/null || [ $((k += 1)) -gt 2000 ]; do sleep 0.005; done
            echo "startup $p $(( ($(date +%s%N) - t0) / 1000000 ))"
            kill $pid 2> /dev/null || true
            wait $pid 2> /dev/null || true
        done
    done
    hz=$(getconf CLK_TCK)
    sample() {  # PHASE RUN: CPU, wake-ups, threads, Private_Dirty and VmRSS of every program
        for pid in $pids; do
            eval "p=\$prog_$pid"
            echo "$1 $2 $p $(date +%s%N) $(awk '{ print $14 + $15 }' /proc/"$pid"/stat)" \
                "$(cat /proc/"$pid"/task/*/status | awk '/^voluntary_ctxt/ { n += $2 } END { print n }')" \
                "$(find /proc/"$pid"/task -mindepth 1 -maxdepth 1 | wc -l) $(awk '/^Private_Dirty/ { print $2 }' /proc/"$pid"/smaps_rollup)" \
                "$(awk '/^VmRSS/ { print $2 }' /proc/"$pid"/status) $hz"
        done
    }
    r=1
    while [ $r -le "${XVFB_RUNS:-3}" ]; do
        pids=""
        order=$*
        [ $((r % 2)) = 0 ] && order=$(printf '%s\n' "$@" | tac)  # who starts first alternates
        for p in $order; do
            SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 "$p" > /dev/null 2>&1 & pids="$pids $!"
            eval "prog_$!=\$p"
            sleep 0.3
        done
        sleep 3  # past the title's falling logo
        sample title0 $r; sleep "${XVFB_SECONDS:-10}"; sample title1 $r
        for pid in $pids; do
            xdotool key --window "$(xdotool search --sync --pid "$pid" | head -1)" --delay 150 Return Return 2> /dev/null
        done
        sleep 4  # the ready sequence; then cursor moves keep the game from idling
        ( while :; do for pid in $pids; do
              xdotool key --window "$(xdotool search --pid "$pid" | head -1)" --delay 60 Left Up Right Down 2> /dev/null || true
          done; sleep 0.7; done ) & keys=$!
        sample play0 $r; sleep "${XVFB_SECONDS:-10}"; sample play1 $r
        kill $keys
        for pid in $pids; do kill "$pid"; wait "$pid" 2>/dev/null || true; done
        r=$((r + 1))
    done
    exit 0
fi

T0=$(now)
mode=report
case ${1:-} in soak | xvfb) mode=$1; shift ;; esac
[ "${ARM_BUDGET:-0}" = 1 ] && mode=budget
X86=${1:-build}
case $X86 in /*) ;; *) X86=$SRC/$X86 ;; esac
RIG=${BENCH_RIG:-$SRC/build-bench}
mkdir -p "$RIG"
RIG=$(cd "$RIG" && pwd)
JOBS=${JOBS:-4}
if [ -n "${BENCH_KEEP:-}" ]; then
    OUT=$BENCH_KEEP
    rm -rf "$OUT" && mkdir -p "$OUT"
else
    OUT=$(mktemp -d)
    trap 'rm -rf "$OUT"' EXIT
fi
export SRC D X86 RIG OUT
INSTALL=$SRC/tools/install-deps.sh
ARCHS="armhf arm64"
armbuild() {  # ARCH: ci/arm.sh's build of it (its root is the sysroot beside it)
    case $1 in armhf) echo "$SRC/build-arm/build" ;; arm64) echo "$SRC/build-arm64/build" ;; esac
}
if [ "$mode" = xvfb ]; then
    sh "$INSTALL" --test >&2
    sh "$SRC/tests/scripts/with_xvfb.sh" 640x480x24 sh "$0" --in-xvfb "$@" > "$OUT/xvfb.txt"
    /usr/bin/python3 "$SRC/bench/report.py" xvfb "$OUT"
    exit
fi

soak() {  # every seed at once, each in a copy of the data; the soak's lines
    for s in ${SOAK_SEEDS:-1 2 3}; do
        w=$OUT/soak/$s
        mkdir -p "$w" && cp -r "$D"/. "$w"/
        (cd "$w" && rc=0 && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$X86/bench/soak" "$s" \
            "${SOAK_TICKS:-1000000}" > soak.txt 2>&1 || rc=$?; echo "$rc" > status) &
    done
    wait
    for s in ${SOAK_SEEDS:-1 2 3}; do cat "$OUT/soak/$s/soak.txt"; done
    ! grep -vx 0 "$OUT"/soak/*/status > /dev/null
}

say "packages and builds"
if [ "$mode" = budget ]; then extra=valgrind; else extra=valgrind,python3-matplotlib,sox,qemu-system-arm,cpio; fi
sh "$SRC/tools/install-deps.sh" --test --extra=$extra >&2
benches="frame_bench tick_bench music_cost"
[ "$mode" = report ] && benches="$benches disp_bench zoomrot_bench rules_frame_bench brushwag brushwag_early"
if [ "$mode" != budget ]; then
    [ -f "$X86/CMakeCache.txt" ] || cmake -S "$SRC" -B "$X86" -DCMAKE_BUILD_TYPE=Release > /dev/null
    # shellcheck disable=SC2086
    cmake --build "$X86" -j "$JOBS" --target $benches soak > "$OUT/x86-build.log" 2>&1 ||
        { cat "$OUT/x86-build.log" >&2; exit 1; }
fi
if [ "$mode" = soak ]; then
    soak
    exit
fi
gcc -O2 -Wall -fPIC -shared -o "$OUT/insncount.so" "$SRC/bench/insncount.c"
# The ARM programs are ci/arm.sh's own builds and roots: made there when
# missing (built only), and brought up to date with the benchmarks here.
for a in $ARCHS; do
    b=$(armbuild "$a")
    # Configured again, as valgrind's headers may have come since.
    { [ -f "$b/CMakeCache.txt" ] || ARM_TESTS=0 JOBS=$JOBS sh "$SRC/ci/arm.sh" "$a"
        cmake "$b"
        # shellcheck disable=SC2086
        cmake --build "$b" -j "$JOBS" --target $benches
    } > "$RIG/$a.log" 2>&1 || { cat "$RIG/$a.log" >&2; exit 1; }
done

# Where a busy frame goes on ARM: callgrind in a qemu-system-arm guest,
# booted from an initramfs of the armhf libraries, valgrind and busybox.
# -icount ties the guest's clock to its instructions, so counts repeat.
guest() {
    G=$RIG/guest
    if [ ! -f "$G/base.cpio.gz" ]; then
        sh "$INSTALL" --root="armhf:$G/root:valgrind,libc6-dbg,busybox-static" >&2
        k=$(apt-cache depends linux-image-armmp-lpae:armhf | awk '/Depends: linux-image-/ { print $2; exit }')
        sh "$INSTALL" --download="${k%:armhf}:armhf:$G" >&2
        dpkg --fsys-tarfile "$G"/linux-image-*.deb | tar -x -C "$G" --wildcards './boot/vmlinuz-*'
        mv "$G"/boot/vmlinuz-* "$G/vmlinuz"
        (cd "$G/root" && rm -rf .install-deps usr/share/doc usr/share/man usr/share/locale usr/share/info \
            usr/include && find . -name '*.a' -delete &&
            : > etc/ld.so.cache && ln -sf busybox bin/sh && mkdir -p proc sys dev tmp &&
            find . | LC_ALL=C sort | cpio -o -H newc --quiet | gzip -1 > "$G/base.cpio.gz")
        rm -rf "$G/root"
    fi
    s=$OUT/guest
    mkdir -p "$s/bench"
    cp "$(armbuild armhf)/bench/frame_bench" "$s/bench/"
    cat > "$s/init" <<'EOF'
#!/bin/busybox sh
/bin/busybox mkdir -p /proc /sys /dev /tmp
/bin/busybox mount -t proc proc /proc
/bin/busybox mount -t devtmpfs devtmpfs /dev
/bin/busybox --install -s /bin
export PATH=/usr/bin:/bin HOME=/tmp TMPDIR=/tmp SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd /tmp
for n in 5 25; do
    valgrind --tool=callgrind --callgrind-out-file=/tmp/cg.$n /bench/frame_bench $n busy > /tmp/log 2>&1 ||
        sed 's/^/@@LOG /' /tmp/log
    sed "s/^/@@CG $n /" /tmp/cg.$n
done
echo @@END
poweroff -f
EOF
    chmod 755 "$s/init"
    (cd "$s" && find init bench | cpio -o -H newc --quiet | gzip -1 > extra.cpio.gz)
    cat "$G/base.cpio.gz" "$s/extra.cpio.gz" > "$s/initrd.gz"
    timeout 900 qemu-system-arm -M virt -cpu cortex-a15 -smp 1 -m 1024 -nographic -monitor none -no-reboot \
        -nic none -icount shift=0,sleep=off -rtc base=2024-01-01T00:00:00,clock=vm -kernel "$G/vmlinuz" \
        -initrd "$s/initrd.gz" -append "console=ttyAMA0 rdinit=/init quiet norandmaps" < /dev/null |
        tr -d '\r' > "$s/console.txt"
    for n in 5 25; do sed -n "s/^@@CG $n //p" "$s/console.txt" > "$s/cg.$n"; done
    grep -q '^@@END' "$s/console.txt" && [ -s "$s/cg.25" ]
}

# The cases, "LABEL N PROGRAM ARGS" with N the length that per-unit figures
# are the difference of; heaviest first, so that the pool ends together.
cases() {
    fx="$D/sound/se01.wav $D/sound/se02.wav $D/sound/se03.wav $D/sound/se05.wav"
    if [ "$mode" = report ]; then
        if [ "$1" = x86 ]; then
            echo "rules-each 0 rules_frame_bench each 50000"
            echo "rules-mean 0 rules_frame_bench mean 200000"
        else
            echo "rules-each 0 rules_frame_bench each 200000"
        fi
        echo "rules-worst 0 rules_frame_bench worst"
    fi
    echo "tick 0 tick_bench 3000"
    for n in 5 25; do echo "frame $n frame_bench $n busy"; done
    for n in 5 20; do echo "bgm03.mod+fx4 $n music_cost $D/music/bgm03.mod $n $fx"; done
    [ "$mode" = report ] || return 0
    echo "-heap 0 tick_bench 3000 heap"
    for n in 5 20; do
        for t in 1 2 3; do
            echo "bgm0$t.mod $n music_cost $D/music/bgm0$t.mod $n"
            echo "bgm0$t.ogg $n music_cost $RIG/ogg/bgm0$t.ogg $n"
        done
        echo "idle $n music_cost - $n"
        echo "fx1 $n music_cost - $n $D/sound/se01.wav"
        echo "fx4 $n music_cost - $n $fx"
        echo "fx8 $n music_cost - $n $fx $D/sound/se06.wav $D/sound/se07.wav $D/sound/se08.wav $D/sound/se01.wav"
        echo "bgm03.ogg+fx4 $n music_cost $RIG/ogg/bgm03.ogg $n $fx"
    done
    for n in 5 25; do echo "off $n frame_bench $n off"; done
    for n in 40 140; do echo "disp $n disp_bench $n $D/gfx"; done
    for n in 10 60; do
        echo "zoomrot $n zoomrot_bench $n converted"
        echo "zoomrot-rgba $n zoomrot_bench $n rgba"
    done
}

machines=$ARCHS
if [ "$mode" = report ]; then
    machines="x86 $ARCHS"
    mkdir -p "$RIG/ogg"
    for t in 1 2 3; do  # the same music as OGG Vorbis: 60 s covers every tune once
        [ -s "$RIG/ogg/bgm0$t.ogg" ] && continue
        SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILE="$OUT/bgm.raw" \
            "$X86/bench/music_cost" "$D/music/bgm0$t.mod" 60 > /dev/null
        sox -t raw -r 22050 -e signed -b 16 -c 2 "$OUT/bgm.raw" -C 3 -t ogg "$RIG/ogg/bgm0$t.ogg.$$"
        mv "$RIG/ogg/bgm0$t.ogg.$$" "$RIG/ogg/bgm0$t.ogg"
    done
    say "soak and the ARM guest, beside the counts"
    if [ -n "${SOAK_LOG:-}" ]; then cp "$SOAK_LOG" "$OUT/soak.txt"; else (soak > "$OUT/soak.txt" || true) & fi
    (guest > "$OUT/guest.log" 2>&1 || echo "the guest did not finish: $OUT/guest/console.txt" >> "$OUT/guest.log") &
fi
say "counts ($mode)"
for m in $machines; do cases "$m" | sed "s/^/$m /"; done > "$OUT/jobs"
xargs -P "$JOBS" -L 1 sh "$0" --one < "$OUT/jobs"
wait
if grep -L '^0$' "$OUT"/*/*/rc | grep . > "$OUT/failed"; then
    while read -r f; do echo "run.sh: failed: ${f%/rc}:" >&2; tail -20 "${f%/rc}/log" >&2; done < "$OUT/failed"
    exit 1
fi
if [ "$mode" = budget ]; then
    /usr/bin/python3 "$SRC/bench/report.py" budget "$OUT" && rc=0 || rc=$?
    echo "run.sh: $(($(now) - T0)) s" >&2
    exit "$rc"
fi
say "whole program under Xvfb"
# shellcheck disable=SC2086
sh "$SRC/tests/scripts/with_xvfb.sh" 640x480x24 sh "$0" --in-xvfb "$X86/brushwag" ${XVFB_BESIDE:-} > "$OUT/xvfb.txt"
for a in $ARCHS; do
    for b in brushwag brushwag_early; do
        "$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$(armbuild "$a")/CMakeCache.txt")" -o "$OUT/stripped" "$(armbuild "$a")/$b"
        echo "$a $b $(stat -c %s "$(armbuild "$a")/$b") $(stat -c %s "$OUT/stripped")"
    done
done > "$OUT/sizes.txt"
(cd "$X86/bench" && ./frame_bench 1 busy) > "$OUT/resident.txt"
echo "$(($(now) - T0))" > "$OUT/seconds"
say "report"
/usr/bin/python3 "$SRC/bench/report.py" report "$OUT"
