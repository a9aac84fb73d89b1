# The WebAssembly build (the `web` preset, Emscripten): the libraries come from the prefix that
# scripts/web-deps.sh fills, the JSON headers from the host, and the program is linked with its
# resources packed beside it as a preloaded file system.

set(PULSEGYM_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Where scripts/web-deps.sh installed the WebAssembly libraries")
foreach(library SDL2 SDL2_ttf SDL2_image freetype sqlite3)
  if(NOT EXISTS "${PULSEGYM_WEB_DEPS}/lib/lib${library}.a")
    message(FATAL_ERROR "the WebAssembly libraries are not in ${PULSEGYM_WEB_DEPS} (lib${library}.a is "
                        "missing): run scripts/web-deps.sh first")
  endif()
endforeach()

# The browser has neither tests to run nor a terminal to fuzz in.
if(PULSEGYM_FUZZ)
  message(FATAL_ERROR "the fuzz targets do not build for WebAssembly")
endif()
set(PULSEGYM_TESTS OFF CACHE BOOL "Build the tests" FORCE)
set(PULSEGYM_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)

# Emscripten looks only inside its own system root; the prefix is a second one, searched first. Its
# system root holds an SDL2 package file of its own that would fetch SDL from the internet
# (-sUSE_SDL=2): the SDL packages are named by folder.
list(PREPEND CMAKE_FIND_ROOT_PATH "${PULSEGYM_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${PULSEGYM_WEB_DEPS}")
foreach(package SDL2 SDL2_ttf SDL2_image)
  set(${package}_DIR "${PULSEGYM_WEB_DEPS}/lib/cmake/${package}" CACHE PATH "" FORCE)
endforeach()

find_package(SQLite3 REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
# SDL2_image reads PNG with its own bundled reader here, yet its package file still asks for libpng
# unless a PNG target exists; an empty one stands in.
if(NOT TARGET PNG::PNG)
  add_library(PNG::PNG INTERFACE IMPORTED)
endif()
find_package(SDL2_image CONFIG REQUIRED)
# Built static, the add-ons name only their -static targets.
foreach(library SDL2_ttf SDL2_image)
  if(TARGET ${library}::${library}-static AND NOT TARGET ${library}::${library})
    add_library(${library}::${library} INTERFACE IMPORTED)
    set_target_properties(${library}::${library} PROPERTIES INTERFACE_LINK_LIBRARIES ${library}::${library}-static)
  endif()
endforeach()

# nlohmann's JSON is headers only; its folder alone is taken from the host, never /usr/include whole
# (the host's C library headers would shadow Emscripten's).
find_path(PULSEGYM_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT PULSEGYM_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found on the host (install nlohmann-json3-dev)")
endif()
set(web_include "${PROJECT_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${web_include}")
file(CREATE_LINK "${PULSEGYM_JSON_INCLUDE}/nlohmann" "${web_include}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${web_include}")

# A template with bad JSON is refused through an exception; without catching it would abort.
add_compile_options(-fexceptions)
# Emscripten predefines the old `unix` macro, which would rename variables of that name.
add_compile_options(-Uunix)
add_link_options(-fexceptions)

# Links `target` as pulsegym.js + .wasm + .data: the resources at /resources (found there by the
# usual search, the program standing in /) and the host's text font where the game looks for it.
function(pulsegym_web_program target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  file(WRITE ${PROJECT_BINARY_DIR}/web-library-functions.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    # SDL's audio back end calls these from its JavaScript; Emscripten's own SDL port would add them.
    # Their names start with a dollar sign, so they travel in a file rather than through the shell.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_BINARY_DIR}/web-library-functions.json"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/resources@/resources")
  file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*)
  set(font_folder /usr/share/fonts/truetype/dejavu)
  foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
    if(EXISTS ${font_folder}/${font})
      target_link_options(${target} PRIVATE "SHELL:--preload-file ${font_folder}/${font}@${font_folder}/${font}")
      list(APPEND resource_files ${font_folder}/${font})
    else()
      message(WARNING "${font_folder}/${font} not found (fonts-dejavu-core): the web build draws no text in it")
    endif()
  endforeach()
  # Emscripten's JavaScript optimizer needs the acorn module, which Debian installs where only its
  # own node looks: another node (such as NodeSource's) is shown the folder.
  execute_process(COMMAND node -e "require.resolve('acorn')" RESULT_VARIABLE acorn_missing OUTPUT_QUIET ERROR_QUIET)
  if(acorn_missing AND EXISTS /usr/share/nodejs/acorn)
    set_property(TARGET ${target} PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
  endif()
  # The packed file system is written by the link: a changed resource links again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${resource_files})
endfunction()
