#!/bin/sh
# Builds the libraries the sound path runs through, SDL 1.2, SDL_mixer 1.2,
# libmikmod, libvorbis and libogg, from their Debian 12 sources (Debian's
# patches applied) with clang and the fuzz build's instrumentation: address
# and undefined-behaviour sanitizers and libFuzzer's coverage. Then a crash
# or an overflow inside a library is seen where it happens, and coverage
# inside the decoders steers the fuzzer.
#
#   sh ci/fuzz_libs.sh        prints the prefix they are installed in
#
# Each build is made once and kept in BRUSHWAG_FUZZ_LIBS
# (default /var/cache/brushwag-fuzz-libs), in a folder keyed by the source
# versions, the compiler, the flags and this script itself; it is installed
# there only, never over the system's libraries. A lock keeps two runs from
# building at once. The unpacked sources and their build logs stay beside it
# (PREFIX.src), so that a report's stack can be read against the lines.
# SDL_mixer gets only what the game plays (WAV, Ogg through libvorbisfile,
# modules through libmikmod); SDL only its dummy video and disk and dummy
# audio, and libmikmod no output driver: the mixer does its own output.
set -eu
cd "$(dirname "$0")/.."
CACHE=${BRUSHWAG_FUZZ_LIBS:-/var/cache/brushwag-fuzz-libs}
JOBS=${JOBS:-$(n=$(nproc); [ "$n" -gt 4 ] && n=4; echo "$n")}
CC=clang-14
# Undefined behaviour stays recoverable in the libraries, so that the few
# reports that no file can steer (fuzz/ubsan.supp says which, and why) can
# be suppressed; the runs set halt_on_error=1, so every other one still
# ends the run. Left shifts of negative or large signed values are not
# checked there: the decoders' bit readers and sample scaling are made of
# them, and every compiler gives them the two's-complement result.
FLAGS="-fsanitize=address,undefined -fno-sanitize=shift-base -fsanitize=fuzzer-no-link -fno-omit-frame-pointer -g -O1"
LINK="-fsanitize=address,undefined"
PACKAGES="libogg libvorbis libmikmod libsdl1.2 sdl-mixer1.2"

say() { echo "fuzz-libs: $*" >&2; }
sh tools/install-deps.sh --fuzz --source="$(echo "$PACKAGES" | tr ' ' ,):$CACHE/src" >&2

exec 9> "$CACHE/lock"
flock 9

key=$( { cat "$CACHE/src/versions"; $CC --version | head -1; echo "$FLAGS $LINK"; cat "$0"; } |
    sha256sum | cut -c1-16)
PREFIX=$CACHE/$key
if [ -f "$PREFIX/.built" ]; then
    touch "$PREFIX/.built"
    echo "$PREFIX"
    exit 0
fi
say "building into $PREFIX (logs in $PREFIX.src/*.log)"
start=$(date +%s)
W=$PREFIX.src
rm -rf "$PREFIX" "$W"
mkdir -p "$W"

# Configure's test programs run instrumented too; a leak in one of them is
# not a failed check.
export ASAN_OPTIONS=detect_leaks=0
export CC CFLAGS="$FLAGS" CXXFLAGS="$FLAGS"
export LDFLAGS="$LINK -L$PREFIX/lib -Wl,-rpath,$PREFIX/lib"
export CPPFLAGS="-I$PREFIX/include"
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig
export PATH=$PREFIX/bin:$PATH

# build PKG TARGETS [configure options]: unpacks PKG's source with Debian's
# patches, configures it, and makes TARGETS (which install into the prefix).
build() {
    p=$1
    targets=$2
    shift 2
    dsc=$(sed -n "s/^$p //p" "$CACHE/src/versions")
    say "$p ($dsc)"
    dpkg-source --no-check -x "$CACHE/src/$dsc" "$W/$p" > "$W/$p.log" 2>&1
    (cd "$W/$p" && ./configure --prefix="$PREFIX" --disable-static --enable-shared "$@" &&
        make -j "$JOBS" $targets) >> "$W/$p.log" 2>&1 || {
        tail -30 "$W/$p.log" >&2; say "$p failed; its log: $W/$p.log"; exit 1; }
}

build libogg install
build libvorbis install --disable-docs --disable-examples --disable-oggtest
build libmikmod install --disable-alldrv --disable-doc --disable-dl --disable-sdl --disable-sdl2 --disable-openal
build libsdl1.2 install --disable-rpath --disable-video-x11 --disable-video-dga --disable-video-fbcon \
    --disable-video-directfb --disable-video-ps2gs --disable-video-ps3 --disable-video-ggi \
    --disable-video-svga --disable-video-vgl --disable-video-wscons --disable-video-aalib \
    --disable-video-caca --disable-video-opengl --disable-osmesa-shared --disable-input-tslib \
    --disable-oss --disable-alsa --disable-pulseaudio --disable-esd --disable-arts --disable-nas \
    --enable-diskaudio --enable-dummyaudio --enable-video-dummy
# Its two example players are left out: their link line drops the flags.
build sdl-mixer1.2 "install-hdrs install-lib" --with-sdl-prefix="$PREFIX" --disable-music-cmd --enable-music-wave \
    --enable-music-mod --disable-music-mod-shared --disable-music-mod-modplug \
    --enable-music-ogg --disable-music-ogg-shared --disable-music-ogg-tremor \
    --disable-music-midi --disable-music-timidity-midi --disable-music-native-midi \
    --disable-music-fluidsynth-midi --disable-music-mp3 --disable-music-mp3-mad-gpl \
    --disable-music-flac --disable-smpegtest

# The mixer must have found every decoder the game needs.
for lib in libmikmod libvorbisfile libvorbis libogg libSDL-1.2; do
    ldd "$PREFIX/lib/libSDL_mixer.so" | grep -q "$lib.so.* => $PREFIX/lib/" || {
        ldd "$PREFIX/lib/libSDL_mixer.so" >&2; say "SDL_mixer does not link the built $lib"; exit 1; }
done
touch "$PREFIX/.built"
# Builds of other keys: the four used last stay (other branches may want them).
# shellcheck disable=SC2012
ls -t "$CACHE"/*/.built | sed 1,4d | while read -r stamp; do
    old=${stamp%/.built}
    rm -rf "$old" "$old.src"
done
say "built in $(($(date +%s) - start)) s"
echo "$PREFIX"
