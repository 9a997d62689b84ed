# The broken data folder table: the whole program run headlessly by the
# harness (bench/headless_run) in a working folder with one fault each.
# Under the sanitizer build the same runs also catch out-of-bounds reads.
set(BROKEN_DATA_PICTURES title_320 control trial_parts_320
    chara01_1 chara01_2 chara01_3 chara01_4 chara01_5 chara01_6)
set(BROKEN_DATA_CASES good no_gfx no_list empty_list garbage_list
    missing_sounds corrupt_sounds unwritable_log
    png_text_eof png_chunk_2gb png_idat_587mb png_bomb png_cut wav_align0 wav_rate1 flac_effects
    riff_music empty_music fifo_list zero_list fifo_picture zero_picture fifo_sound fifo_log symlink_log
    png_ztxt long_list jump_music other_forms)
foreach(p ${BROKEN_DATA_PICTURES})
    list(APPEND BROKEN_DATA_CASES missing_${p} truncated_${p} small_${p} garbage_${p})
endforeach()
foreach(c ${BROKEN_DATA_CASES})
    add_test(NAME broken_data.${c}
        COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/scripts/broken_data.sh
            $<TARGET_FILE:headless_run> ${PROJECT_SOURCE_DIR}/data
            ${CMAKE_CURRENT_BINARY_DIR}/work/broken_data ${c} ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_tests_properties(broken_data.${c} PROPERTIES TIMEOUT 300 LABELS "robust")
endforeach()
# The shared good folder is made afresh, once, before the cases of every
# run, so a changed data folder is never tested stale; when it cannot be
# made, the cases are not run instead of each waiting on it.
add_test(NAME broken_data.setup
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/scripts/broken_data.sh
        $<TARGET_FILE:headless_run> ${PROJECT_SOURCE_DIR}/data
        ${CMAKE_CURRENT_BINARY_DIR}/work/broken_data setup)
set_tests_properties(broken_data.setup PROPERTIES FIXTURES_SETUP broken_data TIMEOUT 120 LABELS "robust")
foreach(c ${BROKEN_DATA_CASES})
    set_tests_properties(broken_data.${c} PROPERTIES FIXTURES_REQUIRED broken_data)
endforeach()

# The real program quits within a second of a signal whatever file it met:
# a FIFO, a device or a PNG that used to hang the decoder, or files that used
# to take seconds or minutes to load.
foreach(c fifo_list zero_list fifo_title text_eof_title fifo_log ztxt_title long_list)
    foreach(sig TERM INT)
        add_test(NAME quit_while_loading.${c}.${sig}
            COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/scripts/quit_while_loading.sh
                $<TARGET_FILE:brushwag> ${PROJECT_SOURCE_DIR}/data
                ${CMAKE_CURRENT_BINARY_DIR}/work/quit_while_loading ${c} ${sig})
        set_tests_properties(quit_while_loading.${c}.${sig} PROPERTIES TIMEOUT 30 LABELS "robust")
    endforeach()
endforeach()
# Ogg music made by the load benchmark: a codebook bomb, the largest books allowed.
if(TARGET load_bench)
    foreach(c ogg_bomb ogg_worst)
        add_test(NAME quit_while_loading.${c}.TERM
            COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/scripts/quit_while_loading.sh
                $<TARGET_FILE:brushwag> ${PROJECT_SOURCE_DIR}/data
                ${CMAKE_CURRENT_BINARY_DIR}/work/quit_while_loading ${c} TERM $<TARGET_FILE:load_bench>)
        set_tests_properties(quit_while_loading.${c}.TERM PROPERTIES TIMEOUT 30 LABELS "robust")
    endforeach()
endif()
