#!/bin/sh
# Renders the title, a game in play and the game-over screen headlessly
# (dummy video driver) from a stored replay, into PNG files; then a staged
# session: the title with each difficulty, the config screen with each
# layout (from both programs) and the free cursor over each character; and
# the title and config screen with each other set of prompt words (the
# early program's keys, a handheld's buttons, the browser's pad).
#
#   sh tools/screenshots.sh [BUILD_DIR [DATA_DIR [OUT_DIR]]]
#
# Defaults: build, data, docs/screenshots. Builds the renderer if needed;
# when DATA_DIR holds no pictures, generates them into a temporary folder.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
data=${2:-$root/data}
out=${3:-$root/docs/screenshots}
CONVERT=/usr/bin/convert
[ -x "$CONVERT" ] || { echo "screenshots.sh: ImageMagick's convert is missing (package imagemagick)" >&2; exit 1; }

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
cmake --build "$build" --target screenshot_scenes screenshot_scenes_early -j4 > /dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if [ ! -f "$data/gfx/title_320.png" ]; then
    /usr/bin/python3 "$root/tools/gen/generate.py" --out "$tmp/data" > /dev/null
    data=$tmp/data
fi
mkdir -p "$out"
# The renderer runs inside the data folder, where the game would write its
# log; keep that out of the folder.
cp -r "$data" "$tmp/run"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$build/tests/screenshot_scenes" "$tmp/run" "$root/tests/replays/easy_level6.replay" "$tmp" > /dev/null
for scene in title play gameover; do
    "$CONVERT" "$tmp/$scene.bmp" "$out/$scene.png"
    echo "$out/$scene.png"
done

# run_with <set>: a copy of the run folder with that set's two pictures.
run_with() {
    rm -rf "$tmp/run_$1"
    cp -r "$tmp/run" "$tmp/run_$1"
    cp "$data/prompts/$1/gfx/title_320.png" "$data/prompts/$1/gfx/control.png" "$tmp/run_$1/gfx/"
    rm -rf "$tmp/run_$1/prompts"
}
rm -rf "$tmp/run/prompts"
mkdir "$tmp/staged" "$tmp/staged_early"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$build/tests/screenshot_scenes" --staged "$tmp/run" "$tmp/staged" > /dev/null
run_with early
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$build/tests/screenshot_scenes_early" --staged "$tmp/run_early" "$tmp/staged_early" > /dev/null
for set in handheld touch; do
    run_with $set
    mkdir "$tmp/staged_$set"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        "$build/tests/screenshot_scenes" --staged "$tmp/run_$set" "$tmp/staged_$set" > /dev/null
    "$CONVERT" "$tmp/staged_$set/title_easy.bmp" "$out/title_$set.png"
    "$CONVERT" "$tmp/staged_$set/config_standard.bmp" "$out/config_$set.png"
    echo "$out/title_$set.png"
    echo "$out/config_$set.png"
done
for scene in title_easy title_hard config_standard config_reversed \
    cursor_chara1 cursor_chara2 cursor_chara3 cursor_chara4 cursor_chara5 cursor_chara6; do
    "$CONVERT" "$tmp/staged/$scene.bmp" "$out/$scene.png"
    echo "$out/$scene.png"
done
for scene in title_easy config_standard config_reversed; do
    "$CONVERT" "$tmp/staged_early/$scene.bmp" "$out/${scene}_early.png"
    echo "$out/${scene}_early.png"
done
