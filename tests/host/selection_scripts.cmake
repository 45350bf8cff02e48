# The raster selection and the jigs end to end: jovhost runs the plug-in on a drawing of the
# fixture sheet (selection_sheet.tif, 2000 x 1500 pixels, 0.01 drawing units a pixel, lower-left
# corner at (0, 10)); each script's transcript and engine trace must equal its .out file.
# selection_script(NAME DRAWING [JOVHOST OPTIONS...])
function(selection_script name drawing)
  string(REPLACE ";" "|" arguments "--module;$<TARGET_FILE:jovrx>;--drawing;${drawing};${ARGN}")
  add_test(NAME host_script.${name}
    COMMAND ${CMAKE_COMMAND} -DJOVHOST=$<TARGET_FILE:jovhost> "-DARGS=${arguments}"
      -DSCRIPT=${name}.jvs -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/host
      -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/selection_work/${name}
      -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/host/${name}.out
      -DACTUAL=${CMAKE_CURRENT_BINARY_DIR}/${name}.actual -DBUILD_DIR=${CMAKE_BINARY_DIR}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/host/selection_trace_run.cmake)
endfunction()

selection_script(selection_modes selection_world.dxf)
selection_script(selection_view selection_world.dxf)
selection_script(selection_rotated selection_rotated.dxf)
selection_script(selection_ucs selection_world.dxf)
selection_script(selection_metric selection_world.dxf
                 --support ${CMAKE_CURRENT_SOURCE_DIR}/host/selection_metric)
selection_script(jig_drags selection_world.dxf)
