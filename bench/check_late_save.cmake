# Makes the late save with MAKER in DATA_DIR, then plays SCRIPT on it with GAME (headless, no
# --fresh): the test fails when either does not exit 0.
file(REMOVE_RECURSE ${DATA_DIR})
execute_process(COMMAND ${MAKER} --data-dir ${DATA_DIR} --resources ${RESOURCES} RESULT_VARIABLE made
                OUTPUT_VARIABLE made_output ERROR_VARIABLE made_output)
message(STATUS "${made_output}")
if(NOT made EQUAL 0)
  message(FATAL_ERROR "the late save could not be made (exit ${made})")
endif()
execute_process(COMMAND ${GAME} --headless --script ${SCRIPT} --data-dir ${DATA_DIR} --resources ${RESOURCES}
                RESULT_VARIABLE played OUTPUT_VARIABLE played_output ERROR_VARIABLE played_error)
message(STATUS "${played_output}")
if(NOT played EQUAL 0)
  message(FATAL_ERROR "the late save is not what it should be (exit ${played}):\n${played_error}")
endif()
