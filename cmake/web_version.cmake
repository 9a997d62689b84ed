# Writes the page's service worker with a version made from the files it
# keeps, so that every change to them is a new worker.
#   cmake -DPAGE=dir -DTEMPLATE=sw.js.in -P web_version.cmake
set(sum "")
foreach(f index.html brushwag.js brushwag.wasm brushwag.data manifest.webmanifest brushwag-64.png brushwag-256.png)
    file(SHA256 ${PAGE}/${f} one)
    string(APPEND sum ${one})
endforeach()
string(SHA256 WEB_VERSION "${sum}")
string(SUBSTRING ${WEB_VERSION} 0 16 WEB_VERSION)
configure_file(${TEMPLATE} ${PAGE}/sw.js @ONLY)
