# Runs the conversion script in a fresh folder of the build tree holding a copy of the sheet and
# its drawing, then compares the transcript as run_script.cmake does.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
foreach(name convert_deseg_sheet.tif convert_deseg_sheet.dxf)
  file(COPY_FILE ${SOURCE_DIR}/${name} ${WORKDIR}/${name})
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/run_script.cmake)
