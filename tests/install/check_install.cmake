# Installs the build into a scratch prefix and plays the installed program there, from a folder
# outside the sources, without --resources: it must find share/pulsegym/resources by itself.
#
#   cmake -DBUILD_DIR=... -DSCRATCH=... -DBINDIR=bin -DDATADIR=share -DAPP_ID=... -DSCRIPT=...
#         -DVERSION=... [-DPROGRAM_ENVIRONMENT=a=1|b=2] -P check_install.cmake
#
# PROGRAM_ENVIRONMENT ("|"-separated) is set once cmake --install has run, so that it reaches the
# installed program only: an asan build's preloaded runtime would report cmake's own leaks.
foreach(required BUILD_DIR SCRATCH BINDIR DATADIR APP_ID SCRIPT VERSION)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "check_install.cmake needs -D${required}=...")
  endif()
endforeach()

set(prefix ${SCRATCH}/prefix)
set(data ${SCRATCH}/data)
set(elsewhere ${SCRATCH}/elsewhere)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${elsewhere})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} --prefix ${prefix} failed (${status}):\n${output}")
endif()
set(program ${prefix}/${BINDIR}/pulsegym)
set(resources ${prefix}/${DATADIR}/pulsegym/resources)
foreach(installed ${program} ${resources}/refdata/persondata.tsv ${prefix}/${DATADIR}/applications/${APP_ID}.desktop
        ${prefix}/${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg ${prefix}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml)
  if(NOT EXISTS ${installed})
    message(FATAL_ERROR "the install left out ${installed}:\n${output}")
  endif()
endforeach()

# Software centres and desktops read these; check them with the tools that judge them, when present.
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${prefix}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "appstreamcli finds fault with the installed metainfo:\n${output}")
  endif()
endif()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${prefix}/${DATADIR}/applications/${APP_ID}.desktop
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate finds fault with the installed desktop entry:\n${output}")
  endif()
endif()

string(REPLACE "|" ";" PROGRAM_ENVIRONMENT "${PROGRAM_ENVIRONMENT}")
foreach(setting ${PROGRAM_ENVIRONMENT})
  string(FIND "${setting}" "=" equals)
  string(SUBSTRING "${setting}" 0 ${equals} name)
  math(EXPR value_start "${equals} + 1")
  string(SUBSTRING "${setting}" ${value_start} -1 value)
  set(ENV{${name}} "${value}")
endforeach()

execute_process(COMMAND ${program} --version WORKING_DIRECTORY ${elsewhere}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT output STREQUAL "pulsegym ${VERSION}\n")
  message(FATAL_ERROR "${program} --version gave status ${status} and \"${output}\" "
                      "(expected \"pulsegym ${VERSION}\"):\n${errors}")
endif()

execute_process(
  COMMAND ${program} --headless --fresh --script ${SCRIPT} --clock "2026-12-23 10:00:00" --seed 7
          --data-dir ${data}
  WORKING_DIRECTORY ${elsewhere} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed program failed the script (status ${status}):\n${output}\n${errors}")
endif()
file(REAL_PATH ${resources} resources_found)
string(FIND "${errors}" "resources: ${resources_found}\n" found_at)
if(found_at EQUAL -1)
  message(FATAL_ERROR "the installed program did not take its resources from ${resources_found}:\n${errors}")
endif()
message(STATUS "the program installed in ${prefix} played on ${resources_found}:\n${output}")
file(REMOVE_RECURSE ${SCRATCH})
