# Runs jovhost on one script and compares standard output, standard error and the exit code with
# the expected transcript. ARGS holds the options before the script, separated by "|". A script
# named without a folder is taken from SOURCE_DIR when given. Paths of the build tree read
# "<build>", those of SOURCE_DIR "<source>" and the rest of the checkout "<project>" in the
# comparison.
string(REPLACE "|" ";" arguments "${ARGS}")
if(SOURCE_DIR AND EXISTS ${SOURCE_DIR}/${SCRIPT})
  set(SCRIPT ${SOURCE_DIR}/${SCRIPT})
endif()
execute_process(
  COMMAND ${JOVHOST} ${arguments} ${SCRIPT}
  WORKING_DIRECTORY ${WORKDIR}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
set(actual "${out}--- stderr\n${err}--- exit ${rc}\n")
string(REPLACE "${BUILD_DIR}" "<build>" actual "${actual}")
if(SOURCE_DIR)
  string(REPLACE "${SOURCE_DIR}" "<source>" actual "${actual}")
endif()
if(PROJECT_DIR)
  string(REPLACE "${PROJECT_DIR}" "<project>" actual "${actual}")
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  file(WRITE ${ACTUAL} "${actual}")
  execute_process(COMMAND diff -u ${EXPECTED} ${ACTUAL} OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "transcript differs from ${EXPECTED}:\n${difference}")
endif()
