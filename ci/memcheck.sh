#!/bin/sh
# valgrind memcheck over a whole headless run of the program (2,000 ticks of
# the scripted story: title, config, a game through all levels' pictures,
# game over, title, Escape) in a copy of the data folder. Fails on any
# memcheck error or definite/indirect leak not covered by tests/valgrind.supp.
# A second run plays a module whose row 0 jumps past the song's end and
# breaks on a later channel as every track, mixed for real on the disk
# driver, with redzones large enough to catch the tracker library reading
# far past its position table (it did, before the gate cleared such jumps).
# A third plays music and effects laid out as other tools write them and as
# other loaders of the libraries claim them: a WAV track with a JUNK chunk
# before its format (the music reader freed a chunk twice), a 15-sample
# module named "MTM" and a 31-sample one named "IMPM" (loaded as those
# forms), both looping one word past their sample (refused), and every
# effect with an empty chunk before its sound (refused by the sample
# loader). None may be refused, and nothing may be misread.
set -eu
cd "$(dirname "$0")/.."
SRC=$PWD
OUT=$SRC/build-memcheck
JOBS=${JOBS:-$(n=$(nproc); [ "$n" -gt 4 ] && n=4; echo "$n")}
sh tools/install-deps.sh --extra=valgrind

cmake -S "$SRC" -B "$OUT" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF >/dev/null
cmake --build "$OUT" -j "$JOBS" --target headless_run load_bench
rm -rf "$OUT/work"; mkdir -p "$OUT/work"
cp -r "$SRC/data"/. "$OUT/work"/
cd "$OUT/work"
# The environment goes before valgrind: through `valgrind env ...` only env
# itself would be checked.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BRUSHWAG_DEBUG=1 \
    valgrind --error-exitcode=9 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --suppressions="$SRC/tests/valgrind.supp" --log-file="$OUT/memcheck.log" \
    "$OUT/bench/headless_run" 2000 && rc=0 || rc=$?

grep -E 'ERROR SUMMARY|definitely|indirectly' "$OUT/memcheck.log"
[ "$rc" -eq 0 ] || exit $rc

# Ogg Vorbis tracks as an attacker makes them, each once a crash, a stack
# overflow, hundreds of megabytes or a leak: a rate the converter runs off
# its filter table at, a later stream at 1 Hz, one codebook of 8,388,607
# entries, 222 books of 950,000 entries, a later stream at another rate.
# Each must be refused with its one line while the game plays on, mixed
# for real on the disk driver; the largest codebooks the gate lets through
# play in the same run.
ogg_run() { # NAME TITLE PLAY OVER EXPECTED-LINES: each track a make-ogg kind and its n
    name=$1; lines=$5
    rm -rf "$OUT/$name"; mkdir -p "$OUT/$name"
    cp -r "$SRC/data"/. "$OUT/$name"/
    cd "$OUT/$name"
    # shellcheck disable=SC2086 # each kind and its number are two words
    "$OUT/bench/load_bench" make-ogg music/bgm02.mod $2 >/dev/null
    # shellcheck disable=SC2086
    "$OUT/bench/load_bench" make-ogg music/bgm03.mod $3 >/dev/null
    # shellcheck disable=SC2086
    "$OUT/bench/load_bench" make-ogg music/bgm01.mod $4 >/dev/null
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=0 BRUSHWAG_DEBUG=1 \
        valgrind --error-exitcode=9 --leak-check=full --errors-for-leak-kinds=definite,indirect \
        --suppressions="$SRC/tests/valgrind.supp" --log-file="$OUT/memcheck_$name.log" \
        "$OUT/bench/headless_run" 2000 2>/dev/null && rc=0 || rc=$?
    grep -E 'ERROR SUMMARY|definitely|indirectly' "$OUT/memcheck_$name.log"
    if [ "$(sort debug.log 2>/dev/null)" != "$lines" ]; then
        echo "memcheck: $name: the log is not the refusals expected:"; cat debug.log 2>/dev/null; rc=1
    fi
    [ "$rc" -eq 0 ] || exit $rc
}
refused() { echo "Mix_LoadMUS failed: Cannot open music/$1"; }
ogg_run ogg_refused "rate 20" "chain 1" "stack" \
    "$(refused bgm01.mod; refused bgm02.mod; refused bgm03.mod)"
ogg_run ogg_bounds "worst" "bomb 1" "chain 44100" "$(refused bgm01.mod; refused bgm03.mod)"

rm -rf "$OUT/jump"; mkdir -p "$OUT/jump"
cp -r "$SRC/data"/. "$OUT/jump"/
cd "$OUT/jump"
/usr/bin/python3 - music/*.mod <<'PYEOF'
import struct, sys
words = 1000
head = b"jump".ljust(20, b"\0") + b"\0" * 22 + struct.pack(">HBBHH", words, 0, 64, 0, words)
head += (b"\0" * 22 + struct.pack(">HBBHH", 0, 0, 0, 0, 1)) * 30
head += bytes([2, 127]) + b"\0" * 128 + b"M.K."
pattern = bytearray(1024)
pattern[0:8] = b"\x01\xac\x1b\xff\x00\x00\x0d\x00"  # B FF on channel 0, D 00 on channel 1
sample = bytes(((60 if (i // 16) % 2 else 196) for i in range(2 * words)))
for path in sys.argv[1:]:
    open(path, "wb").write(head + bytes(pattern) + sample)
PYEOF
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=0 BRUSHWAG_DEBUG=1 \
    valgrind --error-exitcode=9 --redzone-size=1024 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --suppressions="$SRC/tests/valgrind.supp" --log-file="$OUT/memcheck_jump.log" \
    "$OUT/bench/headless_run" 2000 && rc=0 || rc=$?
grep -E 'ERROR SUMMARY|definitely|indirectly' "$OUT/memcheck_jump.log"
if [ -s debug.log ]; then echo "memcheck: the jump module was refused:"; cat debug.log; rc=1; fi
[ "$rc" -eq 0 ] || exit $rc

rm -rf "$OUT/layouts"; mkdir -p "$OUT/layouts"
cp -r "$SRC/data"/. "$OUT/layouts"/
cd "$OUT/layouts"
/usr/bin/python3 - <<'PYEOF'
import glob, struct

def chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body

def module(name, samples, tag):
    words = 1000
    # The loop ends one word past the sample, as some trackers wrote it.
    head = name.ljust(20, b"\0") + b"\0" * 22 + struct.pack(">HBBHH", words, 0, 64, 0, words + 1)
    head += (b"\0" * 22 + struct.pack(">HBBHH", 0, 0, 0, 0, 1)) * (samples - 1)
    head += bytes([2, 127]) + b"\0" * 128 + tag
    pattern = bytearray(1024)
    pattern[0:4] = b"\x01\xac\x10\x00"  # sample 1 at period 428
    sample = bytes(((60 if (i // 16) % 2 else 196) for i in range(2 * words)))
    return head + bytes(pattern) + sample

frames = 3 * 22050
sound = b"".join(struct.pack("<h", 6000 if (i // 50) % 2 else -6000) for i in range(frames))
fmt = struct.pack("<HHIIHH", 1, 1, 22050, 44100, 2, 16)
wav = b"WAVE" + chunk(b"JUNK", bytes(28)) + chunk(b"fmt ", fmt) + chunk(b"data", sound)
open("music/bgm01.mod", "wb").write(b"RIFF" + struct.pack("<I", len(wav)) + wav)
open("music/bgm02.mod", "wb").write(module(b"MTM", 15, b""))
open("music/bgm03.mod", "wb").write(module(b"IMPM", 31, b"M.K."))
for path in glob.glob("sound/*.wav"):
    data = open(path, "rb").read()
    pos = 12
    while data[pos:pos + 4] != b"data":
        pos += 8 + struct.unpack("<I", data[pos + 4:pos + 8])[0]
    data = data[:pos] + chunk(b"cue ", b"") + data[pos:]
    open(path, "wb").write(data[:4] + struct.pack("<I", len(data) - 8) + data[8:])
PYEOF
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=0 BRUSHWAG_DEBUG=1 \
    valgrind --error-exitcode=9 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --suppressions="$SRC/tests/valgrind.supp" --log-file="$OUT/memcheck_layouts.log" \
    "$OUT/bench/headless_run" 2000 && rc=0 || rc=$?
grep -E 'ERROR SUMMARY|definitely|indirectly' "$OUT/memcheck_layouts.log"
if [ -s debug.log ]; then echo "memcheck: a file of the layouts run was refused:"; cat debug.log; rc=1; fi
exit $rc
