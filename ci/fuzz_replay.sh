#!/bin/sh
# Builds the libFuzzer targets with clang (fuzzer + address + undefined) and
# replays the seed corpus in fuzz/corpus/<target>/: each file runs once, and
# any crash, leak or sanitizer report fails the step. SDL, SDL_mixer and its
# decoders are the instrumented builds of ci/fuzz_libs.sh, not the system's,
# so a fault inside them is caught where it happens.
#   sh ci/fuzz_replay.sh                 replay only
#   FUZZ_SECONDS=300 sh ci/fuzz_replay.sh   also fuzz each target that long
#                                         (new finds go to build-fuzz/found/)
set -eu
cd "$(dirname "$0")/.."
SRC=$PWD
OUT=$SRC/build-fuzz
TARGETS="fuzz_sound_list fuzz_picture fuzz_sound_file fuzz_music"
JOBS=${JOBS:-$(n=$(nproc); [ "$n" -gt 4 ] && n=4; echo "$n")}
sh tools/install-deps.sh --fuzz
LIBS=$(sh ci/fuzz_libs.sh)

FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
# pkg-config finds SDL and SDL_mixer there first (SDL_image stays the
# system's, and its SDL is ours too: the programs' RPATH, unlike a RUNPATH,
# also rules the libraries' own dependencies). The libraries are found once,
# at configuration, so another build of them starts the configuration anew.
export PKG_CONFIG_PATH=$LIBS/lib/pkgconfig
grep -qs "rpath,$LIBS/lib " "$OUT/CMakeCache.txt" || rm -f "$OUT/CMakeCache.txt"
cmake -S "$SRC/fuzz" -B "$OUT" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined -Wl,--disable-new-dtags -Wl,-rpath,$LIBS/lib " >/dev/null
cmake --build "$OUT" -j "$JOBS" --target $TARGETS music_seeds
# Each target loads each library from there, and each library there has
# the sanitizers' and the fuzzer's hooks.
for lib in libSDL-1.2 libSDL_mixer-1.2 libmikmod libvorbisfile libvorbis libogg; do
    for t in $TARGETS; do
        ldd "$OUT/$t" | grep -q "$lib\.so.* => $LIBS/lib/" || {
            ldd "$OUT/$t" >&2; echo "fuzz: $t does not load the instrumented $lib" >&2; exit 1; }
    done
    # shellcheck disable=SC2012
    so=$(ls "$LIBS/lib/$lib.so."* | head -1)
    hooks=$(nm -D --undefined-only "$so" | grep -c " U \(__asan_init\|__ubsan_handle_type_mismatch_v1\|__sanitizer_cov_8bit_counters_init\)$")
    [ "$hooks" = 3 ] || { echo "fuzz: $so lacks the sanitizers or the coverage" >&2; exit 1; }
done
echo "fuzz: the targets load SDL, SDL_mixer, libmikmod, libvorbis and libogg, instrumented, from $LIBS"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Suppressions match function and file names, so the reports must be
# symbolized: llvm-14's symbolizer, named, as a fresh system has no
# unversioned llvm-symbolizer on its PATH.
SYMBOLIZER=/usr/lib/llvm-14/bin/llvm-symbolizer
[ -x "$SYMBOLIZER" ] || { echo "fuzz: no $SYMBOLIZER (package llvm-14)" >&2; exit 1; }
export ASAN_OPTIONS=external_symbolizer_path=$SYMBOLIZER
export LSAN_OPTIONS=suppressions=$SRC/tests/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=${FUZZ_UBSAN_HALT:-1}:suppressions=$SRC/fuzz/ubsan.supp:external_symbolizer_path=$SYMBOLIZER
mkdir -p "$OUT/run"
cd "$OUT/run"
for t in $TARGETS; do
    echo "== fuzz: replay $t ($(ls "$SRC/fuzz/corpus/$t" | wc -l) inputs)"
    "$OUT/$t" -runs=0 -timeout=5 -rss_limit_mb=1024 "$SRC/fuzz/corpus/$t"/* > "$OUT/$t.replay.log" 2>&1 || {
        tail -40 "$OUT/$t.replay.log"; echo "fuzz: $t failed on its corpus" >&2; exit 1; }
    grep -c "^Executed" "$OUT/$t.replay.log" | sed "s/^/fuzz: replayed inputs: /"
done
if [ -n "${FUZZ_SECONDS:-}" ]; then
    for t in $TARGETS; do
        mkdir -p "$OUT/found/$t" "$OUT/grown/$t"
        echo "== fuzz: $t for $FUZZ_SECONDS s"
        # One worker per target, all targets at once. A find is kept in
        # found/ and the run goes on, so that a fault already known does not
        # end it; a load that takes seconds (a hang, a bomb) is a find too.
        "$OUT/$t" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
            -max_total_time="$FUZZ_SECONDS" -artifact_prefix="$OUT/found/$t/" \
            -timeout=5 -rss_limit_mb=1024 -max_len=65536 "$OUT/grown/$t" "$SRC/fuzz/corpus/$t" \
            > "$OUT/$t.fuzz.log" 2>&1 &
    done
    wait
    for t in $TARGETS; do
        # The last status line: executions, coverage (cov: edges, ft: features), corpus, finds.
        last=$(grep -a '^#[0-9]*: cov:' "$OUT/$t.fuzz.log" | tail -1)
        runs=${last%%:*}
        secs=$(echo "$last" | sed -n 's/.* time: \([0-9]*\)s.*/\1/p')
        echo "fuzz: $t: $last"
        echo "fuzz: $t: $((${runs#\#} / (${secs:-1} > 0 ? ${secs:-1} : 1))) execs/s;" \
            "corpus $(ls "$SRC/fuzz/corpus/$t" | wc -l) seeds + $(ls "$OUT/grown/$t" | wc -l) grown;" \
            "$(ls "$OUT/found/$t" | wc -l) finds in $OUT/found/$t"
    done
fi
echo "== fuzz: done"
