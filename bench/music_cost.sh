#!/bin/sh
# CPU cost of the music: each module against an OGG Vorbis file of the same
# music. The module is rendered through the mixer (disk driver), encoded
# with sox, then music_cost plays each file for A and B seconds of audio
# under callgrind; (Ir(B) - Ir(A)) / (B - A) is the cost per audio second
# with start-up removed.
#   sh bench/music_cost.sh BUILD_DIR [A B]
set -eu
build="${1:-build}"
a="${2:-5}"
b="${3:-10}"
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$build/bench/music_cost"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0

ir() {  # file seconds -> instructions
    SDL_DISKAUDIOFILE=/dev/null valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.out" \
        "$bin" "$1" "$2" > /dev/null 2>&1
    sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$tmp/cg.out"
}

printf '%-14s %10s %14s %14s\n' file bytes 'Ir/audio s' 'Ir/60Hz frame'
for n in 1 2 3; do
    mod="$root/data/music/bgm0$n.mod"
    # 60 s covers every tune once (the loops restart within it)
    SDL_DISKAUDIOFILE="$tmp/bgm$n.raw" "$bin" "$mod" 60 > /dev/null 2>&1
    sox -t raw -r 22050 -e signed -b 16 -c 2 "$tmp/bgm$n.raw" -C 3 "$tmp/bgm0$n.ogg"
    for f in "$mod" "$tmp/bgm0$n.ogg"; do
        ia=$(ir "$f" "$a")
        ib=$(ir "$f" "$b")
        per=$(( (ib - ia) / (b - a) ))
        printf '%-14s %10d %14d %14d\n' "$(basename "$f")" "$(stat -c %s "$f")" "$per" $((per / 60))
    done
done
