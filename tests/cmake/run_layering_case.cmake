# cmake -DCASE=<case> -DTREE=<dir> -DBUILD=<dir> -DKORVANE_CMAKE_DIR=<dir> -DGENERATOR=<g>
#       [-DEXPECT=<regex>] -P run_layering_case.cmake
# Configures the layering tree for one case. Without EXPECT the configure must succeed;
# with it, it must fail and its output, its line breaks undone, must match EXPECT.
execute_process(
  COMMAND "${CMAKE_COMMAND}" --fresh -S "${TREE}" -B "${BUILD}" -G "${GENERATOR}"
    "-DKORVANE_CMAKE_DIR=${KORVANE_CMAKE_DIR}" "-DLAYERING_CASE=${CASE}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
# CMake wraps a message across lines; a name or an arrow must not depend on where.
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
if(NOT EXPECT)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the ${CASE} tree should configure:\n${output}")
  endif()
  return()
endif()
if(status EQUAL 0)
  message(FATAL_ERROR "the ${CASE} tree should fail to configure:\n${output}")
endif()
if(NOT flat MATCHES "${EXPECT}")
  message(FATAL_ERROR "the ${CASE} tree failed without the expected message '${EXPECT}':\n${output}")
endif()
