# Runs a script of image saving in a fresh folder of the build tree: copies of the test images,
# and a drawing (made by save_setup.jvs) whose image file has been removed. Then compares the
# transcript as run_script.cmake does.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
foreach(name plan_a.tif plan_b.tif)
  file(COPY_FILE ${DATA_DIR}/image/${name} ${WORKDIR}/${name})
endforeach()
file(COPY_FILE ${DATA_DIR}/image/plan_b.tif ${WORKDIR}/gone.tif)
string(REPLACE "|" ";" setup_arguments "${ARGS}")
execute_process(COMMAND ${JOVHOST} ${setup_arguments} ${SOURCE_DIR}/save_setup.jvs
  WORKING_DIRECTORY ${WORKDIR} OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE setup)
if(NOT setup EQUAL 0 OR NOT EXISTS ${WORKDIR}/gone.json)
  message(FATAL_ERROR "save_setup.jvs did not make gone.json")
endif()
file(REMOVE ${WORKDIR}/gone.tif)
include(${CMAKE_CURRENT_LIST_DIR}/run_script.cmake)
