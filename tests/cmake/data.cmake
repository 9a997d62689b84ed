# The generator must reproduce the committed data folder exactly.
add_test(NAME data_generator_reproduces_data
         COMMAND sh ${PROJECT_SOURCE_DIR}/tests/scripts/data_regen.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(data_generator_reproduces_data PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

# Stray files in the data folder are never installed, linked by a launcher
# or linked into the folder `make run` plays in.
add_test(NAME data_strays_stay_out
         COMMAND sh ${PROJECT_SOURCE_DIR}/tests/scripts/data_strays.sh ${CMAKE_COMMAND}
                 ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/work/data_strays ${PROJECT_VERSION})
set_tests_properties(data_strays_stay_out PROPERTIES TIMEOUT 120)

# Each kind of build gets the title and config pictures of its own words:
# in the install, in each launcher's working folder and in the run folder.
add_test(NAME data_prompt_sets
         COMMAND sh ${PROJECT_SOURCE_DIR}/tests/scripts/prompt_sets.sh ${CMAKE_COMMAND}
                 ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/work/prompt_sets ${PROJECT_VERSION})
set_tests_properties(data_prompt_sets PROPERTIES TIMEOUT 120)
