# Runs a colour script in a fresh folder of the build tree holding copies of the four-colour map
# and of an eight-colour sheet in RGB and with a palette, then compares the transcript as
# run_script.cmake does.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(COPY_FILE ${DATA_DIR}/image/map4.png ${WORKDIR}/map4.png)
file(COPY_FILE ${DATA_DIR}/image/map8.png ${WORKDIR}/map8.png)
file(COPY_FILE ${DATA_DIR}/image/map8_palette.png ${WORKDIR}/map8_palette.png)
include(${CMAKE_CURRENT_LIST_DIR}/run_script.cmake)
