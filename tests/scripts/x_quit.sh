# Sourced by the window tests: ask a game in a real window to quit the way a
# player does and wait for it. A press and release within one 16 ms poll
# would leave no trace, so the key is held for 50 ms. Sets quit_rc to the
# program's exit status, or to "hung" when it is still running after
# 10 s (it is then killed).
#   quit_with_escape WINDOW PID
quit_with_escape() {
    xdotool mousemove --window "$1" 10 10
    xdotool keydown Escape
    sleep 0.05
    xdotool keyup Escape
    _i=0
    while kill -0 "$2" 2>/dev/null && [ $_i -lt 100 ]; do
        sleep 0.1
        _i=$((_i + 1))
    done
    if kill -0 "$2" 2>/dev/null; then
        kill -9 "$2" 2>/dev/null
        wait "$2"
        quit_rc=hung
        return
    fi
    wait "$2"
    quit_rc=$?
}
