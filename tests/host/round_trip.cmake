# Runs the round-trip script in a fresh folder of the build tree holding a copy of the source
# drawing, then compares the transcript as run_script.cmake does.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(COPY_FILE ${SOURCE_DIR}/round_trip_source.dxf ${WORKDIR}/round_trip_source.dxf)
include(${CMAKE_CURRENT_LIST_DIR}/run_script.cmake)
