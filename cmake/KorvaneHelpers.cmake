# One way to add a library, a test or a benchmark, used by every area.

set(KORVANE_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

# Qt headers that nearly every translation unit pulls in; precompiled per target.
set(KORVANE_PCH_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QByteArray>
  <QtCore/QVariant> <QtCore/QDateTime> <QtCore/QJsonObject> <QtCore/QJsonArray>
  <QtCore/QJsonDocument> <QtCore/QLoggingCategory> <QtCore/QPointer> <QtCore/QTimer>
  <functional> <memory> <optional> <variant> <vector>)

function(_korvane_common target)
  target_compile_options(${target} PRIVATE ${KORVANE_WARNINGS})
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY)
  target_precompile_headers(${target} PRIVATE ${KORVANE_PCH_HEADERS})
endfunction()

# korvane_add_library(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [INCLUDE_DIR <dir>])
# Static library; its include root is the given folder (default: the source folder's
# parent, so headers are included as "area/file.h").
function(korvane_add_library name)
  cmake_parse_arguments(ARG "" "INCLUDE_DIR" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(NOT ARG_INCLUDE_DIR)
    set(ARG_INCLUDE_DIR "${PROJECT_SOURCE_DIR}/src")
  endif()
  target_include_directories(${name} PUBLIC ${ARG_INCLUDE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  _korvane_common(${name})
endfunction()

# korvane_add_test(<name> SOURCES ... [DEPS ...] [LABELS ...] [ENV ...])
# One executable per area; CTest runs it on the offscreen platform.
function(korvane_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test korvane_test_support ${ARG_DEPS})
  _korvane_common(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=korvane.*.debug=false;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1;${ARG_ENV}")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# korvane_add_bench(<name> SOURCES ... [DEPS ...])
function(korvane_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_DEPS})
  _korvane_common(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)
endfunction()

# Adds every listed subfolder that has a CMakeLists.txt, so areas can land one by one.
function(korvane_add_areas)
  foreach(dir ${ARGN})
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# korvane_add_area_library(<name> [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# A library made of every source below the current folder, so that adding a file
# never means editing a list that another area also edits.
function(korvane_add_area_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  korvane_add_library(${name} SOURCES ${sources}
    PUBLIC_DEPS ${ARG_PUBLIC_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
endfunction()

# korvane_add_area_test(<name> [DEPS ...] [ENV ...])
# One test executable per area made of every test source in the folder; each file
# registers its test classes with KORVANE_TEST and the shared main runs them all.
function(korvane_add_area_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS;ENV;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  korvane_add_test(${name} SOURCES ${sources} DEPS korvane_test_main ${ARG_DEPS}
    ENV ${ARG_ENV} LABELS ${ARG_LABELS} TIMEOUT ${ARG_TIMEOUT})
endfunction()

# --- Layering: a library made of chosen subfolders -----------------------------------
# korvane_add_area_library_of(<name> FOLDERS <subfolder>... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Like korvane_add_area_library, but made of every source below the given subfolders
# of the current folder only, so that one folder holds a feature's logic library
# (data, domain, application) and its screens library (presentation).
function(korvane_add_area_library_of name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  set(sources)
  foreach(folder ${ARG_FOLDERS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.qrc")
    list(APPEND sources ${found})
  endforeach()
  korvane_add_library(${name} SOURCES ${sources}
    PUBLIC_DEPS ${ARG_PUBLIC_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
endfunction()
