# Runs an image command script in a fresh folder of the build tree holding a copy of the sample
# drawing and its scanned sheet, so that the files the commands write stay out of the sources,
# and copies of the files of SOURCE_DIR that EXTRA_FILES names ("|" between them). Then compares
# the transcript as run_script.cmake does.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
foreach(name scanned_plan.dxf scanned_plan.tif)
  file(COPY_FILE ${SAMPLES_DIR}/${name} ${WORKDIR}/${name})
endforeach()
string(REPLACE "|" ";" extra_files "${EXTRA_FILES}")
foreach(name IN LISTS extra_files)
  file(COPY_FILE ${SOURCE_DIR}/${name} ${WORKDIR}/${name})
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/run_script.cmake)
