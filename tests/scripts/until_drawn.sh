# Sourced by the window tests: until_drawn WINDOW SHOT [SECONDS] takes
# screenshots of WINDOW into SHOT until the game has drawn a picture there
# (8 colours or more: a window not drawn yet is one colour), 5 s at most.
# Returns 1 when the time runs out.
until_drawn() {
    deadline=$(($(date +%s%N) / 1000000 + ${3:-5} * 1000))
    while :; do
        if import -window "$1" "$2" 2> /dev/null &&
            [ "$(/usr/bin/convert "$2" -format '%k' info: 2> /dev/null || echo 0)" -ge 8 ]; then
            return 0
        fi
        [ $(($(date +%s%N) / 1000000)) -lt $deadline ] || return 1
        sleep 0.05
    done
}
