# The installed game: `cmake --install` into a temporary DESTDIR (prefix
# /usr, spaces in the path on purpose), checks of what it installed, the
# launchers, a real run of each installed program under Xvfb, and the
# uninstall script last. Tests skip (77) when a tool they need is missing.
set(BW_INSTALL_ROOT "${CMAKE_CURRENT_BINARY_DIR}/install test")
set(BW_INSTALL_SCRIPTS "${CMAKE_CURRENT_SOURCE_DIR}/scripts")
# The data folder that the install rules copy (cmake/install.cmake).
if(BRUSHWAG_DATA_SOURCE_DIR)
    set(BW_INSTALL_DATA "${BRUSHWAG_DATA_SOURCE_DIR}")
else()
    set(BW_INSTALL_DATA "${PROJECT_SOURCE_DIR}/data")
endif()

# The scripts find the launchers and programs where this build puts them,
# below the prefix (a package build puts them elsewhere than bin/ and
# libexec/).
function(bw_below_prefix out dir)
    if(IS_ABSOLUTE "${dir}")
        file(RELATIVE_PATH dir "${CMAKE_INSTALL_PREFIX}" "${dir}")
    endif()
    set(${out} "${dir}" PARENT_SCOPE)
endfunction()
bw_below_prefix(bw_bindir "${CMAKE_INSTALL_BINDIR}")
bw_below_prefix(bw_libexecdir "${BRUSHWAG_INSTALL_LIBEXECDIR}")
set(BW_INSTALL_ENV "BW_BINDIR=${bw_bindir};BW_LIBEXECDIR=${bw_libexecdir}")

add_test(NAME install_setup
    COMMAND sh "${BW_INSTALL_SCRIPTS}/install_setup.sh"
            "${CMAKE_COMMAND}" "${PROJECT_BINARY_DIR}" "${BW_INSTALL_ROOT}")
set_tests_properties(install_setup PROPERTIES
    FIXTURES_SETUP brushwag_installed TIMEOUT 120)

foreach(what files desktop metainfo manpage)
    add_test(NAME install_${what}
        COMMAND sh "${BW_INSTALL_SCRIPTS}/install_check.sh"
                ${what} "${BW_INSTALL_ROOT}" "${BW_INSTALL_DATA}")
    set_tests_properties(install_${what} PROPERTIES
        FIXTURES_REQUIRED brushwag_installed SKIP_RETURN_CODE 77 TIMEOUT 60)
endforeach()

add_test(NAME install_launcher
    COMMAND sh "${BW_INSTALL_SCRIPTS}/install_launcher.sh" "${BW_INSTALL_ROOT}" "${PROJECT_VERSION}")
set_tests_properties(install_launcher PROPERTIES
    FIXTURES_REQUIRED brushwag_installed TIMEOUT 60)

# Launchers started together on one working folder, 40 rounds of 2 and 8.
add_test(NAME install_launcher_race
    COMMAND sh "${BW_INSTALL_SCRIPTS}/install_launcher_race.sh" "${BW_INSTALL_ROOT}" 40)
set_tests_properties(install_launcher_race PROPERTIES
    FIXTURES_REQUIRED brushwag_installed TIMEOUT 120)

foreach(prog brushwag brushwag_early)
    add_test(NAME install_run_${prog}
        COMMAND sh "${BW_INSTALL_SCRIPTS}/install_run.sh" "${BW_INSTALL_ROOT}" ${prog})
    set_tests_properties(install_run_${prog} PROPERTIES
        FIXTURES_REQUIRED brushwag_installed SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS "window")
endforeach()

add_test(NAME install_uninstall
    COMMAND sh "${BW_INSTALL_SCRIPTS}/install_uninstall.sh"
            "${CMAKE_COMMAND}" "${PROJECT_SOURCE_DIR}" "${BW_INSTALL_ROOT}" "${BW_INSTALL_DATA}")
set_tests_properties(install_uninstall PROPERTIES
    FIXTURES_CLEANUP brushwag_installed TIMEOUT 60)

# BRUSHWAG_SCALE on a real window: 640x480 and sharp under sdl12-compat,
# the plain 320x240 window under classic SDL 1.2.
add_test(NAME install_scale
    COMMAND sh "${BW_INSTALL_SCRIPTS}/install_scale.sh" "${BW_INSTALL_ROOT}")
set_tests_properties(install_scale PROPERTIES
    FIXTURES_REQUIRED brushwag_installed SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS "window")

get_property(bw_tests DIRECTORY PROPERTY TESTS)
foreach(t IN LISTS bw_tests)
    if(t MATCHES "^install_")
        set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT ${BW_INSTALL_ENV})
    endif()
endforeach()
