# Runs a script of the TIFF conversion in a fresh folder of the build tree holding a drawing whose
# image is in a format the host cannot show, beside copies of its other images; then compares the
# transcript as run_script.cmake does.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
foreach(name plan_a.tif photo.png plan.cg4 foreign_plan.json)
  file(COPY_FILE ${DATA_DIR}/image/${name} ${WORKDIR}/${name})
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/run_script.cmake)
