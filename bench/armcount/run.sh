#!/bin/sh
# Runs every case of DIR/cases under callgrind, in DIR (default /bench).
# The same script serves the ARM guest and the x86-64 host, so both sides see
# the same environment: only PATH, HOME and the SDL dummy drivers, plus the
# assignments in DIR/env if that file exists (e.g. "GAME_DATA=/bench/data").
# With QEMU_ROOT (an unpacked armhf root) and QEMU_PLUGIN (insncount.so) set,
# it runs ARM programs on the host with qemu-arm and that plugin instead.
#   case line:  LABEL PROGRAM ARGS...    run under valgrind --tool=callgrind
#               !LABEL PROGRAM ARGS...   run without counting (plain qemu-arm in
#                                        QEMU mode), output only
# Prints:      @@IR LABEL IR SECONDS     (SECONDS: that run, by /proc/uptime)
#              @@OUT LABEL LINE          (the program's own stdout/stderr)
#              @@FAIL LABEL rc=N and @@LOG lines if a run failed
# The count files of each run (callgrind's, with its dumps, or the plugin's
# with its marks) are kept in DIR/out/LABEL/. In the ARM guest, where only
# the console comes out, a file DIR/print-counts makes it print callgrind's
# file too, as @@CG LABEL LINE; DIR/vgopts replaces the valgrind options.
B=${1:-/bench}
cd "$B" || exit 1
tmp=$(mktemp -d)
extra=$(cat "$B/env" 2>/dev/null || true)
if [ -f "$B/vgopts" ]; then VGOPTS=$(cat "$B/vgopts"); fi
up() { cut -d' ' -f1 /proc/uptime; }
grep -v '^[[:space:]]*\(#\|$\)' cases | while read -r label prog args; do
    case $prog in /*) p=$prog ;; *) p=./$prog ;; esac
    if [ -n "${QEMU_PLUGIN:-}" ]; then
        qemu="qemu-arm -cpu ${QEMU_CPU:-cortex-a15} -L $QEMU_ROOT"
        vg="$qemu -plugin $QEMU_PLUGIN,out=$tmp/cg.out"
    else
        qemu=''
        vg="valgrind ${VGOPTS:---tool=callgrind} --callgrind-out-file=$tmp/cg.out"
    fi
    case $label in '!'*) vg=$qemu label=${label#!} ;; esac
    t0=$(up)
    # shellcheck disable=SC2086
    env -i PATH=/usr/bin:/bin HOME=/tmp SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        $extra $vg "$p" $args > "$tmp/log" 2>&1 < /dev/null
    rc=$?
    t1=$(up)
    secs=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }')
    grep -v '^==[0-9]*==' "$tmp/log" | sed "s/^/@@OUT $label /"
    if [ "$rc" != 0 ]; then
        echo "@@FAIL $label rc=$rc"
        sed 's/^/@@LOG /' "$tmp/log"
    elif [ -f "$tmp/cg.out" ]; then
        ir=$(awk '/^(summary|totals|insns):/ { print $2; exit }' "$tmp/cg.out")
        echo "@@IR $label $ir $secs"
        if [ -f "$B/print-counts" ]; then sed "s/^/@@CG $label /" "$tmp/cg.out"; fi
    else
        echo "@@RUN $label $secs"
    fi
    rm -rf "$B/out/$label"
    mkdir -p "$B/out/$label"
    for f in "$tmp"/cg.out*; do [ -e "$f" ] && mv "$f" "$B/out/$label/"; done
done
rm -rf "$tmp"
