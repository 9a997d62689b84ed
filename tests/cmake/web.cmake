# The native half of the browser comparison (ci/web.sh): the frame dump,
# linked with the random number generator the browser test build uses.
add_executable(web_native_frames ${PROJECT_SOURCE_DIR}/tests/web/native_frames.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/web/fixed_rand.cpp
                                 $<TARGET_OBJECTS:test_support>)
target_include_directories(web_native_frames PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(web_native_frames PRIVATE brushwag_core brushwag_warnings)
