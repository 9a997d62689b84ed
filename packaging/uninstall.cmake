# Removes the files that `cmake --install` recorded, then the folders of our
# own that this leaves empty. Folders shared with other software
# (bin, share/applications, the icon theme) are never removed.
#   [DESTDIR=...] cmake -DMANIFEST=build/install_manifest.txt [-DPREFIX=/usr] -P packaging/uninstall.cmake
# The manifest lists paths without DESTDIR: give the same DESTDIR as the
# install had.
if(NOT MANIFEST)
    message(FATAL_ERROR "Pass -DMANIFEST=<build>/install_manifest.txt")
endif()
if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "${MANIFEST} does not exist: nothing was installed from this build tree")
endif()

file(STRINGS "${MANIFEST}" files)
set(own_dirs "")
set(failed 0)
foreach(f IN LISTS files)
    if(f STREQUAL "")
        continue()
    endif()
    set(installed "${f}")
    set(f "$ENV{DESTDIR}${f}")
    if(IS_SYMLINK "${f}" OR EXISTS "${f}")
        message(STATUS "Removing ${f}")
        file(REMOVE "${f}")
        if(IS_SYMLINK "${f}" OR EXISTS "${f}")
            message(WARNING "Could not remove ${f}")
            set(failed 1)
        endif()
    else()
        message(STATUS "Already gone: ${f}")
    endif()
    # The folders from the file up to the nearest one named brushwag are
    # ours. The walk reads the installed path, not the staged one, and stops
    # at the prefix: a DESTDIR or a source tree that happens to lie inside a
    # folder named brushwag must not make the shared folders ours.
    get_filename_component(dir "${installed}" DIRECTORY)
    set(chain "")
    while(dir AND NOT dir STREQUAL "/" AND NOT dir STREQUAL "${PREFIX}")
        list(APPEND chain "$ENV{DESTDIR}${dir}")
        get_filename_component(name "${dir}" NAME)
        if(name STREQUAL "brushwag")
            list(APPEND own_dirs ${chain})
            break()
        endif()
        get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
endforeach()

# Deepest first, so a folder's empty subfolders go before it.
list(REMOVE_DUPLICATES own_dirs)
list(SORT own_dirs)
list(REVERSE own_dirs)
foreach(d IN LISTS own_dirs)
    if(IS_DIRECTORY "${d}" AND NOT IS_SYMLINK "${d}")
        file(GLOB left "${d}/*" "${d}/.*")
        if(NOT left)
            message(STATUS "Removing empty folder ${d}")
            file(REMOVE_RECURSE "${d}")
        endif()
    endif()
endforeach()

if(failed)
    message(FATAL_ERROR "Some files could not be removed (permissions?)")
endif()
