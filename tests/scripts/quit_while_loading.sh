#!/bin/sh
# The real program, headless, in a working folder where one data file is a
# FIFO, a device or a PNG that used to hang the picture decoder: the fault's
# log line must be written before any signal comes (the load failed at once;
# a signal can also break a blocked open, which proves nothing), and the
# program must then end within a second of SIGTERM or SIGINT, status 0.
# Files that only used to be slow (a title picture full of compressed text,
# a sound list naming one big effect thousands of times) have no line: the
# signal comes while the old program was still loading them. The Ogg cases
# are made by MAKER (bench/load_bench): twelve chained streams of codebook
# bombs as the title music, which took seconds to load from about 1.5 s
# after the start, and must now be refused by 3 s; and the largest
# codebooks the gate lets through as every track.
#
#   quit_while_loading.sh PROGRAM DATA_DIR WORK_ROOT CASE SIGNAL [MAKER]
set -eu
PROG=$1; DATA=$2; ROOT=$3; CASE=$4; SIG=$5; MAKER=${6:-}
wait=1.5
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3
W=$ROOT/$CASE-$SIG
rm -rf "$W"; mkdir -p "$W"; cp -r "$DATA"/. "$W"/
cd "$W"
case $CASE in
    fifo_list) rm -f snd.lst; mkfifo snd.lst; line="fopen failed: Cannot open snd.lst" ;;
    zero_list) rm -f snd.lst; ln -s /dev/zero snd.lst; line="fopen failed: Cannot open snd.lst" ;;
    fifo_title) rm -f gfx/title_320.png; mkfifo gfx/title_320.png; line="IMG_Load failed: Cannot open gfx/title_320.png" ;;
    text_eof_title)
        # Signature, IHDR, a tEXt chunk, end of file: the decoder looped on it.
        "$PY" -c '
import struct, sys, zlib
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0)) + chunk(b"tEXt", b"Comment\0hi")
open("gfx/title_320.png", "wb").write(png[:48])'
        line="IMG_Load failed: Cannot open gfx/title_320.png" ;;
    fifo_log) mkfifo debug.log; rm -f gfx/title_320.png; line="Debugger failed: Cannot open debug.log" ;;
    ztxt_title)
        # 990 zTXt chunks of 8 KB, each inflating to 8 MB: 20 s a load before.
        "$PY" -c '
import struct, zlib
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
png = open("gfx/title_320.png", "rb").read()
bomb = chunk(b"zTXt", b"Comment\0\0" + zlib.compress(bytes(8 << 20), 9))
open("gfx/title_320.png", "wb").write(png[:33] + bomb * 990 + png[33:])'
        line="" ;;
    long_list)
        # 9,300 lines naming one 4 MB 8 kHz effect: minutes of start-up before.
        "$PY" -c '
import struct
frames = (4 << 20) - 64
fmt = struct.pack("<HHIIHH", 1, 1, 8000, 8000, 1, 8)
body = b"WAVEfmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", frames) + bytes([128]) * frames
open("a", "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
open("snd.lst", "w").write("S001 a\n" * 9300)'
        line="" ;;
    ogg_bomb)
        "$MAKER" make-ogg music/bgm02.mod bomb 12 > /dev/null
        line="Mix_LoadMUS failed: Cannot open music/bgm02.mod"; wait=3 ;;
    ogg_worst)
        "$MAKER" make-ogg music/bgm01.mod worst > /dev/null
        cp music/bgm01.mod music/bgm02.mod; cp music/bgm01.mod music/bgm03.mod
        line="" ;;
    *) echo "unknown case $CASE" >&2; exit 2 ;;
esac
# A program started with & from a script has SIGINT ignored; give it back.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BRUSHWAG_DEBUG=1 env --default-signal=INT "$PROG" > out.txt 2>&1 &
pid=$!
sleep "$wait"
kill -0 "$pid" 2>/dev/null || { echo "FAIL $CASE: ended before the signal"; cat out.txt; exit 1; }
if [ "$CASE" = fifo_log ]; then said=out.txt; else said=debug.log; fi
if [ -n "$line" ] && ! grep -qxF "$line" "$said" 2>/dev/null; then
    kill -9 "$pid"; wait "$pid" || true
    echo "FAIL $CASE: no '$line' in $said $wait s after the start: stuck in a load"; exit 1
fi
kill -s "$SIG" "$pid"
i=0
while kill -0 "$pid" 2>/dev/null && [ $i -lt 10 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"; wait "$pid" || true
    echo "FAIL $CASE: still running 1 s after SIG$SIG"; exit 1
fi
rc=0; wait "$pid" || rc=$?
[ "$rc" -eq 0 ] || { echo "FAIL $CASE: exit status $rc"; exit 1; }
echo "ok $CASE $SIG"
