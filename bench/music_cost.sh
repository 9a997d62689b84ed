#!/bin/sh
# CPU cost of the audio. Music: each module against an OGG Vorbis file of
# the same music (the module is rendered through the mixer, disk driver,
# and encoded with sox). Effects: the idle mixer, 1, 4 and 8 channels each
# looping one of the game's effects, and the play music with 4 effects.
# music_cost plays each case for A and B seconds of audio under callgrind;
# (Ir(B) - Ir(A)) over the audio mixed in between is the cost per audio
# second with start-up removed. The frames actually mixed are counted, not
# the seconds asked for: the mixer runs on a little past each target.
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

ir() {  # music|- seconds [effect ...] -> "instructions frames rate"
    SDL_DISKAUDIOFILE=/dev/null valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.out" \
        "$bin" "$@" > "$tmp/out" 2>/dev/null
    printf '%s %s %s\n' "$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$tmp/cg.out")" \
        "$(sed -n 's/.* frames=\([0-9]*\) .*/\1/p' "$tmp/out")" \
        "$(sed -n 's/.* rate=\([0-9]*\) .*/\1/p' "$tmp/out")"
}

per_second() {  # music|- [effect ...] -> Ir per audio second
    m=$1; shift
    # shellcheck disable=SC2046
    set -- $(ir "$m" "$a" "$@") $(ir "$m" "$b" "$@")
    echo $(( ($4 - $1) * $6 / ($5 - $2) ))
}

printf '%-14s %10s %14s %14s\n' file bytes 'Ir/audio s' 'Ir/60Hz frame'
for n in 1 2 3; do
    mod="$root/data/music/bgm0$n.mod"
    # 60 s covers every tune once (the loops restart within it)
    SDL_DISKAUDIOFILE="$tmp/bgm$n.raw" "$bin" "$mod" 60 > /dev/null 2>&1
    sox -t raw -r 22050 -e signed -b 16 -c 2 "$tmp/bgm$n.raw" -C 3 "$tmp/bgm0$n.ogg"
    for f in "$mod" "$tmp/bgm0$n.ogg"; do
        per=$(per_second "$f")
        printf '%-14s %10d %14d %14d\n' "$(basename "$f")" "$(stat -c %s "$f")" "$per" $((per / 60))
    done
done

# Effects: channel i loops the i-th of the game's effects (wrapping round).
set -- "$root"/data/sound/*.wav
fx=""
i=0
while [ $i -lt 8 ]; do
    eval "f=\${$(( i % $# + 1 ))}"
    fx="$fx $f"
    i=$((i + 1))
done
first() {  # n -> the first n effect files
    echo "$fx" | tr ' ' '\n' | sed '/^$/d' | head -n "$1" | tr '\n' ' '
}
echo
printf '%-22s %14s %14s\n' 'effects (channels)' 'Ir/audio s' 'Ir/60Hz frame'
row() {
    printf '%-22s %14d %14d\n' "$1" "$2" $(($2 / 60))
}
idle=$(per_second -)
row 'mixer idle' "$idle"
for n in 1 4 8; do
    # shellcheck disable=SC2046
    per=$(per_second - $(first $n))
    row "$n looping" "$per"
    [ $n -eq 8 ] && eight=$per
done
# shellcheck disable=SC2046
row 'bgm03.mod + 4 looping' "$(per_second "$root/data/music/bgm03.mod" $(first 4))"
row 'per channel (8-idle)/8' $(( (eight - idle) / 8 ))
echo "effects: $(for f in $fx; do basename "$f"; done | tr '\n' ' ')(mono 22050 Hz WAV, Mix_LoadWAV, Mix_PlayChannel loop -1)"
