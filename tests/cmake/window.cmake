# Both programs in a real X server: window size and name, the pixels of the
# first frames, and a clean quit on Escape (and on q in the earlier build,
# where q is a quit key; in the current build q does nothing). Runs without
# any data show that only the current build leaves a debug.log behind.
# Skipped when Xvfb is missing.
#
# The pixels to check, as X,Y=R,G,B, or X,Y=title for the title picture's
# own colour there (the clear colour where it is keyed out). These points lie
# outside the falling logo and the prompt, so only the background shows.
set(WINDOW_SMOKE_PIXELS
    "0,0=title" "319,0=title" "0,239=title" "319,239=title" "5,120=title" "315,120=title"
    CACHE STRING "Pixels the window smoke test expects in the data folder, X,Y=R,G,B or X,Y=title each")
# With no data at all nothing can be drawn: the whole window is clear colour.
set(WINDOW_SMOKE_EMPTY_PIXELS
    "0,0=0,0,64" "319,0=0,0,64" "0,239=0,0,64" "319,239=0,0,64" "160,120=0,0,64")

function(window_smoke name program rundir pixels env)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/work/${name})
    file(MAKE_DIRECTORY ${work})
    add_test(NAME ${name}
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/window_smoke.sh
            $<TARGET_FILE:${program}> ${rundir} ${${pixels}}
        WORKING_DIRECTORY ${work})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${env}"
        SKIP_RETURN_CODE 77
        TIMEOUT 60
        LABELS "window")
endfunction()

set(data ${PROJECT_SOURCE_DIR}/data)
window_smoke(window_smoke_brushwag brushwag ${data} WINDOW_SMOKE_PIXELS "IDLE_KEYS=q")
window_smoke(window_smoke_brushwag_early brushwag_early ${data} WINDOW_SMOKE_PIXELS "LOG=absent")
window_smoke(window_smoke_brushwag_early_q brushwag_early ${data} WINDOW_SMOKE_PIXELS
    "QUIT_KEY=q;LOG=absent")
window_smoke(window_smoke_brushwag_nodata brushwag empty WINDOW_SMOKE_EMPTY_PIXELS "LOG=present")
window_smoke(window_smoke_brushwag_early_nodata brushwag_early empty WINDOW_SMOKE_EMPTY_PIXELS
    "LOG=absent")
