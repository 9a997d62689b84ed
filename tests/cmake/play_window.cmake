# A whole game in a real X server with real key presses: the title, a start
# into play, the stack rising to game over, back to the title and quit
# (brushwag, about 70 s), and a shorter run of brushwag_early with its own
# keys (z starts, q quits). Screenshots stay in the test's work folder.
# Skipped when Xvfb or the generated pictures are missing.
if(BRUSHWAG_DATA_SOURCE_DIR)
    set(BW_PLAY_DATA "${BRUSHWAG_DATA_SOURCE_DIR}")
else()
    set(BW_PLAY_DATA "${PROJECT_SOURCE_DIR}/data")
endif()

function(play_window name program start quit mode timeout)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/work/${name})
    file(MAKE_DIRECTORY ${work})
    add_test(NAME ${name}
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/play_window.sh
            $<TARGET_FILE:${program}> ${BW_PLAY_DATA} ${start} ${quit} ${mode}
        WORKING_DIRECTORY ${work})
    set_tests_properties(${name} PROPERTIES
        SKIP_RETURN_CODE 77
        TIMEOUT ${timeout}
        LABELS "window")
endfunction()

play_window(play_window_brushwag brushwag Return Escape full 180)
play_window(play_window_brushwag_early brushwag_early z q short 60)
