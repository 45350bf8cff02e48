# Runs the detach script in a fresh folder of the build tree holding a copy of a test image,
# compares the transcript as run_script.cmake does, then has ezdxf count the image entities and
# definitions of the saved drawing: there must be none. Without ezdxf the test says so and is
# counted as skipped (its skip expression); any other failure of the check fails it.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(COPY_FILE ${DATA_DIR}/image/plan_a.tif ${WORKDIR}/plan_a.tif)
include(${CMAKE_CURRENT_LIST_DIR}/run_script.cmake)
execute_process(
  COMMAND /usr/bin/python3 -c "import importlib.util, sys; sys.exit(importlib.util.find_spec('ezdxf') is None)"
  RESULT_VARIABLE missing)
if(NOT missing EQUAL 0)
  message("python3-ezdxf is not installed: the detached drawing is not checked")
  return()
endif()
execute_process(
  COMMAND /usr/bin/python3 -c "import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
left = len(doc.modelspace().query('IMAGE')) + len(doc.objects.query('IMAGEDEF'))
sys.exit(f'{left} image entities and definitions left in the drawing' if left else 0)"
    ${WORKDIR}/detached.dxf
  RESULT_VARIABLE checked ERROR_VARIABLE complaint)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "ezdxf on detached.dxf: ${complaint}")
endif()
