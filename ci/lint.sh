#!/bin/sh
# Source checks: house formatting, and the static analysers on the game's
# modules (clang-tidy reads the compile commands of a configured build).
#   sh ci/lint.sh [build]      default build: ./build
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}

sh tools/install-deps.sh --extra=clang-format,clang-tidy,cppcheck

echo "== lint: clang-format"
# shellcheck disable=SC2046
clang-format --dry-run --Werror $(git ls-files '*.cpp' '*.h')

echo "== lint: cppcheck"
cppcheck --quiet --enable=warning,performance,portability --std=c++17 --inline-suppr \
    --error-exitcode=1 -I src src/*.cpp

echo "== lint: clang-tidy"
[ -f "$BUILD/compile_commands.json" ] || cmake -S . -B "$BUILD" > /dev/null
out=$(clang-tidy -p "$BUILD" --quiet src/*.cpp 2>/dev/null || true)
if echo "$out" | grep -q 'warning:\|error:'; then
    echo "$out"
    exit 1
fi
echo "== lint: clean"
