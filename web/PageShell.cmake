# The browser page around the WebAssembly build of pulsegym: the page itself, its side of the game
# (pre.js: the save folder in IndexedDB, the page's life, the notice strip), the web app manifest,
# the icons and the service worker that keeps a copy for offline play. Included by the top-level
# CMakeLists.txt in its Emscripten branch, after the pulsegym target exists; everything lands beside
# pulsegym.js/.wasm/.data in the build folder, which is then the whole site.
#
# The PNG icons are the packaging SVG drawn at 192 and 512 pixels (headless Chromium, transparent
# background); draw them again when the SVG changes.
set(PULSEGYM_WEB_SHELL ${CMAKE_CURRENT_LIST_DIR})

target_link_options(pulsegym PRIVATE "SHELL:--pre-js ${PULSEGYM_WEB_SHELL}/pre.js" "-lidbfs.js")
set_property(TARGET pulsegym APPEND PROPERTY LINK_DEPENDS ${PULSEGYM_WEB_SHELL}/pre.js)

foreach(shell_file index.html manifest.webmanifest sw.js icon-192.png icon-512.png)
  configure_file(${PULSEGYM_WEB_SHELL}/${shell_file} ${PROJECT_BINARY_DIR}/${shell_file} COPYONLY)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/io.pulsegym.PulseGym.svg ${PROJECT_BINARY_DIR}/icon.svg COPYONLY)
