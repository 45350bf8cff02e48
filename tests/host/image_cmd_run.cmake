# Runs an image command script in a fresh folder of the build tree holding a copy of the sample
# drawing and its scanned sheet, so that the files the commands write stay out of the sources.
# Then compares the transcript as run_script.cmake does.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
foreach(name scanned_plan.dxf scanned_plan.tif)
  file(COPY_FILE ${SAMPLES_DIR}/${name} ${WORKDIR}/${name})
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/run_script.cmake)
