# The browser build: the same game sources on the browser's own SDL, one
# page of ours, and the data the page loads from its own folder. Configured
# through emcmake (`make web`); the native build never reads this file.
#
#   page/        the page players get: index.html, brushwag.js, .wasm, .data,
#                and for installing and playing offline the manifest, two
#                icons and the service worker sw.js
#   test-page/   the same page with the test hooks and the shared random
#                number generator, for the browser test (ci/web.sh)

find_program(XMP xmp REQUIRED)
find_program(SOX sox REQUIRED)

# The browser cannot play the modules: each track is rendered once to OGG,
# one pass of the module, which the mixer loops as it loops the module at
# home. Mono at 16 kHz keeps the music near 300 KB.
set(WEB_MUSIC_RATE 16000 CACHE STRING "Sample rate of the rendered music")
set(WEB_STAGE ${CMAKE_CURRENT_BINARY_DIR}/stage)
set(WEB_DATA ${PROJECT_SOURCE_DIR}/data)

file(GLOB WEB_MODULES CONFIGURE_DEPENDS ${WEB_DATA}/music/*.mod)
# The keyboard's title and config pictures in gfx/, and the pad's under
# prompts/touch/gfx/: the page puts those in their place when it shows
# the pad.
file(GLOB WEB_PICTURES CONFIGURE_DEPENDS ${WEB_DATA}/gfx/*.png ${WEB_DATA}/prompts/touch/gfx/*.png)
file(GLOB WEB_EFFECTS CONFIGURE_DEPENDS ${WEB_DATA}/sound/*)
set(WEB_STAGED ${WEB_STAGE}/snd.lst)
foreach(mod ${WEB_MODULES})
    get_filename_component(track ${mod} NAME_WE)
    set(ogg ${WEB_STAGE}/music/${track}.ogg)
    add_custom_command(OUTPUT ${ogg}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_STAGE}/music
        COMMAND ${XMP} -q -f ${WEB_MUSIC_RATE} -o ${CMAKE_CURRENT_BINARY_DIR}/${track}.wav ${mod}
        COMMAND ${SOX} ${CMAKE_CURRENT_BINARY_DIR}/${track}.wav -c 1 -C -1 ${ogg}
        COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_CURRENT_BINARY_DIR}/${track}.wav
        DEPENDS ${mod} VERBATIM)
    list(APPEND WEB_STAGED ${ogg})
endforeach()
foreach(f ${WEB_PICTURES} ${WEB_EFFECTS})
    file(RELATIVE_PATH rel ${WEB_DATA} ${f})
    add_custom_command(OUTPUT ${WEB_STAGE}/${rel}
        COMMAND ${CMAKE_COMMAND} -E copy ${f} ${WEB_STAGE}/${rel}
        DEPENDS ${f} VERBATIM)
    list(APPEND WEB_STAGED ${WEB_STAGE}/${rel})
endforeach()
# The same sound list, its music lines naming the rendered tracks.
add_custom_command(OUTPUT ${WEB_STAGE}/snd.lst
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_STAGE}
    COMMAND sed -e "s/\\.mod$/.ogg/" ${WEB_DATA}/snd.lst > ${WEB_STAGE}/snd.lst
    DEPENDS ${WEB_DATA}/snd.lst VERBATIM)
add_custom_target(web_stage DEPENDS ${WEB_STAGED})

# The page's side of the platform is built with each page, so the test
# page's hooks (BRUSHWAG_WEB_TEST) reach it.
set(WEB_CORE_SOURCES ${GAME_SOURCES})
list(REMOVE_ITEM WEB_CORE_SOURCES src/web_platform.cpp)
add_library(brushwag_web_core STATIC ${WEB_CORE_SOURCES} ${LOG_SOURCES})
target_compile_definitions(brushwag_web_core PUBLIC BUTTON_MAP_${BUTTON_MAP_UPPER}=1)
target_include_directories(brushwag_web_core PUBLIC src)
target_link_libraries(brushwag_web_core PRIVATE brushwag_warnings)

# -sSTB_IMAGE: IMG_Load decodes PNG in the module itself, through the
# exported decoder calls; the data file is mounted at / so the game finds
# gfx/ and snd.lst where it looks at home.
set(WEB_LINK_OPTIONS -sSTB_IMAGE=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_stbi_load,_stbi_load_from_memory,_stbi_image_free
    "SHELL:--preload-file ${WEB_STAGE}@/")

function(brushwag_web_page target dir)
    add_executable(${target} src/bootmain.cpp src/web_platform.cpp ${ARGN})
    target_link_libraries(${target} PRIVATE brushwag_web_core brushwag_warnings)
    target_link_options(${target} PRIVATE ${WEB_LINK_OPTIONS})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME brushwag SUFFIX .js
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${dir})
    add_dependencies(${target} web_stage)
    # Relinked when the data changes, since the data file comes with the link.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${WEB_STAGED})
    # What makes it installable: the manifest and our own icons.
    configure_file(${PROJECT_SOURCE_DIR}/web/manifest.webmanifest
        ${CMAKE_CURRENT_BINARY_DIR}/${dir}/manifest.webmanifest COPYONLY)
    foreach(size 64 256)
        configure_file(${WEB_DATA}/icons/brushwag-${size}.png
            ${CMAKE_CURRENT_BINARY_DIR}/${dir}/brushwag-${size}.png COPYONLY)
    endforeach()
    # The page and the offline copy's worker, each with the sizes and sums
    # of the files as built; hashing them takes a moment, so it runs at
    # every build (and a file whose text is unchanged is left as it is).
    add_custom_target(${target}_worker ALL
        COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_CURRENT_BINARY_DIR}/${dir}
            -DPAGE_TEMPLATE=${PROJECT_SOURCE_DIR}/web/index.html -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/sw.js.in
            -P ${PROJECT_SOURCE_DIR}/cmake/web_version.cmake
        BYPRODUCTS ${CMAKE_CURRENT_BINARY_DIR}/${dir}/index.html ${CMAKE_CURRENT_BINARY_DIR}/${dir}/sw.js VERBATIM)
    add_dependencies(${target}_worker ${target})
endfunction()

brushwag_web_page(brushwag_web page)
brushwag_web_page(brushwag_web_test test-page tests/web/test_hooks.cpp tests/web/fixed_rand.cpp)
target_compile_definitions(brushwag_web_test PRIVATE BRUSHWAG_WEB_TEST=1)
target_include_directories(brushwag_web_test PRIVATE tests)
