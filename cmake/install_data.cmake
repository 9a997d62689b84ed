# Install-time step: the game data that the data folder's MANIFEST names,
# the icons among them into the icon theme, and the two launchers, which
# link only the entries that those files make up. cmake/install.cmake runs
# it with these set; a test may run it with -P and absolute destinations:
#   BW_DATA_SOURCE   the data folder the generator wrote
#   BW_DATA_DEST, BW_ICON_DEST, BW_BIN_DEST
#                    where data, icons and launchers go (relative to the prefix)
#   BW_LAUNCHER_IN, BW_LAUNCHER_OUT
#                    the launcher template, and a folder to write the launchers in
#   LAUNCH_BIN_TO_LIBEXEC, LAUNCH_BIN_TO_DATA, LAUNCH_DATA_TAIL, LAUNCH_VERSION
#                    filled into the launchers
include("${CMAKE_CURRENT_LIST_DIR}/data_manifest.cmake")

foreach(_bw_v BW_DATA_DEST BW_ICON_DEST BW_BIN_DEST)
    if(NOT IS_ABSOLUTE "${${_bw_v}}")
        set(${_bw_v} "${CMAKE_INSTALL_PREFIX}/${${_bw_v}}")
    endif()
endforeach()

brushwag_data_manifest("${BW_DATA_SOURCE}" _bw_files)
foreach(_bw_f IN LISTS _bw_files)
    get_filename_component(_bw_reldir "${_bw_f}" DIRECTORY)
    if(_bw_f MATCHES "^icons/hicolor/([^/]+/apps/brushwag\\.(png|svg))$")
        get_filename_component(_bw_reldir "${CMAKE_MATCH_1}" DIRECTORY)
        set(_bw_to "${BW_ICON_DEST}/${_bw_reldir}")
    elseif(_bw_f MATCHES "^icons/")
        continue()
    else()
        set(_bw_to "${BW_DATA_DEST}/${_bw_reldir}")
    endif()
    file(INSTALL DESTINATION "${_bw_to}" TYPE FILE FILES "${BW_DATA_SOURCE}/${_bw_f}")
endforeach()

brushwag_data_entries("${_bw_files}" _bw_entries)
string(REPLACE ";" " " LAUNCH_DATA_ENTRIES "${_bw_entries}")
file(READ "${BW_LAUNCHER_IN}" _bw_launcher)
foreach(_bw_prog brushwag brushwag_early)
    set(LAUNCH_PROGRAM ${_bw_prog})
    set(LAUNCH_STATE_NAME ${_bw_prog})
    if(_bw_prog STREQUAL "brushwag")
        set(LAUNCH_KEEPS_LOG 1)
    else()
        set(LAUNCH_KEEPS_LOG 0)
    endif()
    string(CONFIGURE "${_bw_launcher}" _bw_text @ONLY)
    file(WRITE "${BW_LAUNCHER_OUT}/${_bw_prog}" "${_bw_text}")
    file(INSTALL DESTINATION "${BW_BIN_DEST}" TYPE PROGRAM FILES "${BW_LAUNCHER_OUT}/${_bw_prog}")
endforeach()
