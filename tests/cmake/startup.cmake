# Both programs when the platform library cannot start: status -1, and the
# report in debug.log only in the current build.
foreach(program brushwag brushwag_early)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/work/init_failure_${program})
    file(MAKE_DIRECTORY ${work})
    add_test(NAME init_failure_${program}
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/init_failure.sh $<TARGET_FILE:${program}>
        WORKING_DIRECTORY ${work})
endforeach()
set_tests_properties(init_failure_brushwag PROPERTIES ENVIRONMENT "LOG=present")
set_tests_properties(init_failure_brushwag_early PROPERTIES ENVIRONMENT "LOG=absent")
