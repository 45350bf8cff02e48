# Runs the text command script in a fresh folder of the build tree holding the drawing
# text_commands.dxf and a copy of the scanned sheet it shows, then compares the transcript as
# run_script.cmake does.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(COPY_FILE ${SOURCE_DIR}/text_commands.dxf ${WORKDIR}/text_commands.dxf)
file(COPY_FILE ${SAMPLES_DIR}/scanned_plan.tif ${WORKDIR}/scanned_plan.tif)
include(${CMAKE_CURRENT_LIST_DIR}/run_script.cmake)
