# Install layout: the two programs in a private folder, a launcher for each
# on PATH, the data, the desktop entry, AppStream metainfo, icons and the
# manual page. Everything goes into the component "brushwag", so
#   cmake --install build --component brushwag
# installs the same files as a plain `cmake --install build`.
include(GNUInstallDirs)

set(BRUSHWAG_APP_ID io.github.brushwag.Brushwag)

# GNUInstallDirs' bin by default, so the launchers land on PATH for any
# prefix (/usr/local, ~/.local); a Debian-style layout passes
# -DCMAKE_INSTALL_BINDIR=games.
set(BRUSHWAG_INSTALL_LIBEXECDIR "${CMAKE_INSTALL_LIBEXECDIR}/brushwag" CACHE STRING
    "Folder for the programs themselves, relative to the prefix; players start the launchers")
set(BRUSHWAG_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/games/brushwag" CACHE STRING
    "Folder for the game data (gfx/, snd.lst and the sounds), relative to the prefix")

# The generator writes data/ by default; a package build may generate it
# elsewhere (into the build tree, say) and point here.
set(BRUSHWAG_DATA_SOURCE_DIR "${PROJECT_SOURCE_DIR}/data" CACHE PATH
    "The run-time data folder to install, as the artwork generator wrote it")

set(_bw_src "${PROJECT_SOURCE_DIR}")
set(_bw_out "${PROJECT_BINARY_DIR}/packaging")

# The launcher finds the programs and the data relative to its own folder.
# With relative install dirs that path does not depend on the prefix, so a
# prefix given only at install time (cmake --install --prefix) still works.
function(_bw_full_path out dir)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()
_bw_full_path(_bw_bindir "${CMAKE_INSTALL_BINDIR}")
_bw_full_path(_bw_libexecdir "${BRUSHWAG_INSTALL_LIBEXECDIR}")
_bw_full_path(_bw_datadir "${BRUSHWAG_INSTALL_DATADIR}")
file(RELATIVE_PATH LAUNCH_BIN_TO_LIBEXEC "${_bw_bindir}" "${_bw_libexecdir}")
file(RELATIVE_PATH LAUNCH_BIN_TO_DATA "${_bw_bindir}" "${_bw_datadir}")
foreach(v LAUNCH_BIN_TO_LIBEXEC LAUNCH_BIN_TO_DATA)
    if(${v} STREQUAL "")
        set(${v} ".")
    endif()
endforeach()

install(TARGETS brushwag brushwag_early
    RUNTIME DESTINATION "${BRUSHWAG_INSTALL_LIBEXECDIR}" COMPONENT brushwag)

# The data folder is made by the artwork generator and read at install time
# (the generator may run after the build tree was configured). Only the
# files its MANIFEST names are installed, and the launchers link only the
# entries they make up, so a stray debug.log is never shipped or linked.
# The icons go to the desktop's icon theme, not to the game's folder. One
# launcher per program, each with its own state folder so the two never
# share a log or anything else.
install(CODE "set(BW_DATA_SOURCE \"${BRUSHWAG_DATA_SOURCE_DIR}\")
set(BW_DATA_DEST \"${BRUSHWAG_INSTALL_DATADIR}\")
set(BW_ICON_DEST \"${CMAKE_INSTALL_DATADIR}/icons/hicolor\")
set(BW_BIN_DEST \"${CMAKE_INSTALL_BINDIR}\")
set(BW_LAUNCHER_IN \"${_bw_src}/packaging/launcher.sh.in\")
set(BW_LAUNCHER_OUT \"${_bw_out}\")
set(LAUNCH_BIN_TO_LIBEXEC \"${LAUNCH_BIN_TO_LIBEXEC}\")
set(LAUNCH_BIN_TO_DATA \"${LAUNCH_BIN_TO_DATA}\")
set(LAUNCH_DATA_TAIL \"${BRUSHWAG_INSTALL_DATADIR}\")
set(LAUNCH_VERSION \"${PROJECT_VERSION}\")
set(BW_PROMPTS \"${BRUSHWAG_PROMPT_WORDS}\")
include(\"${_bw_src}/cmake/install_data.cmake\")"
    COMPONENT brushwag)

install(FILES "${_bw_src}/packaging/${BRUSHWAG_APP_ID}.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT brushwag)
# The menu entry and the manual are filled in at install time, when the
# final prefix is known: the manual names the installed folders, and the
# menu entry starts the launchers by their full installed path, so it works
# for any prefix, on PATH or not.
install(CODE "set(_bw_desktop_in \"${_bw_src}/packaging/${BRUSHWAG_APP_ID}.desktop.in\")
set(_bw_desktop_out \"${_bw_out}/${BRUSHWAG_APP_ID}.desktop\")
set(_bw_desktop_dest \"${CMAKE_INSTALL_DATADIR}/applications\")
set(_bw_desktop_bindir \"${CMAKE_INSTALL_BINDIR}\")
set(_bw_man_in \"${_bw_src}/packaging/brushwag.6.in\")
set(_bw_man_out \"${_bw_out}/brushwag.6\")
set(_bw_man_dest \"${CMAKE_INSTALL_MANDIR}/man6\")
set(MAN_VERSION \"${PROJECT_VERSION}\")
set(MAN_DATADIR \"${BRUSHWAG_INSTALL_DATADIR}\")
set(MAN_LIBEXECDIR \"${BRUSHWAG_INSTALL_LIBEXECDIR}\")
include(\"${_bw_src}/cmake/key_table.cmake\")
brushwag_key_table(\"${_bw_src}/packaging/keys.txt\" brushwag man MAN_KEYS_BRUSHWAG)
brushwag_key_table(\"${_bw_src}/packaging/keys.txt\" brushwag_early man MAN_KEYS_BRUSHWAG_EARLY)"
    COMPONENT brushwag)
install(CODE [[
    foreach(_bw_v MAN_DATADIR MAN_LIBEXECDIR _bw_man_dest _bw_desktop_dest _bw_desktop_bindir)
        if(NOT IS_ABSOLUTE "${${_bw_v}}")
            set(${_bw_v} "${CMAKE_INSTALL_PREFIX}/${${_bw_v}}")
        endif()
    endforeach()
    foreach(_bw_prog brushwag brushwag_early)
        set(_bw_exec "${_bw_desktop_bindir}/${_bw_prog}")
        if(_bw_exec MATCHES "[\n\r\t]")
            message(FATAL_ERROR "the menu entry cannot start a program under '${_bw_exec}'")
        endif()
        # An Exec= path with anything but plain characters is quoted, with
        # the quoting and the key file's own escapes applied in turn, and
        # % doubled, which the field codes would take.
        if(NOT _bw_exec MATCHES "^[A-Za-z0-9/._+-]+$")
            string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" _bw_exec "${_bw_exec}")
            string(REPLACE "\\" "\\\\" _bw_exec "${_bw_exec}")
            set(_bw_exec "\"${_bw_exec}\"")
        endif()
        string(REPLACE "%" "%%" _bw_exec "${_bw_exec}")
        string(TOUPPER "DESKTOP_EXEC_${_bw_prog}" _bw_key)
        set(${_bw_key} "${_bw_exec}")
    endforeach()
    foreach(_bw_f desktop man)
        file(READ "${_bw_${_bw_f}_in}" _bw_text)
        string(CONFIGURE "${_bw_text}" _bw_text @ONLY)
        file(WRITE "${_bw_${_bw_f}_out}" "${_bw_text}")
        file(INSTALL DESTINATION "${_bw_${_bw_f}_dest}" TYPE FILE FILES "${_bw_${_bw_f}_out}")
    endforeach()
]] COMPONENT brushwag)
# One page for both programs: brushwag_early(6) is a link to it, which man
# and the packaging tools follow from any folder (a .so request is read
# relative to the folder man runs in).
file(MAKE_DIRECTORY "${_bw_out}")
file(CREATE_LINK brushwag.6 "${_bw_out}/brushwag_early.6" SYMBOLIC)
install(FILES "${_bw_out}/brushwag_early.6"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man6" COMPONENT brushwag)

# Removes what the last `cmake --install` of this tree recorded in
# install_manifest.txt; give it the DESTDIR that the install had.
if(NOT TARGET uninstall)
    add_custom_target(uninstall
        COMMAND "${CMAKE_COMMAND}" "-DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt"
                "-DPREFIX=${CMAKE_INSTALL_PREFIX}"
                -P "${_bw_src}/packaging/uninstall.cmake"
        COMMENT "Removing the files listed in install_manifest.txt"
        VERBATIM)
endif()
