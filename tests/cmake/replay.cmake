# The replay recorder: a bot plays the whole program through button masks
# and writes tests/replays/NAME.replay with its expected trace. The replay
# tests (tests/replay_test.cpp, tests/early/replay_early_test.cpp) play the
# stored masks and compare. `cmake --build B --target record_replays`
# records them anew after a deliberate change of the game.
add_executable(record_replay ${PROJECT_SOURCE_DIR}/tools/record_replay.cpp $<TARGET_OBJECTS:test_support>)
target_include_directories(record_replay PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(record_replay PRIVATE brushwag_core brushwag_warnings)

set(BW_REPLAY_DIR ${CMAKE_CURRENT_SOURCE_DIR}/replays)
add_custom_target(record_replays
    COMMAND record_replay easy_level6 easy 215 ${BW_REPLAY_DIR}
    COMMAND record_replay hard_config hard 40 config skiplogo ${BW_REPLAY_DIR}
    COMMAND record_replay easy_idle easy 0 skiplogo ${BW_REPLAY_DIR}
    WORKING_DIRECTORY ${TEST_WORK_ROOT}
    COMMENT "Recording the replays with the bot"
    VERBATIM)

# Headless screenshots of the title, play and the game-over screen from a
# stored replay; tools/screenshots.sh runs it and writes the PNGs.
add_executable(screenshot_scenes ${PROJECT_SOURCE_DIR}/tools/screenshot_scenes.cpp $<TARGET_OBJECTS:test_support>)
target_include_directories(screenshot_scenes PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(screenshot_scenes PRIVATE brushwag_core brushwag_warnings)

# The same staged scenes from the earlier profile, whose config screen the
# player meets with other keys.
add_executable(screenshot_scenes_early ${PROJECT_SOURCE_DIR}/tools/screenshot_scenes.cpp $<TARGET_OBJECTS:test_support>)
target_include_directories(screenshot_scenes_early PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(screenshot_scenes_early PRIVATE brushwag_core_early brushwag_warnings)
