# Runs a script of the import, export, reference and PDF commands in a fresh folder of the build
# tree: copies of the test images, PDF files made by tiff2pdf and Ghostscript, the per-user state
# (the registry file) and documents folder inside it, and for the PDF commands a plug-in folder of
# its own with a stand-in for the PDF builder beside the plug-in (started only on record).
# Compares the transcript as run_script.cmake does, then checks the written files with libtiff's
# and netpbm's tools.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR}/state ${WORKDIR}/documents)
foreach(name plan_a.tif plan.cg4 foreign_plan.json photo.png plan_b.tif)
  file(COPY_FILE ${DATA_DIR}/image/${name} ${WORKDIR}/${name})
endforeach()
set(ENV{JOV_STATE_DIR} ${WORKDIR}/state)
get_filename_component(script_name ${SCRIPT} NAME)
set(ENV{XDG_DOCUMENTS_DIR} ${WORKDIR}/documents)

# One shell command, given in pieces joined as they stand.
function(run_tool)
  string(JOIN "" command ${ARGN})
  execute_process(COMMAND sh -c "${command}" WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${command} failed")
  endif()
endfunction()

if(script_name STREQUAL "pdf_commands.jvs")
  # Two Group 4 pages (tiff2pdf), and a JPEG passed through by Ghostscript.
  run_tool("tifftopnm plan_a.tif > a.pbm && tifftopnm plan_b.tif > b.pbm && pnmtotiff -g4 a.pbm > a4.tif"
           " && pnmtotiff -g4 b.pbm > b4.tif && tiffcp a4.tif b4.tif pages.tif && tiff2pdf -o pages.pdf pages.tif")
  run_tool("pngtopnm photo.png | pnmscale -xsize 160 | pnmtojpeg > photo.jpg && gs -q -dNOPAUSE -dBATCH -dNOSAFER"
           " -sDEVICE=pdfwrite -o photo.pdf $(ls /usr/share/ghostscript/*/lib/viewjpeg.ps | head -1) -c '(photo.jpg) viewJPEG'")
  run_tool("head -c 900 pages.pdf > cut.pdf")
  # A plug-in folder of this run's own, the builder's stand-in beside the plug-in: the plug-in
  # finds the builder in the folder it was loaded from, and other tests use the shared one.
  string(REGEX MATCH "--module\\|[^|]*" module_option "${ARGS}")
  string(REPLACE "--module|" "" module "${module_option}")
  file(MAKE_DIRECTORY ${WORKDIR}/plugin)
  file(CREATE_LINK ${module} ${WORKDIR}/plugin/jovrx.so SYMBOLIC)
  file(TOUCH ${WORKDIR}/plugin/JovImageDoc.exe)
  string(REPLACE "${module_option}" "--module|${WORKDIR}/plugin/jovrx.so" ARGS "${ARGS}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/run_script.cmake)

if(script_name STREQUAL "raster_import.jvs")
  # The export in the stripped TIFF format holds the imported picture.
  execute_process(COMMAND sh -c "tifftopnm exported.tif > exported.pnm && tifftopnm plan.cg4.TIF | cmp - exported.pnm"
                  WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "exported.tif does not hold the imported picture")
  endif()
  # The CALS export starts with its type I header.
  file(READ ${WORKDIR}/exported.cg4 header LIMIT 9)
  if(NOT header MATCHES "^srcdocid:")
    message(FATAL_ERROR "exported.cg4 is not a CALS file: ${header}")
  endif()
else()
  # The page images equal the pages; the builder's list names TIFF copies of every image.
  run_tool("tifftopnm pages_1.tif | cmp - a.pbm && tifftopnm pages_2.tif | cmp - b.pbm")
  run_tool("jpegtopnm photo_1.jpg | cmp - \$(jpegtopnm photo.jpg > photo.pnm && echo photo.pnm)")
  file(STRINGS ${WORKDIR}/state/registry.txt values)
  set(images 0)
  foreach(line IN LISTS values)
    if(line MATCHES "^SOFTWARE\\\\\\\\JOV\\\\\\\\JOVImageDoc\tImage([0-9]+)\t(.*)$")
      math(EXPR images "${images} + 1")
      run_tool("tiffinfo '${CMAKE_MATCH_2}' | grep -q 'Image Width'")
    endif()
  endforeach()
  if(NOT images EQUAL 5 OR NOT values MATCHES "JOVImageDoc	PDF	album.txt.pdf" OR values MATCHES "stale")
    message(FATAL_ERROR "the builder's list is not the 5 images of album.txt.pdf: ${values}")
  endif()
endif()
