# The data folder's MANIFEST, written by the generator, names every file of
# game data. The install rules and `make run` take only those files, so a
# debug.log or anything else left lying in the folder never reaches an
# install or a player's working folder.
#
# brushwag_data_manifest(<data dir> <out var>) sets <out var> to the listed
# paths, relative to <data dir>, and stops with an error when the manifest
# is missing, names a path outside the folder, or names a file that is not
# there as a regular file.
function(brushwag_data_manifest dir out)
    set(manifest "${dir}/MANIFEST")
    if(NOT EXISTS "${manifest}")
        message(FATAL_ERROR "${manifest} is missing: run the generator "
            "(/usr/bin/python3 tools/gen/generate.py --out <data dir>)")
    endif()
    file(STRINGS "${manifest}" lines)
    set(files "")
    foreach(line IN LISTS lines)
        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        endif()
        # Plain relative names only: no absolute path, no . or .. step, no
        # backslash or list separator that CMake would read as something else.
        if(line MATCHES "^/" OR line MATCHES "(^|/)\\.\\.?(/|$)" OR line MATCHES "//"
           OR line MATCHES "[\\\\;]")
            message(FATAL_ERROR "${manifest}: '${line}' is not a plain path inside the data folder")
        endif()
        # A regular file, not a link, a folder or a FIFO (copying one would
        # block the install for ever); CMake itself cannot tell a FIFO.
        set(path "${dir}/${line}")
        set(regular 1)
        if(IS_SYMLINK "${path}" OR NOT EXISTS "${path}")
            set(regular 0)
        else()
            execute_process(COMMAND test -f "${path}" RESULT_VARIABLE regular_rc)
            if(NOT regular_rc EQUAL 0)
                set(regular 0)
            endif()
        endif()
        if(NOT regular)
            message(FATAL_ERROR "${manifest} lists '${line}', which is not a file in ${dir}: "
                "regenerate the data")
        endif()
        list(APPEND files "${line}")
    endforeach()
    if(NOT files)
        message(FATAL_ERROR "${manifest} lists no files")
    endif()
    set(${out} "${files}" PARENT_SCOPE)
endfunction()

# The game's own entries at the top of the data folder (gfx, snd.lst, ...):
# what the launcher links into a working folder. The icons belong to the
# desktop, not to the game, and prompts/ holds other builds' pictures.
function(brushwag_data_entries files out)
    set(entries "")
    foreach(f IN LISTS files)
        string(REGEX REPLACE "/.*" "" top "${f}")
        # The launcher keeps them as one shell word each.
        if(NOT top MATCHES "^[A-Za-z0-9_][A-Za-z0-9._+-]*$")
            message(FATAL_ERROR "data entry '${top}': only letters, digits and ._+- "
                "are allowed at the top of the data folder")
        endif()
        if(NOT top MATCHES "^(icons|prompts)$")
            list(APPEND entries "${top}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES entries)
    list(SORT entries)
    set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# The title and config pictures come in sets of words (tools/gen/pictures.py):
# gfx/ holds the keyboard's, prompts/<set>/gfx/ each other set's under the
# same names. brushwag_prompt_source(<files> <set> <name> <out var>) sets
# <out var> to the file of the data folder that stands for <name> (a path
# such as gfx/title_320.png) in that set: the set's own picture where it
# has one, <name> itself otherwise.
function(brushwag_prompt_source files words name out)
    set(source "${name}")
    # list(FIND), not IN_LIST: the install scripts run under old policies.
    list(FIND files "prompts/${words}/${name}" at)
    if(NOT words STREQUAL "keyboard" AND at GREATER -1)
        set(source "prompts/${words}/${name}")
    endif()
    set(${out} "${source}" PARENT_SCOPE)
endfunction()
