# Runs the burn script in a fresh folder of the build tree holding a copy of one entity-walk
# fixture drawing (DRAWING, without ".dxf"), then compares the transcript as run_script.cmake does.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(COPY_FILE ${DATA_DIR}/dxf_fixtures/${DRAWING}.dxf ${WORKDIR}/${DRAWING}.dxf)
include(${CMAKE_CURRENT_LIST_DIR}/run_script.cmake)
