# The raster snaps: unit tests on a drawing of the host stand-in, and scripts run by jovhost with
# the plug-in built with a scripted raster object snap in the engine in place of its own (the
# scripts of the engine's own snap are tests/host/raster_snap_real_*). A locale with a decimal
# comma is made in the build tree from the system's locale sources (Debian's locales package);
# the build stops when it cannot be made, and the tests that need it fail without it.
jov_test_folder(snaps test_support_rio)
jov_link_plugin(snaps_tests)
target_sources(snaps_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/snaps/scripted_raster_snap.cpp)
set(snap_locales ${CMAKE_CURRENT_BINARY_DIR}/snaps_locale)
add_custom_command(OUTPUT ${snap_locales}/de_DE.UTF-8/LC_NUMERIC
  COMMAND ${CMAKE_COMMAND} -E make_directory ${snap_locales}
  COMMAND localedef -i de_DE -f UTF-8 ${snap_locales}/de_DE.UTF-8
  VERBATIM)
add_custom_target(snap_locale DEPENDS ${snap_locales}/de_DE.UTF-8/LC_NUMERIC)
add_dependencies(snaps_tests snap_locale support_files)
target_compile_definitions(snaps_tests PRIVATE JOV_SUPPORT_DIR="${JOV_SUPPORT_DIR}"
  JOV_SNAP_LOCALES="${snap_locales}")

add_library(raster_snap_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/snaps/raster_snap_module.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/snaps/scripted_raster_snap.cpp)
jov_link_plugin(raster_snap_module)
set_target_properties(raster_snap_module PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugin)
add_dependencies(raster_snap_module support_files snap_locale)

# raster_snap_script(NAME LOCALE): tests/host/NAME.jvs on raster_snap_world.dxf
# (raster_snap_sheet.tif, 200 x 150 pixels, one drawing unit a pixel, lower-left corner at
# (10, 20)) with the locale in the environment, compared with NAME.out.
function(raster_snap_script name locale)
  add_test(NAME host_script.${name}
    COMMAND ${CMAKE_COMMAND} -E env JOV_SNAP_LOCALES=${snap_locales} LC_ALL=${locale}
      ${CMAKE_COMMAND} -DJOVHOST=$<TARGET_FILE:jovhost>
      "-DARGS=--module|$<TARGET_FILE:raster_snap_module>|--drawing|raster_snap_world.dxf"
      -DSCRIPT=${name}.jvs -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/host
      -DWORKDIR=${CMAKE_CURRENT_SOURCE_DIR}/host -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/host/${name}.out
      -DACTUAL=${CMAKE_CURRENT_BINARY_DIR}/${name}.actual -DBUILD_DIR=${CMAKE_BINARY_DIR}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/host/run_script.cmake)
endfunction()
raster_snap_script(raster_snap_transparent de_DE.UTF-8)
raster_snap_script(raster_snap_automatic C)
