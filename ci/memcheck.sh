#!/bin/sh
# valgrind memcheck over a whole headless run of the program (2,000 ticks of
# the scripted story: title, config, a game through all levels' pictures,
# game over, title, Escape) in a copy of the data folder. Fails on any
# memcheck error or definite/indirect leak not covered by tests/valgrind.supp.
set -eu
cd "$(dirname "$0")/.."
SRC=$PWD
OUT=$SRC/build-memcheck
JOBS=${JOBS:-$(n=$(nproc); [ "$n" -gt 4 ] && n=4; echo "$n")}
sh tools/install-deps.sh --extra=valgrind

cmake -S "$SRC" -B "$OUT" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF >/dev/null
cmake --build "$OUT" -j "$JOBS" --target headless_run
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
exit $rc
