#!/bin/sh
# One case of the broken data folder table: prepares a working folder with
# one fault in it, runs the whole program there headlessly (the harness plays
# title, config, a game through every character picture, game over, title,
# Escape; at least 3000 ticks) with BRUSHWAG_DEBUG=1, and checks that it quit
# normally and logged exactly the lines the fault calls for.
#
#   broken_data.sh HARNESS DATA_DIR WORK_ROOT CASE [EMULATOR...]
# The case "setup" (the suite's fixture, run once before the others) makes
# the good folder that every case starts from, afresh: DATA_DIR when it holds
# gfx/ and snd.lst; otherwise a small data folder of our own is generated
# (pictures big enough for every rectangle).
set -eu
HARNESS=$1; DATA=$2; ROOT=$3; CASE=$4
shift 4
W=$ROOT/$CASE
GOOD=$ROOT/_good
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3

PICS="title_320 control trial_parts_320 chara01_1 chara01_2 chara01_3 chara01_4 chara01_5 chara01_6"

make_good() {
    rm -rf "$ROOT"; mkdir -p "$GOOD.tmp"
    if [ -d "$DATA/gfx" ] && [ -f "$DATA/snd.lst" ]; then
        cp -r "$DATA"/. "$GOOD.tmp"/
    else
        "$PY" - "$GOOD.tmp" <<'PYEOF'
import os, struct, sys, wave, zlib, math
out = sys.argv[1]
os.makedirs(out + "/gfx", exist_ok=True)
os.makedirs(out + "/snd", exist_ok=True)
def png(path, w, h):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            # stripes of the three key colours and plain colours
            k = (x // 8 + y // 8) % 4
            rows += bytes(((32, 64, 128), (0, 0, 0), (102, 102, 102), (200, (x * 5) & 255, (y * 3) & 255))[k])
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) \
        + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)
for name in ("title_320", "control", "trial_parts_320"):
    png(out + "/gfx/%s.png" % name, 512, 512)
for i in range(1, 7):
    png(out + "/gfx/chara01_%d.png" % i, 256, 256)
def wav(path, secs, freq):
    with wave.open(path, "wb") as f:
        f.setnchannels(1); f.setsampwidth(2); f.setframerate(22050)
        f.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * freq * i / 22050)))
                               for i in range(int(22050 * secs))))
def mod(path, words):
    # A four-channel "M.K." module: one pattern, one looped square-wave sample.
    head = b"test".ljust(20, b"\0")
    head += b"\0" * 22 + struct.pack(">HBBHH", words, 0, 64, 0, words)
    head += (b"\0" * 22 + struct.pack(">HBBHH", 0, 0, 0, 0, 1)) * 30
    head += bytes([1, 127]) + b"\0" * 128 + b"M.K."
    pattern = bytearray(1024); pattern[0:3] = b"\x01\xac\x10"
    sample = bytes(((60 if (i // 16) % 2 else 196) for i in range(2 * words)))
    open(path, "wb").write(head + bytes(pattern) + sample)
lst = ["# our own test sounds"]
for n in (1, 2, 3):
    mod(out + "/snd/m%d.mod" % n, 500 * n); lst.append("M%03d snd/m%d.mod" % (n, n))
for n in (1, 2, 3, 5, 6, 7, 8):
    wav(out + "/snd/e%d.wav" % n, 0.05, 440 + 40 * n); lst.append("S%03d snd/e%d.wav" % (n, n))
open(out + "/snd.lst", "w").write("\n".join(lst) + "\n")
PYEOF
    fi
    mv "$GOOD.tmp" "$GOOD"
}

if [ "$CASE" = setup ]; then
    make_good
    exit 0
fi
if [ ! -d "$GOOD" ]; then
    echo "FAIL $CASE: no good folder in $ROOT (the setup case makes it)"; exit 1
fi
rm -rf "$W"; mkdir -p "$W"; cp -r "$GOOD"/. "$W"/
rm -f "$W/debug.log"
EXPECT=$W/expected.log
: > "$EXPECT"
STDOUT_EXPECT=""
expect() { printf '%s\n' "$1" >> "$EXPECT"; }
# Names of the effects and tracks of the list, in list order.
list_names() { grep "^$1[0-9][0-9][0-9]." "$W/snd.lst" | cut -c6- | tr -d '\r'; }
music_for() { grep "^M$(printf %03d "$1")." "$W/snd.lst" | tail -1 | cut -c6- | tr -d '\r'; }

# Each picture is loaded at these moments of the story: the title three
# times (start, after config, after the game), the config picture once, the
# parts sheet and the first character with the game, the others on level-ups.
pic_loads() {
    case $1 in
        title_320) echo 3 ;;
        *) echo 1 ;;
    esac
}
expect_pic() {
    n=$(pic_loads "$1")
    while [ "$n" -gt 0 ]; do expect "IMG_Load failed: Cannot open gfx/$1.png"; n=$((n - 1)); done
}
# The music requests of the story: track 2 (title) three times (start, after
# config, after the game), 3 (play) once, 1 (game over) once. A track that
# failed is not tried again, so each failing track logs once.
expect_music_fail() {
    t2=$(music_for 2); t3=$(music_for 3); t1=$(music_for 1)
    [ -n "$t2" ] && expect "Mix_LoadMUS failed: Cannot open $t2"
    [ -n "$t3" ] && expect "Mix_LoadMUS failed: Cannot open $t3"
    [ -n "$t1" ] && expect "Mix_LoadMUS failed: Cannot open $t1"
    true
}

# Damaged files that crashed or hung the libraries, each the smallest that
# shows its fault: craft KIND PATH [ARG].
craft() {
    "$PY" - "$@" <<'PYEOF'
import struct, sys, zlib
kind, path = sys.argv[1], sys.argv[2]
def chunk(t, d, n=None):
    return struct.pack(">I", len(d) if n is None else n) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
sig = b"\x89PNG\r\n\x1a\n"
def ihdr(w, h, ct=2): return chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, ct, 0, 0, 0))
def mod(tag, channels, jump=False, words=500):
    # A module of one looped square-wave sample; with `jump`, row 0 jumps to
    # position 255 of a two-position song and breaks on a later channel.
    samples = 31 if tag else 15
    head = b"test".ljust(20, b"\0") + b"\0" * 22 + struct.pack(">HBBHH", words, 0, 64, 0, words)
    head += (b"\0" * 22 + struct.pack(">HBBHH", 0, 0, 0, 0, 1)) * (samples - 1)
    head += bytes([2 if jump else 1, 127]) + b"\0" * 128 + tag
    pattern = bytearray(1024 * channels // 4); pattern[0:3] = b"\x01\xac\x10"
    if jump:
        pattern[2:4] = b"\x1b\xff"; pattern[6:8] = b"\x0d\x00"
    return head + bytes(pattern) + bytes(((60 if (i // 16) % 2 else 196) for i in range(2 * words)))
def adpcm(tag, blocks=40):
    # Mono blocks of 256 bytes whose nibbles swing up and down.
    ms = tag == 2
    spb = 500 if ms else 505
    fmt = struct.pack("<HHIIHH", tag, 1, 22050, 22050 * 256 // spb, 256, 4)
    if ms:
        coef = [(256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232)]
        fmt += struct.pack("<HHH", 32, spb, 7) + b"".join(struct.pack("<hh", a, b) for a, b in coef)
        head = struct.pack("<BhhH", 0, 400, 0, 0)
    else:
        fmt += struct.pack("<HH", 2, spb)
        head = struct.pack("<hBB", 0, 0, 0)
    block = head + bytes(((0x77 if (i // 4) % 2 else 0xff) for i in range(256 - len(head))))
    body = b"WAVEfmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", 256 * blocks) + block * blocks
    return b"RIFF" + struct.pack("<I", len(body)) + body
def wav(rate=22050, align=2, frames=64):
    body = b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, align, 16)
    body += b"data" + struct.pack("<I", 2 * frames) + bytes(2 * frames)
    return b"RIFF" + struct.pack("<I", len(body)) + body
out = {
    "png_text_eof": lambda: (sig + ihdr(8, 8) + chunk(b"tEXt", b"Comment\0hi"))[:48],
    "png_chunk_2gb": lambda: sig + ihdr(8, 8) + chunk(b"tEXt", b"Comment", 0x7fffff00) + chunk(b"IEND", b""),
    "png_idat_587mb": lambda: sig + ihdr(8, 8) + chunk(b"IDAT", zlib.compress(bytes(200)), 587 << 20) + chunk(b"IEND", b""),
    "png_bomb": lambda: sig + ihdr(16383, 16383, 6) + chunk(b"IDAT", zlib.compress(bytes(1 << 20))) + chunk(b"IEND", b""),
    "png_cut": lambda: (lambda d: d[:int(sys.argv[3]) % (len(d) - 1)])(open(path, "rb").read()),
    "wav_align0": lambda: wav(align=0),
    "wav_rate1": lambda: wav(rate=1),
    "flac55": lambda: (b"fLaC\x80\x00\x00\x22" + bytes(47))[:55],
    "riff_wave41": lambda: wav(frames=0)[:41],
    # 990 zTXt chunks of 8 KB, each inflating to 8 MB, into a real picture.
    "png_ztxt": lambda: (lambda d, b: d[:33] + b * 990 + d[33:])(
        open(path, "rb").read(), chunk(b"zTXt", b"Comment\0\0" + zlib.compress(bytes(8 << 20), 9))),
    # 4 MB at 11025 Hz: exactly twice as long at the mixer's rate, 16 MB
    # converted whichever converter does it.
    "big_effect": lambda: (lambda n: b"RIFF" + struct.pack("<I", 36 + n) + b"WAVEfmt "
        + struct.pack("<IHHIIHH", 16, 1, 1, 11025, 22050, 2, 16) + b"data" + struct.pack("<I", n)
        + bytes(n))((4 << 20) - 64),
    "jump_module": lambda: mod(b"M.K.", 4, jump=True),
    "mod_6chn": lambda: mod(b"6CHN", 6),
    "mod_15": lambda: mod(b"", 4),
    "wav_music": lambda: wav(frames=22050),
    "ima_effect": lambda: adpcm(0x11),
    "ms_effect": lambda: adpcm(2),
}[kind]()
open(path, "wb").write(out)
PYEOF
}
# Every picture of the list cut at its own offset.
cut_pictures() {
    at=100
    for p in $PICS; do craft png_cut "$W/gfx/$p.png" $at; expect_pic "$p"; at=$((at * 3 + 17)); done
}
each_sound() { # KIND S|M: every effect or track of the list replaced
    for n in $(list_names "$2"); do craft "$1" "$W/$n"; done
}
expect_effects_fail() {
    for n in $(list_names S); do expect "Mix_LoadWAV failed: Cannot open $n"; done
}
GAMES=1

case $CASE in
    good) ;;
    png_text_eof) craft png_text_eof "$W/gfx/chara01_2.png"; expect_pic chara01_2 ;;
    png_chunk_2gb) craft png_chunk_2gb "$W/gfx/trial_parts_320.png"; expect_pic trial_parts_320 ;;
    png_idat_587mb) craft png_idat_587mb "$W/gfx/control.png"; expect_pic control ;;
    png_bomb) craft png_bomb "$W/gfx/title_320.png"; expect_pic title_320 ;;
    png_cut) cut_pictures ;;
    wav_align0) each_sound wav_align0 S; expect_effects_fail ;;
    wav_rate1) each_sound wav_rate1 S; expect_effects_fail ;;
    flac_effects) each_sound flac55 S; expect_effects_fail ;;
    riff_music) each_sound riff_wave41 M; expect_music_fail ;;
    png_ztxt)
        # Loads (the bombs never reach the decoder), so nothing is logged.
        craft png_ztxt "$W/gfx/title_320.png"; craft png_ztxt "$W/gfx/chara01_2.png" ;;
    long_list)
        # One 4 MB effect named 9,300 times over all 64 slots (65,100
        # bytes of list): decoded once, 16 MB held, nothing logged.
        craft big_effect "$W/a"
        awk 'BEGIN { for (i = 0; i < 9300; i++) printf "S%03d a\n", i % 64 }' > "$W/snd.lst" ;;
    jump_music) each_sound jump_module M ;;
    other_forms)
        # Forms the libraries play, none of them logged: a six-channel and a
        # 15-sample module, a PCM WAV as music, IMA and MS ADPCM effects.
        craft mod_6chn "$W/$(list_names M | sed -n 1p)"
        craft mod_15 "$W/$(list_names M | sed -n 2p)"
        craft wav_music "$W/$(list_names M | sed -n 3p)"
        n=0
        for e in $(list_names S); do
            if [ $((n % 2)) -eq 0 ]; then craft ima_effect "$W/$e"; else craft ms_effect "$W/$e"; fi
            n=$((n + 1))
        done ;;
    empty_music)
        # Over many games: each failing track logs once, and no descriptor
        # stays open per request (the harness checks its count).
        for n in $(list_names M); do : > "$W/$n"; done
        expect_music_fail; GAMES=6 ;;
    fifo_list) rm -f "$W/snd.lst"; mkfifo "$W/snd.lst"; expect "fopen failed: Cannot open snd.lst" ;;
    zero_list) rm -f "$W/snd.lst"; ln -s /dev/zero "$W/snd.lst"; expect "fopen failed: Cannot open snd.lst" ;;
    fifo_picture) rm -f "$W/gfx/chara01_3.png"; mkfifo "$W/gfx/chara01_3.png"; expect_pic chara01_3 ;;
    zero_picture) rm -f "$W/gfx/control.png"; ln -s /dev/zero "$W/gfx/control.png"; expect_pic control ;;
    fifo_sound)
        n=$(list_names S | head -1); rm -f "$W/$n"; mkfifo "$W/$n"
        expect "Mix_LoadWAV failed: Cannot open $n" ;;
    fifo_log)
        mkfifo "$W/debug.log"; rm -f "$W/gfx/chara01_2.png"
        STDOUT_EXPECT="Debugger failed: Cannot open debug.log" ;;
    symlink_log)
        # The log must not be appended through a link to a file of the player's.
        printf 'mine\n' > "$W/player.txt"; ln -s player.txt "$W/debug.log"; rm -f "$W/gfx/chara01_2.png"
        STDOUT_EXPECT="Debugger failed: Cannot open debug.log" ;;
    no_gfx)
        rm -rf "$W/gfx"
        for p in $PICS; do expect_pic "$p"; done ;;
    missing_sounds)
        for n in $(list_names S) $(list_names M); do rm -f "$W/$n"; done
        for n in $(list_names S); do expect "Mix_LoadWAV failed: Cannot open $n"; done
        expect_music_fail ;;
    missing_*)
        p=${CASE#missing_}; rm -f "$W/gfx/$p.png"; expect_pic "$p" ;;
    truncated_*)
        p=${CASE#truncated_}
        head -c 200 "$GOOD/gfx/$p.png" > "$W/gfx/$p.png"; expect_pic "$p" ;;
    small_*)
        # A valid PNG, smaller than every rectangle the game takes from it.
        p=${CASE#small_}
        "$PY" -c '
import struct, sys, zlib
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0))
    + chunk(b"IDAT", zlib.compress(bytes(8 * 25))) + chunk(b"IEND", b""))' "$W/gfx/$p.png" ;;
    garbage_*)
        p=${CASE#garbage_}
        head -c 4096 /dev/urandom > "$W/gfx/$p.png"; expect_pic "$p" ;;
    no_list)
        rm -f "$W/snd.lst"; expect "fopen failed: Cannot open snd.lst" ;;
    empty_list)
        : > "$W/snd.lst" ;;
    garbage_list)
        # Bytes of every kind, overlong lines, numbers out of range or not digits.
        {
            head -c 3000 /dev/urandom | tr -d 'MS'
            printf '\nM999 nothing.ogg\nS-01 x.wav\nSabc y.wav\nM0\nS\n\n#S001 z.wav\n S002 z.wav\n'
            printf 'M%0400d\n' 1
            printf 'S%0300d\r\n' 2
            printf 'x%.0s' $(seq 1 600); printf '\n'
        } > "$W/snd.lst" ;;
    corrupt_sounds)
        for n in $(list_names S) $(list_names M); do head -c 2000 /dev/urandom > "$W/$n"; done
        for n in $(list_names S); do expect "Mix_LoadWAV failed: Cannot open $n"; done
        expect_music_fail ;;
    unwritable_log)
        # Tests run as root, so a folder in the log's place is what makes it unwritable.
        # With a good folder nothing is ever logged, so a missing picture
        # gives the log something to fail on.
        mkdir "$W/debug.log"
        rm -f "$W/gfx/chara01_2.png"
        STDOUT_EXPECT="Debugger failed: Cannot open debug.log" ;;
    *) echo "unknown case $CASE" >&2; exit 2 ;;
esac

cd "$W"
set +e
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BRUSHWAG_DEBUG=1 "$@" "$HARNESS" 3000 "$GAMES" > stdout.txt 2> stderr.txt
rc=$?
set -e
cat stdout.txt | grep -v '^Debugger failed' || true
if [ "$rc" -ne 0 ]; then
    echo "FAIL $CASE: exit status $rc"; tail -20 stderr.txt; exit 1
fi
if [ -n "$STDOUT_EXPECT" ]; then
    grep -qxF "$STDOUT_EXPECT" stdout.txt || { echo "FAIL $CASE: no '$STDOUT_EXPECT' on stdout"; exit 1; }
    if [ -f player.txt ] && [ "$(cat player.txt)" != mine ]; then
        echo "FAIL $CASE: written through the link"; exit 1
    fi
    echo "ok $CASE"
    exit 0
fi
if [ -d debug.log ]; then echo "FAIL $CASE: debug.log is a folder"; exit 1; fi
[ -f debug.log ] || : > debug.log
case $CASE in
    corrupt_sounds|garbage_list)
        # Which garbage the mixer takes for music or a sample is its own
        # business; only lines of the known kinds may appear.
        if grep -vE '^(Mix_LoadWAV|Mix_LoadMUS) failed: Cannot open ' debug.log | grep -q .; then
            echo "FAIL $CASE: unexpected log lines"; cat debug.log; exit 1
        fi
        if [ "$CASE" = corrupt_sounds ]; then
            sort "$EXPECT" | uniq > e.txt; sort debug.log | uniq > a.txt
            grep -F "Mix_LoadWAV" e.txt | while read -r l; do
                grep -qxF "$l" a.txt || { echo "FAIL $CASE: missing '$l'"; exit 1; }
            done
        fi ;;
    *)
        sort "$EXPECT" > e.txt; sort debug.log > a.txt
        if ! cmp -s e.txt a.txt; then
            echo "FAIL $CASE: log differs (expected < > got)"; diff e.txt a.txt; exit 1
        fi ;;
esac
echo "ok $CASE"
