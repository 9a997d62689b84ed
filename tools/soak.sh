#!/bin/sh
# Soak test: bench/soak (the whole program, headless, random buttons) for one
# million ticks with each of several seeds, in parallel, in a copy of the
# data folder. Not part of CI (about two minutes per seed); a short run is:
#   TICKS=20000 SEEDS="1 2" sh tools/soak.sh
set -eu
cd "$(dirname "$0")/.."
SRC=$PWD
BUILD=${BUILD:-$SRC/build-soak}
TICKS=${TICKS:-1000000}
SEEDS=${SEEDS:-1 2 3 4}
cmake -S "$SRC" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" -j 4 --target soak >/dev/null
fail=0
for s in $SEEDS; do
    W=$BUILD/soak_work/$s
    rm -rf "$W"; mkdir -p "$W"; cp -r "$SRC/data"/. "$W"/
    (cd "$W" && rc=0 && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$BUILD/bench/soak" "$s" "$TICKS" > soak.txt 2>&1 || rc=$?; echo $rc > rc) &
done
wait
for s in $SEEDS; do
    W=$BUILD/soak_work/$s
    cat "$W/soak.txt"
    [ "$(cat "$W/rc")" = 0 ] || fail=1
done
exit $fail
