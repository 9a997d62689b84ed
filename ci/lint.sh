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
# A clang-tidy that cannot run (missing, no compile commands, a file it
# cannot parse) fails the check: silence is not a clean result.
rc=0
out=$(clang-tidy -p "$BUILD" --quiet src/*.cpp 2> "$BUILD/clang-tidy.err") || rc=$?
if echo "$out" | grep -q 'warning:\|error:'; then
    echo "$out"
    exit 1
fi
if [ "$rc" -ne 0 ]; then
    cat "$BUILD/clang-tidy.err" >&2
    echo "lint: clang-tidy did not run cleanly (exit $rc)" >&2
    exit 1
fi
echo "== lint: clean"
