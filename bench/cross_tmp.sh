#!/bin/sh
# TEMPORARY stand-in for the cross options of tools/install-deps.sh, which
# are being added on another branch; bench/run.sh uses this file only while
# tools/install-deps.sh lacks them. Delete it when they land.
#   sh bench/cross_tmp.sh --cross=ARCH        cross compiler and the dynamic qemu-user
#   sh bench/cross_tmp.sh --root=ARCH:DIR [--root-packages=pkg,pkg]
#        downloads that architecture's SDL runtime and -dev packages with
#        their runtime closure (and any extra packages; a linux-image-*
#        name comes without its dependencies) and unpacks them into DIR.
#        Nothing of ARCH is installed on the host.
# ARCH: armhf or arm64.
set -eu
SRC=$(cd "$(dirname "$0")/.." && pwd)
cross="" root="" extra=""
for a in "$@"; do
    case $a in
    --cross=*) cross=${a#--cross=} ;;
    --root=*) root=${a#--root=} ;;
    --root-packages=*) extra=$(echo "${a#--root-packages=}" | tr ',' ' ') ;;
    *) echo "usage: $0 --cross=ARCH | --root=ARCH:DIR [--root-packages=pkg,pkg]" >&2; exit 2 ;;
    esac
done
triplet() { case $1 in armhf) echo arm-linux-gnueabihf ;; arm64) echo aarch64-linux-gnu ;; *) exit 2 ;; esac; }
if [ -n "$cross" ]; then
    t=$(triplet "$cross")
    # qemu-user is the dynamic qemu that loads plugins; its recommended
    # binfmt package would conflict with qemu-user-static.
    sh "$SRC/tools/install-deps.sh" --extra="gcc-$t,g++-$t,qemu-user"
fi
[ -n "$root" ] || exit 0
arch=${root%%:*} dir=${root#*:}
triplet "$arch" > /dev/null
dir=$(mkdir -p "$dir" && cd "$dir" && pwd)
[ -f "$dir/.done" ] && [ "$(cat "$dir/.done")" = "$extra" ] && exit 0
dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
o="-o Dir::State::status=$dir/.status -o APT::Architecture=$arch -o APT::Architectures::=$arch"
apt="apt-get -q -o DPkg::Lock::Timeout=600 -o APT::Sandbox::User=root $o"
: > "$dir/.status"
mkdir -p "$dir/.debs/partial" "$dir/.dev"
kernel="" pkgs=""
for p in $extra; do case $p in linux-image-*) kernel=$p ;; *) pkgs="$pkgs $p" ;; esac; done
# shellcheck disable=SC2086
$apt install -d -y --no-install-recommends -o Dir::Cache::archives="$dir/.debs" \
    libc6 libstdc++6 libgcc-s1 libsdl1.2debian libsdl-image1.2 libsdl-mixer1.2 $pkgs > "$dir/.apt.log" ||
    { apt-get update -qq && $apt install -d -y --no-install-recommends -o Dir::Cache::archives="$dir/.debs" \
        libc6 libstdc++6 libgcc-s1 libsdl1.2debian libsdl-image1.2 libsdl-mixer1.2 $pkgs > "$dir/.apt.log"; }
if [ -n "$kernel" ]; then
    # the versioned package the metapackage names, without its dependencies
    # shellcheck disable=SC2086
    kernel=$(apt-cache $o depends "$kernel" | awk '/Depends: linux-image-/ { print $2; exit }')
    (cd "$dir/.dev" && $apt download "$kernel" >> "$dir/.apt.log")
fi
# shellcheck disable=SC2086
(cd "$dir/.dev" && $apt download libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev >> "$dir/.apt.log")
for d in "$dir"/.debs/*.deb "$dir"/.dev/*.deb; do dpkg -x "$d" "$dir"; done
rm -rf "$dir/.debs" "$dir/.dev"
echo "$extra" > "$dir/.done"
