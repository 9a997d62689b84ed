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
#   BW_PROMPTS       the set of prompt words, keyboard (the default) or handheld
#
# The title and config pictures in gfx/ are the set's. With the keyboard's,
# brushwag_early, which reads other keys, gets a picture folder of its own,
# early/gfx/: its own two pictures and links to the others in gfx/, and its
# launcher links that folder instead.
include("${CMAKE_CURRENT_LIST_DIR}/data_manifest.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/key_table.cmake")

foreach(_bw_v BW_DATA_DEST BW_ICON_DEST BW_BIN_DEST)
    if(NOT IS_ABSOLUTE "${${_bw_v}}")
        set(${_bw_v} "${CMAKE_INSTALL_PREFIX}/${${_bw_v}}")
    endif()
endforeach()

if(NOT BW_PROMPTS)
    set(BW_PROMPTS keyboard)
endif()

brushwag_data_manifest("${BW_DATA_SOURCE}" _bw_files)
set(_bw_early_gfx "")
foreach(_bw_f IN LISTS _bw_files)
    get_filename_component(_bw_reldir "${_bw_f}" DIRECTORY)
    if(_bw_f MATCHES "^icons/hicolor/([^/]+/apps/brushwag\\.(png|svg))$")
        get_filename_component(_bw_reldir "${CMAKE_MATCH_1}" DIRECTORY)
        set(_bw_to "${BW_ICON_DEST}/${_bw_reldir}")
    elseif(_bw_f MATCHES "^(icons|prompts)/")
        continue()
    else()
        set(_bw_to "${BW_DATA_DEST}/${_bw_reldir}")
    endif()
    brushwag_prompt_source("${_bw_files}" "${BW_PROMPTS}" "${_bw_f}" _bw_source)
    if(_bw_source STREQUAL _bw_f)
        file(INSTALL DESTINATION "${_bw_to}" TYPE FILE FILES "${BW_DATA_SOURCE}/${_bw_f}")
    else()
        get_filename_component(_bw_name "${_bw_f}" NAME)
        file(INSTALL DESTINATION "${_bw_to}" TYPE FILE FILES "${BW_DATA_SOURCE}/${_bw_source}"
            RENAME "${_bw_name}")
    endif()
    if(_bw_f MATCHES "^gfx/[^/]+$")
        list(APPEND _bw_early_gfx "${_bw_f}")
    endif()
endforeach()

# The early program's folder: installed links are recorded, so an uninstall
# takes them away too. They are relative, so the folder can move.
set(LAUNCH_EARLY_OVERLAY "")
if(BW_PROMPTS STREQUAL "keyboard" AND _bw_early_gfx)
    set(_bw_links "${BW_LAUNCHER_OUT}/early-gfx")
    file(REMOVE_RECURSE "${_bw_links}")
    file(MAKE_DIRECTORY "${_bw_links}")
    foreach(_bw_f IN LISTS _bw_early_gfx)
        get_filename_component(_bw_name "${_bw_f}" NAME)
        brushwag_prompt_source("${_bw_files}" early "${_bw_f}" _bw_source)
        if(_bw_source STREQUAL _bw_f)
            file(CREATE_LINK "../../${_bw_f}" "${_bw_links}/${_bw_name}" SYMBOLIC)
            file(INSTALL DESTINATION "${BW_DATA_DEST}/early/gfx" TYPE FILE FILES "${_bw_links}/${_bw_name}")
        else()
            file(INSTALL DESTINATION "${BW_DATA_DEST}/early/gfx" TYPE FILE
                FILES "${BW_DATA_SOURCE}/${_bw_source}")
        endif()
    endforeach()
    set(LAUNCH_EARLY_OVERLAY early)
endif()

brushwag_data_entries("${_bw_files}" _bw_entries)
string(REPLACE ";" " " LAUNCH_DATA_ENTRIES "${_bw_entries}")
file(READ "${BW_LAUNCHER_IN}" _bw_launcher)
foreach(_bw_prog brushwag brushwag_early)
    set(LAUNCH_PROGRAM ${_bw_prog})
    set(LAUNCH_STATE_NAME ${_bw_prog})
    if(_bw_prog STREQUAL "brushwag")
        set(LAUNCH_KEEPS_LOG 1)
        set(LAUNCH_DATA_OVERLAY "")
    else()
        set(LAUNCH_KEEPS_LOG 0)
        set(LAUNCH_DATA_OVERLAY "${LAUNCH_EARLY_OVERLAY}")
    endif()
    brushwag_key_table("${CMAKE_CURRENT_LIST_DIR}/../packaging/keys.txt" ${_bw_prog} help LAUNCH_KEYS)
    string(CONFIGURE "${_bw_launcher}" _bw_text @ONLY)
    file(WRITE "${BW_LAUNCHER_OUT}/${_bw_prog}" "${_bw_text}")
    file(INSTALL DESTINATION "${BW_BIN_DEST}" TYPE PROGRAM FILES "${BW_LAUNCHER_OUT}/${_bw_prog}")
endforeach()
