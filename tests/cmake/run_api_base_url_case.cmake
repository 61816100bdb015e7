# Runs the configure check of API_BASE_URL on one value (-DVALUE=...).
include("${KORVANE_CMAKE_DIR}/KorvaneBuildConfig.cmake")
korvane_check_api_base_url("${VALUE}")
message(STATUS "API_BASE_URL accepted: \"${VALUE}\"")
