#!/bin/bash
# The platform library cannot start (no such video driver): the program must
# end with status -1 (255). LOG=present asks for the "SDL_Init failed" line in
# debug.log (with BRUSHWAG_DEBUG=1); LOG=absent for no debug.log at all.
#
#   init_failure.sh PROGRAM
set -u
prog=$1
dir=$PWD/run
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir" || exit 1
BRUSHWAG_DEBUG=1 SDL_VIDEODRIVER=no_such_driver SDL_AUDIODRIVER=dummy timeout 10 "$prog" > out.txt 2>&1
status=$?
[ $status -eq 255 ] || { echo "FAIL: exit status $status, expected 255"; exit 1; }
case ${LOG:-any} in
present)
    grep -q '^SDL_Init failed: ' debug.log 2> /dev/null || { echo "FAIL: no SDL_Init line in debug.log"; exit 1; }
    [ "$(wc -l < debug.log)" -eq 1 ] || { echo "FAIL: debug.log holds more than the one line"; exit 1; }
    ;;
absent)
    [ ! -e debug.log ] || { echo "FAIL: debug.log was written"; exit 1; }
    [ ! -s out.txt ] || { echo "FAIL: output: $(cat out.txt)"; exit 1; }
    ;;
esac
echo "PASS: status 255, log ${LOG:-any}"
