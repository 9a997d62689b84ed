# Writes the page and its service worker with the build's own list of the
# files they load, each with its size and SHA-256 sum: the page checks its
# downloads against it, and the worker keeps each file under its sum, so a
# new build fetches only the files that changed.
#   cmake -DPAGE=dir -DPAGE_TEMPLATE=index.html -DTEMPLATE=sw.js.in -P web_version.cmake
function(file_list out)
    set(list "")
    foreach(f ${ARGN})
        file(SIZE ${PAGE}/${f} size)
        file(SHA256 ${PAGE}/${f} sum)
        string(APPEND list "${sep}\"${f}\": {\"size\": ${size}, \"sha256\": \"${sum}\"}")
        set(sep ",\n  ")
    endforeach()
    set(${out} "{\n  ${list}\n}" PARENT_SCOPE)
endfunction()

# The page loads these three itself.
file_list(WEB_FILES brushwag.js brushwag.wasm brushwag.data)
configure_file(${PAGE_TEMPLATE} ${PAGE}/index.html @ONLY)
file_list(WEB_FILES index.html brushwag.js brushwag.wasm brushwag.data manifest.webmanifest
    brushwag-64.png brushwag-256.png)
configure_file(${TEMPLATE} ${PAGE}/sw.js @ONLY)
