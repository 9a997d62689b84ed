# The generator must reproduce the committed data folder exactly.
add_test(NAME data_generator_reproduces_data
         COMMAND sh ${PROJECT_SOURCE_DIR}/tests/scripts/data_regen.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(data_generator_reproduces_data PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
