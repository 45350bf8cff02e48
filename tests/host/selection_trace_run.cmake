# Runs jovhost on one selection script with the engine's call trace switched on, in a scratch
# folder holding the fixture sheet and drawings, and compares the transcript followed by the
# trace (from the first pick on; the activation before it is not the subject) with NAME.out.
# Paths of the build tree read "<build>" and those of the source folder "<source>".
string(REPLACE "|" ";" arguments "${ARGS}")
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(GLOB fixtures ${SOURCE_DIR}/selection_sheet.tif ${SOURCE_DIR}/selection_*.dxf)
file(COPY ${fixtures} DESTINATION ${WORKDIR})
set(trace ${WORKDIR}/trace.c)
set(ENV{DOVUVARO} ${trace})
execute_process(
  COMMAND ${JOVHOST} ${arguments} ${SOURCE_DIR}/${SCRIPT}
  WORKING_DIRECTORY ${WORKDIR}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
set(calls "")
if(EXISTS ${trace})
  file(READ ${trace} calls)
  string(FIND "${calls}" "    RasterEdit(REDIT_PICK_" start)
  if(start EQUAL -1)
    set(calls "")
  else()
    string(SUBSTRING "${calls}" ${start} -1 calls)
  endif()
endif()
set(actual "${out}--- stderr\n${err}--- exit ${rc}\n--- trace\n${calls}")
string(REPLACE "${BUILD_DIR}" "<build>" actual "${actual}")
string(REPLACE "${SOURCE_DIR}" "<source>" actual "${actual}")
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  file(WRITE ${ACTUAL} "${actual}")
  execute_process(COMMAND diff -u ${EXPECTED} ${ACTUAL} OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "transcript differs from ${EXPECTED}:\n${difference}")
endif()
