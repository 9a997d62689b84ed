#!/bin/sh
# Checks that every ELF file of a handheld port starts on the oldest
# firmware it is meant for: glibc 2.30, SDL 2, and nothing else.
#   - no symbol version GLIBC_ newer than 2.30;
#   - no GLIBCXX_ or CXXABI_ version at all (libstdc++ is linked in);
#   - each NEEDED library is one the firmware has, or one bundled in the
#     port beside it (a libs.* folder next to the program);
#   - no library search path (RPATH, RUNPATH) outside the port.
#
#   sh ci/portmaster_elfcheck.sh ZIP_OR_DIR_OR_FILE...
# Exits non-zero, naming each fault, when any file fails.
set -eu

[ $# -gt 0 ] || { echo "usage: $0 ZIP_OR_DIR_OR_FILE..." >&2; exit 2; }
max_glibc=2.30
# glibc's own libraries (the loader included) and the firmware's SDL 2.
firmware="libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 ld-linux-aarch64.so.1 ld-linux-armhf.so.3 libSDL2-2.0.so.0"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/elfcheck.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
n=0
for arg in "$@"; do
    n=$((n + 1))
    case $arg in
        *.zip)
            mkdir -p "$tmp/$n"
            unzip -q "$arg" -d "$tmp/$n" || { echo "elfcheck: cannot unpack $arg" >&2; exit 1; }
            echo "$tmp/$n" ;;
        *) [ -e "$arg" ] || { echo "elfcheck: no such file: $arg" >&2; exit 1; }; echo "$arg" ;;
    esac
done >"$tmp/places"

is_elf() { [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = '177ELF' ]; }
# version_gt A B: A is a later version than B.
version_gt() { [ "$1" != "$2" ] && [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n 1)" = "$1" ]; }

faults=0
fault() {
    echo "elfcheck: $1" >&2
    faults=$((faults + 1))
}
files=0
while IFS= read -r place; do
    find "$place" -type f >"$tmp/files"
    while IFS= read -r f; do
        is_elf "$f" || continue
        files=$((files + 1))
        name=${f#"$place"/}
        [ "$name" != "$f" ] || name=$f
        if ! readelf -W --dyn-syms -V -d "$f" >"$tmp/elf" 2>"$tmp/err"; then
            fault "$name: readelf cannot read it: $(head -n 1 "$tmp/err")"
            continue
        fi
        top=$(grep -o 'GLIBC_[0-9][0-9.]*' "$tmp/elf" | sed 's/GLIBC_//' | sort -uV | tail -n 1)
        if [ -n "$top" ] && version_gt "$top" "$max_glibc"; then
            fault "$name: needs GLIBC_$top (newer than $max_glibc): $(grep -o 'GLIBC_[0-9][0-9.]*' "$tmp/elf" |
                sed 's/GLIBC_//' | sort -uV | while read -r v; do version_gt "$v" "$max_glibc" && printf 'GLIBC_%s ' "$v"; done)"
        fi
        cxx=$(grep -o -E '(GLIBCXX|CXXABI)_[0-9][0-9.]*' "$tmp/elf" | sort -uV | tr '\n' ' ')
        [ -z "$cxx" ] || fault "$name: needs the system's libstdc++: $cxx"
        # A search path outside the port would load whatever lies there.
        for p in $(sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p' "$tmp/elf" | tr ':' ' '); do
            # shellcheck disable=SC2016
            case $p in
                '$ORIGIN' | '$ORIGIN'/*) ;;
                *) fault "$name: searches for libraries in $p, outside the port" ;;
            esac
        done
        dir=$(dirname "$f")
        for lib in $(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' "$tmp/elf"); do
            case " $firmware " in *" $lib "*) continue ;; esac
            # Bundled: in the program's libs.* folder, or beside a library.
            found=0
            for cand in "$dir/$lib" "$dir"/libs.*/"$lib"; do
                [ -f "$cand" ] && found=1
            done
            [ "$found" = 1 ] || fault "$name: needs $lib, which is neither bundled nor on the firmware"
        done
        echo "  $name: GLIBC_${top:-none}"
    done <"$tmp/files"
done <"$tmp/places"
[ "$files" -gt 0 ] || { echo "elfcheck: no ELF file found in $*" >&2; exit 1; }
if [ "$faults" -gt 0 ]; then
    echo "elfcheck: $faults fault(s) in $files ELF file(s)" >&2
    exit 1
fi
echo "elfcheck: $files ELF file(s), all within glibc $max_glibc, no libstdc++, every library bundled or on the firmware"
