#!/bin/sh
# The handheld port: build-portmaster/brushwag.zip, one port for 64- and
# 32-bit ARM (aarch64 and armhf) that starts on the oldest firmware in use
# (glibc 2.30, SDL 2 and nothing of SDL 1.2).
#
# Everything is built in a Debian 11 (bullseye) amd64 root with bullseye's
# own cross compilers (gcc 10) and the arm64/armhf -dev libraries beside
# each other (multiarch), so every ELF file is linked against glibc 2.31's
# symbols and gcc 10's runtime; libstdc++ and libgcc are linked statically.
# Debian 12's cross g++ can do neither: its static libstdc++ and libgcc
# were built against glibc 2.36 and call __libc_single_threaded (2.32),
# _dl_find_object (2.35) and arc4random (2.36). In that root, from Debian's
# sources:
#   sdl12-compat (libSDL-1.2.so.0, which loads the device's SDL 2),
#   SDL_image 1.2 with PNG only (BMP is built in),
#   SDL_mixer 1.2 with WAV, Ogg Vorbis and modules through libmikmod,
#   libmikmod with no output driver of its own (SDL_mixer mixes),
# and from bullseye's binary packages libpng, zlib, libogg and libvorbis.
# Then the game itself, the folder of the port, the zip and its ELF check
# (ci/portmaster_elfcheck.sh).
#
#   sh ci/portmaster.sh [OUT]          OUT defaults to build-portmaster
#   BRUSHWAG_PORT_CACHE=DIR            the cache (default /var/cache/brushwag-port)
#   JOBS=N                             parallel compiles (default 4)
#   BRUSHWAG_PROMPTS=handheld          whose words the title and config pictures
#                                      show (data/prompts/NAME/gfx/, when there)
#
# The root, the downloaded sources and the built libraries are kept in the
# cache, each under a name made from what it is built from, so a changed
# package list, source or recipe builds anew; a lock lets two runs share
# it. Needs root (debootstrap, chroot).
set -eu

src=$(cd "$(dirname "$0")/.." && pwd -P)
out=${1:-$src/build-portmaster}
case $out in /*) ;; *) out=$PWD/$out ;; esac
cache=${BRUSHWAG_PORT_CACHE:-/var/cache/brushwag-port}
jobs=${JOBS:-4}
mirror=${DEB_MIRROR:-http://deb.debian.org/debian}
arches="aarch64 armhf"

[ "$(id -u)" -eq 0 ] || { echo "ci/portmaster.sh: needs root (debootstrap, chroot)" >&2; exit 1; }
start=$(date +%s)
step() { echo "== port: $* ($(($(date +%s) - start)) s)"; }
die() { echo "ci/portmaster.sh: FAIL: $*" >&2; exit 1; }
# run LOG CMD...: CMD's output into LOG, shown only when it fails.
run() {
    log=$1
    shift
    "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; die "$* (log: $log)"; }
}
triplet() { case $1 in aarch64) echo aarch64-linux-gnu ;; armhf) echo arm-linux-gnueabihf ;; esac; }
debarch() { case $1 in aarch64) echo arm64 ;; armhf) echo armhf ;; esac; }
key() { sha256sum | cut -c1-16; }

step "host packages"
sh "$src/tools/install-deps.sh" --extra=debootstrap,zip,unzip,binutils,dpkg-dev,chrpath

mkdir -p "$cache" "$out"
exec 9>"$cache/lock"
flock 9

mounted=""
cleanup() {
    for m in $mounted; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C \
        DEBIAN_FRONTEND=noninteractive "$@"
}

# The build root. Security updates are left out on purpose: the suite no
# longer carries armhf, and multiarch needs the same version of a library
# for every architecture.
# sdl12-compat only needs SDL 2's headers (it loads the device's SDL 2 when
# the game starts), and they include Xlib's: those packages are unpacked,
# without the hundreds of packages that installing them would bring. "@"
# stands for each architecture.
dev_packages="libpng-dev zlib1g-dev libogg-dev libvorbis-dev"
packages="g++-aarch64-linux-gnu g++-arm-linux-gnueabihf make cmake pkg-config autotools-dev"
for p in $dev_packages; do packages="$packages $p:arm64 $p:armhf"; done
headers="libsdl2-dev:@ libx11-dev:@ x11proto-dev"
root_key=$(echo "bullseye $mirror $packages $headers" | key)
root=$cache/bullseye-$root_key
if [ ! -f "$root/.brushwag-port" ]; then
    step "making the Debian 11 build root (once)"
    for old in "$cache"/bullseye-*; do [ -d "$old" ] && rm -rf "$old"; done
    new=$cache/root.new
    # Never delete through a mount that a killed run left there.
    if mountpoint -q "$new/proc" 2>/dev/null; then umount "$new/proc" || die "$new/proc is still mounted"; fi
    rm -rf "$new"
    run "$cache/debootstrap.log" debootstrap --variant=minbase bullseye "$new" "$mirror"
    cp /etc/resolv.conf "$new/etc/resolv.conf"
    printf 'deb %s bullseye main\ndeb %s bullseye-updates main\n' "$mirror" "$mirror" >"$new/etc/apt/sources.list"
    root=$new
    in_root dpkg --add-architecture arm64
    in_root dpkg --add-architecture armhf
    mount -t proc proc "$new/proc"
    mounted="$new/proc"
    run "$cache/root.log" in_root apt-get -qq update
    # shellcheck disable=SC2086
    run "$cache/root.log" in_root apt-get install -y --no-install-recommends $packages
    for a in $arches; do
        d=$(debarch "$a")
        mkdir -p "$new/opt/debs-$d" "$new/opt/headers"
        # shellcheck disable=SC2086
        run "$cache/root.log" in_root sh -c "cd /opt/debs-$d && apt-get -o APT::Sandbox::User=root download \
            $(echo "$headers" | sed "s/@/$d/g")"
        for f in "$new/opt/debs-$d"/*.deb; do dpkg -x "$f" "$new/opt/headers/$(triplet "$a")"; done
        rm -rf "$new/opt/debs-$d"
    done
    umount "$new/proc"
    mounted=""
    in_root apt-get clean
    root=$cache/bullseye-$root_key
    mv "$new" "$root"
    echo "$packages" >"$root/.brushwag-port"
fi

# The sources, by Debian's own client from the mirror's deb-src lists; the
# machine's apt set-up is not touched. sdl12-compat and SDL_image come
# from the newer suite, as the mirror keeps those files.
sources="sdl12-compat/trixie sdl-image1.2/trixie sdl-mixer1.2/bookworm libmikmod/bookworm"
srcdir=$cache/sources
if [ "$(cat "$srcdir/.brushwag-port" 2>/dev/null)" != "$sources" ]; then
    step "Debian sources: $sources"
    rm -rf "$srcdir"
    mkdir -p "$srcdir/apt/sp" "$srcdir/apt/lists/partial"
    printf 'Types: deb-src\nURIs: %s\nSuites: bookworm trixie\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$mirror" >"$srcdir/apt/sp/src.sources"
    apt_src="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$srcdir/apt/sp
        -o Dir::State::Lists=$srcdir/apt/lists -o APT::Sandbox::User=root"
    # shellcheck disable=SC2086
    run "$srcdir/fetch.log" apt-get $apt_src update
    # shellcheck disable=SC2086
    (cd "$srcdir" && run "$srcdir/fetch.log" apt-get $apt_src source --download-only $sources)
    for dsc in "$srcdir"/*.dsc; do
        (cd "$srcdir" && run "$srcdir/unpack.log" dpkg-source -x "$dsc")
    done
    echo "$sources" >"$srcdir/.brushwag-port"
fi
one_dir() {
    set -- "$srcdir/$1"-[0-9]*/
    [ -d "$1" ] || die "no source folder for $1"
    echo "${1%/}"
}
compat_src=$(one_dir sdl12-compat)
image_src=$(one_dir sdl-image1.2)
mixer_src=$(one_dir sdl-mixer1.2)
mikmod_src=$(one_dir libmikmod)

# The libraries of one architecture, built in the root. The recipe is the
# heredoc below: it is part of the cache key.
libs_recipe=$(cat <<'EOF'
set -eu
t=$1 p=/opt/port/$1 jobs=$2
b=/build/libs-$t
rm -rf "$b" "$p"
mkdir -p "$b" "$p"
export PKG_CONFIG_LIBDIR=$p/lib/pkgconfig:/usr/lib/$t/pkgconfig:/usr/share/pkgconfig
for s in image mixer mikmod; do
    cp -a /build/src/$s "$b/$s"
    find "$b/$s" -name config.sub -exec cp /usr/share/misc/config.sub {} \;
    find "$b/$s" -name config.guess -exec cp /usr/share/misc/config.guess {} \;
done
h=/opt/headers/$t/usr/include
cmake -S /build/src/compat -B "$b/compat" -DCMAKE_BUILD_TYPE=Release -DCMAKE_SYSTEM_NAME=Linux \
    -DCMAKE_C_COMPILER=$t-gcc -DCMAKE_INSTALL_PREFIX=$p -DSDL2_INCLUDE_DIR=$h/SDL2 -DCMAKE_C_FLAGS="-I$h/$t -I$h" \
    -DSDL12TESTS=OFF -DSDL12DEVEL=ON -DSTATICDEVEL=OFF
cmake --build "$b/compat" -j "$jobs"
cmake --install "$b/compat"
# No output driver: SDL_mixer hands libmikmod its own buffer.
cd "$b/mikmod"
./configure --host=$t --prefix=$p --disable-static --disable-alldrv --disable-dl CFLAGS=-O2
make -j "$jobs" && make install
# What the configure scripts look up, in the place they look.
printf '#!/bin/sh\ncase $1 in --libs) echo -L%s/lib -lmikmod ;; --cflags) echo -I%s/include ;; --version) echo 3.3.11 ;; esac\n' \
    "$p" "$p" >"$b/libmikmod-config"
chmod +x "$b/libmikmod-config"
export SDL_CONFIG=$p/bin/sdl-config LDFLAGS=-L$p/lib
cd "$b/image"
./configure --host=$t --prefix=$p --disable-static --disable-sdltest --disable-jpg --disable-tif \
    --disable-webp --disable-png-shared CFLAGS=-O2
make -j "$jobs" && make install
cd "$b/mixer"
./configure --host=$t --prefix=$p --disable-static --disable-sdltest --disable-smpegtest \
    --disable-music-cmd --disable-music-midi --disable-music-timidity-midi --disable-music-native-midi \
    --disable-music-fluidsynth-midi --disable-music-mp3 --disable-music-mp3-mad-gpl --disable-music-flac \
    --disable-music-mod-modplug --enable-music-mod-mikmod --disable-music-mod-shared --enable-music-ogg \
    --disable-music-ogg-shared --disable-music-ogg-tremor LIBMIKMOD_CONFIG="$b/libmikmod-config" \
    CFLAGS="-O2 -I$p/include"
make -j "$jobs" && make install
EOF
)
# A .dsc names its tarballs with their checksums.
src_key=$(cat "$srcdir"/*.dsc | key)
libs_key=$(printf '%s\n%s\n%s\n' "$root_key" "$src_key" "$libs_recipe" | key)
libs=$cache/libs-$libs_key
if [ ! -f "$libs/.brushwag-port" ]; then
    for old in "$cache"/libs-*; do [ -d "$old" ] && rm -rf "$old"; done
    rm -rf "$root/build"
    mkdir -p "$root/build/src"
    cp -a "$compat_src" "$root/build/src/compat"
    cp -a "$image_src" "$root/build/src/image"
    cp -a "$mixer_src" "$root/build/src/mixer"
    cp -a "$mikmod_src" "$root/build/src/mikmod"
    printf '%s\n' "$libs_recipe" >"$root/build/libs.sh"
    for a in $arches; do
        step "$a: sdl12-compat, libmikmod, SDL_image, SDL_mixer (once)"
        run "$cache/build-libs-$a.log" in_root sh /build/libs.sh "$(triplet "$a")" "$jobs"
    done
    rm -rf "$libs.new"
    mkdir -p "$libs.new"
    for a in $arches; do cp -a "$root/opt/port/$(triplet "$a")" "$libs.new/$a"; done
    rm -rf "$root/build" "$root/opt/port"
    mv "$libs.new" "$libs"
    echo "$libs_key" >"$libs/.brushwag-port"
fi

# The game: the sources CMake builds the program from, compiled here by
# hand because bullseye's CMake is older than the project's minimum.
sources_of() {
    sed -n "/^set($1\$/,/)/p; /^set($1 /,/)/p" "$src/CMakeLists.txt" | tr -s ' ()' '\n' |
        grep '^src/.*\.cpp$'
}
game_sources=$({ sources_of GAME_SOURCES; sources_of LOG_SOURCES; echo src/bootmain.cpp; } | tr '\n' ' ')
[ "$(echo "$game_sources" | wc -w)" -gt 3 ] || die "no game sources found in CMakeLists.txt"
rm -rf "$root/build"
mkdir -p "$root/build/game" "$root/opt/port"
cp -a "$src/src" "$root/build/game/src"
for a in $arches; do
    step "$a: the game"
    t=$(triplet "$a")
    cp -a "$libs/$a" "$root/opt/port/$t"
    p=/opt/port/$t
    # The bundled libraries are found beside the program even when nothing
    # sets LD_LIBRARY_PATH; an RPATH (not a RUNPATH) also serves the
    # libraries' own dependencies.
    # shellcheck disable=SC2086
    run "$out/game-$a.log" in_root sh -c "cd /build/game && $t-g++ -std=c++17 -O3 -DNDEBUG -DBUTTON_MAP_PC=1 \
        -Wall -Wextra -Wpedantic -Wshadow -Isrc -I$p/include/SDL -D_GNU_SOURCE=1 -D_REENTRANT $game_sources -o brushwag.$a \
        -L$p/lib -lSDL_image -lSDL_mixer -lSDL -lm -static-libstdc++ -static-libgcc \
        -Wl,--as-needed -Wl,--disable-new-dtags -Wl,-rpath,'\$ORIGIN/libs.$a' -Wl,-rpath-link,$p/lib \
        && $t-strip brushwag.$a"
    # gcc 10 may warn where the host's compiler does not: show it.
    sed 's/^/  /' "$out/game-$a.log"
done

step "the port folder"
stage=$out/stage
rm -rf "$stage" "$out/brushwag.zip"
game=$stage/brushwag
mkdir -p "$game/licenses"
pm=$src/packaging/portmaster
cp "$pm/port.json" "$pm/README.md" "$pm/Brushwag.sh" "$stage/"
cp "$pm/brushwag.gptk" "$game/"
cp "$src/docs/screenshots/play.png" "$stage/screenshot.png"
for a in $arches; do
    t=$(triplet "$a")
    cp "$root/build/game/brushwag.$a" "$game/"
    l_dir=$root/build/libs.$a
    mkdir -p "$l_dir"
    # Real files under their sonames: the card may be exFAT, with no links.
    for l in libSDL-1.2.so.0 libSDL_image-1.2.so.0 libSDL_mixer-1.2.so.0 libmikmod.so.3; do
        cp -L "$libs/$a/lib/$l" "$l_dir/$l"
    done
    for l in libpng16.so.16 libz.so.1 libogg.so.0 libvorbis.so.0 libvorbisfile.so.3; do
        f=$root/usr/lib/$t/$l
        [ -e "$f" ] || f=$root/lib/$t/$l
        cp -L "$f" "$l_dir/$l"
    done
    in_root sh -c "$t-strip --strip-unneeded /build/libs.$a/*"
    # libtool leaves its install folder as a search path, which would hide
    # the program's own one (libs.ARCH beside it) from that library's needs.
    for f in "$l_dir"/*; do chrpath -d "$f" >/dev/null; done
    cp -a "$l_dir" "$game/libs.$a"
done
cp "$src/LICENSE" "$game/licenses/brushwag.txt"
cp "$compat_src/LICENSE.txt" "$game/licenses/sdl12-compat.txt"
cp "$image_src/COPYING" "$game/licenses/SDL_image.txt"
cp "$mixer_src/COPYING" "$game/licenses/SDL_mixer.txt"
cp "$mikmod_src/COPYING.LIB" "$game/licenses/libmikmod.txt"
for d in libpng16-16:libpng zlib1g:zlib libogg0:libogg libvorbis0a:libvorbis \
    libstdc++6-arm64-cross:libstdc++-and-libgcc; do
    cp "$root/usr/share/doc/${d%%:*}/copyright" "$game/licenses/${d#*:}.txt"
done
# The data as the game reads it, from the data folder's list; a handheld
# build's title and config pictures name the pad's buttons.
# The launcher checks the files of data.lst before the game starts.
grep -v -e '^#' -e '^$' -e '^icons/' -e '^prompts/' "$src/data/MANIFEST" >"$game/data.lst"
while IFS= read -r f; do
    mkdir -p "$game/$(dirname "$f")"
    cp -L "$src/data/$f" "$game/$f"
done <"$game/data.lst"
prompts=${BRUSHWAG_PROMPTS:-handheld}
if [ -d "$src/data/prompts/$prompts/gfx" ]; then
    cp -L "$src/data/prompts/$prompts/gfx/"*.png "$game/gfx/"
fi
# One date for every file, so the same inputs give the same zip.
# (Outside git: 1980, the first date a zip can hold.)
when=$(git -C "$src" log -1 --format=%ct 2>/dev/null) || when=315532800
find "$stage" -exec touch -h -d "@$when" {} +
(cd "$stage" && find . -type f | LC_ALL=C sort | sed 's|^\./||' | zip -q -X -D "$out/brushwag.zip" -@)
rm -rf "$root/build" "$root/opt/port"

step "ELF check"
sh "$src/ci/portmaster_elfcheck.sh" "$out/brushwag.zip"
# The check itself must reject what Debian 12 builds: a C++ program of the
# host's compiler, with a search path of its own, breaks every rule.
printf '#include <iostream>\nint main() { std::cout << "x" << std::endl; }\n' >"$out/bookworm.cpp"
g++ -O2 "$out/bookworm.cpp" -o "$out/bookworm-program" -Wl,-rpath,/usr/local/lib
if sh "$src/ci/portmaster_elfcheck.sh" "$out/bookworm-program" >"$out/bookworm-check.log" 2>&1; then
    cat "$out/bookworm-check.log"
    die "the ELF check passed a Debian 12 program"
fi
for rule in 'needs GLIBC_2.3[4-9]' 'needs the system.s libstdc++: .*GLIBCXX_' \
    'searches for libraries in /usr/local/lib' 'needs libstdc++.so.6, which is neither bundled'; do
    grep -q "bookworm-program: $rule" "$out/bookworm-check.log" || {
        cat "$out/bookworm-check.log"
        die "the ELF check did not say \"$rule\" of a Debian 12 program"
    }
done
echo "  a Debian 12 program fails it on each rule, as it must"
# And so does the game as ci/arm.sh cross-builds it on Debian 12, when
# that build is here (CI makes it before this step).
arm64_game=$src/build-arm64/build/brushwag
if [ -f "$arm64_game" ]; then
    if sh "$src/ci/portmaster_elfcheck.sh" "$arm64_game" >"$out/bookworm-arm64-check.log" 2>&1; then
        cat "$out/bookworm-arm64-check.log"
        die "the ELF check passed ci/arm.sh's Debian 12 arm64 game"
    fi
    echo "  ci/arm.sh's Debian 12 arm64 game fails it too: $(grep -o 'needs GLIBC_[0-9.]*' "$out/bookworm-arm64-check.log")"
fi
echo "  $out/brushwag.zip: $(stat -c %s "$out/brushwag.zip") bytes"
step "done"
