# One way to add a library, a test or a benchmark, used by every area.

include_guard(GLOBAL)

set(KORVANE_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
  # GCC names a coroutine frame's type after the function, so a coroutine that keeps a
  # file-local logging category or helper across a suspension "uses the anonymous
  # namespace"; the frame never leaves its translation unit, the warning is noise.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)

# Qt and standard headers that nearly every translation unit pulls in. They are
# precompiled once, by korvane_pch, and every target reuses that one header: a header
# per target cost a third of the build. The list only speeds builds up; every file
# still includes what it uses.
set(KORVANE_PCH_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QByteArray>
  <QtCore/QVariant> <QtCore/QDateTime> <QtCore/QJsonObject> <QtCore/QJsonArray>
  <QtCore/QJsonDocument> <QtCore/QLoggingCategory> <QtCore/QPointer> <QtCore/QTimer>
  <functional> <memory> <optional> <variant> <vector>)

function(_korvane_reject_unparsed function_name)
  if(ARGN)
    message(FATAL_ERROR "${function_name}: unexpected arguments: ${ARGN}")
  endif()
endfunction()

function(_korvane_common target)
  target_compile_options(${target} PRIVATE ${KORVANE_WARNINGS})
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY)
  if(TARGET korvane_pch AND NOT target STREQUAL "korvane_pch")
    target_precompile_headers(${target} REUSE_FROM korvane_pch)
  endif()
endfunction()

# The one precompiled header. Its target carries the compile settings that every
# reusing target shares (language level, position-independent code, sanitizers, the
# Qt core definitions); a target whose settings differ would make the compiler refuse
# the header, which -Winvalid-pch reports.
function(_korvane_add_pch_target)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/korvane_pch.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// Holds the shared precompiled header.\n")
  add_library(korvane_pch OBJECT "${source}")
  target_link_libraries(korvane_pch PRIVATE Qt6::Core)
  target_compile_options(korvane_pch PRIVATE ${KORVANE_WARNINGS})
  target_compile_definitions(korvane_pch PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY)
  target_precompile_headers(korvane_pch PRIVATE ${KORVANE_PCH_HEADERS})
  set_target_properties(korvane_pch PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
endfunction()

# --- The tests' and tools' precompiled headers -------------------------------------------
# Test programs and tools are one or two batches each, compiled at -O0, where parsing the
# Qt headers is most of a batch. Two headers, built once in the tests' folder with the
# tests' flags, are reused by every target below tests/ and tools/
# (korvane_share_test_pch): one for what links Qt's test library, one for the tools that
# do not, since the test library's headers change with the modules a target links and
# would not compile into a tool. The lists only speed builds up; every file still
# includes what it uses (scripts/check-includes builds without them).
set(KORVANE_TOOL_PCH_HEADERS ${KORVANE_PCH_HEADERS}
  <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QBoxLayout>
  <QtWidgets/QAbstractButton> <QtWidgets/QFrame> <QCoro/QCoroTask>
  <algorithm> <stdexcept>)
# Every file that reuses a header loads all of it, a cost that grows with its size, so
# the tests' one names QTest and QSignalSpy rather than the test module's header, which
# brings the whole of QtCore: that made it 265 MB instead of 191 and its load more than a
# second longer per file. The QtCore classes many tests name (temporary folders, files,
# JSON) are small beside what the header already holds and gained nothing measurable.
set(KORVANE_TEST_PCH_HEADERS
  <QtTest/QTest> <QtTest/QSignalSpy> <QtWidgets/QApplication> <QtWidgets/QWidget>
  <QtWidgets/QLabel> <QtWidgets/QBoxLayout> <QtWidgets/QAbstractButton> <QtWidgets/QFrame>
  <QtNetwork/QNetworkAccessManager> <QtNetwork/QNetworkReply> <QtNetwork/QTcpServer>
  <QtNetwork/QTcpSocket> <QtNetwork/QSslConfiguration>
  <QCoro/QCoroTask> <QCoro/QCoroSignal> <QCoro/QCoroNetworkReply>
  <algorithm> <functional> <memory> <optional> <stdexcept> <variant> <vector>)

# Qt's test library gives every target its own build and source folders as macros that
# its headers test, so no two targets could share one header; nothing here finds test
# data through them (QFINDTESTDATA), so they are dropped.
set(KORVANE_TEST_PCH_OPTIONS -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

function(_korvane_add_shared_pch name)
  cmake_parse_arguments(ARG "" "" "HEADERS;DEPS" ${ARGN})
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// Holds a shared precompiled header.\n")
  add_library(${name} OBJECT "${source}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_compile_options(${name} PRIVATE ${KORVANE_WARNINGS} ${KORVANE_TEST_PCH_OPTIONS})
  target_compile_definitions(${name} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY)
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
endfunction()

# Called in tests/ after its compile options are set, so the headers are built with them.
# Trees without batches share korvane_pch instead.
function(korvane_add_test_pch_targets)
  if(TARGET korvane_pch OR CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  _korvane_add_shared_pch(korvane_test_pch HEADERS ${KORVANE_TEST_PCH_HEADERS}
    DEPS Qt6::Test Qt6::Widgets Qt6::Network QCoro6::Core QCoro6::Network)
  _korvane_add_shared_pch(korvane_tool_pch HEADERS ${KORVANE_TOOL_PCH_HEADERS}
    DEPS Qt6::Widgets QCoro6::Core)
endfunction()

# What a target links itself, privately or not; $<LINK_ONLY:x> counts as x, other
# generator expressions and "::@" markers are left out.
function(_korvane_direct_links target out)
  set(links)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(found ${target} ${property})
    if(found)
      foreach(link ${found})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(NOT link MATCHES "\\$<" AND NOT link MATCHES "^::@")
          list(APPEND links ${link})
        endif()
      endforeach()
    endif()
  endforeach()
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# Every library a target links, directly or through the tree's own libraries.
function(_korvane_linked_closure target out)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    _korvane_direct_links(${current} links)
    foreach(link ${links})
      if(link IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${link})
      if(TARGET ${link})
        get_target_property(imported ${link} IMPORTED)
        if(NOT imported)
          list(APPEND pending ${link})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# korvane_share_test_pch(<folder>...): called once, after every area is added. Every
# compiled target below the given folders reuses korvane_test_pch if it links Qt's test
# library (itself or through the test support), korvane_tool_pch otherwise, whichever
# way it was added.
function(korvane_share_test_pch)
  if(NOT TARGET korvane_test_pch)
    return()
  endif()
  set(folders ${ARGN})
  while(folders)
    list(POP_FRONT folders folder)
    get_directory_property(targets DIRECTORY "${folder}" BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(target MATCHES "^korvane_(test|tool)_pch$"
          OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        continue()
      endif()
      _korvane_linked_closure(${target} closure)
      if("Qt6::Test" IN_LIST closure)
        set(pch korvane_test_pch)
      elseif("Qt6::Widgets" IN_LIST closure)
        set(pch korvane_tool_pch)
      else()
        # A helper process of Qt Core alone: the headers' module macros would not match.
        continue()
      endif()
      target_compile_options(${target} PRIVATE ${KORVANE_TEST_PCH_OPTIONS})
      target_precompile_headers(${target} REUSE_FROM ${pch})
      # Loading the header costs seconds a file; moc's output for the headers is a few
      # hundred lines and cheaper without it.
      get_target_property(binary_dir ${target} BINARY_DIR)
      set_source_files_properties("${binary_dir}/${target}_autogen/mocs_compilation.cpp"
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endforeach()
    get_directory_property(children DIRECTORY "${folder}" SUBDIRECTORIES)
    list(APPEND folders ${children})
  endwhile()
endfunction()

# korvane_add_library(<name> [STATIC] SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [INCLUDE_DIR <dir>])
# Static library in the shipped build; shared where KORVANE_SHARED_LIBS asks for it (the
# test build) unless STATIC is given, so that each test executable links small libraries instead of carrying
# its whole dependency closure. Its include root is the given folder (default: src/, so
# headers are included as "area/file.h").
function(korvane_add_library name)
  cmake_parse_arguments(ARG "STATIC" "INCLUDE_DIR" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  _korvane_reject_unparsed(korvane_add_library ${ARG_UNPARSED_ARGUMENTS})
  if(KORVANE_SHARED_LIBS AND NOT ARG_STATIC)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  if(NOT ARG_INCLUDE_DIR)
    set(ARG_INCLUDE_DIR "${PROJECT_SOURCE_DIR}/src")
  endif()
  target_include_directories(${name} PUBLIC ${ARG_INCLUDE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  _korvane_common(${name})
endfunction()

# korvane_add_executable(<name> SOURCES ... [DEPS ...])
# A program of the tree that is not a test: the application, tools, helper processes.
function(korvane_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  _korvane_reject_unparsed(korvane_add_executable ${ARG_UNPARSED_ARGUMENTS})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  _korvane_common(${name})
endfunction()

# korvane_add_test(<name> SOURCES ... [DEPS ...] [LABELS ...] [ENV ...] [TIMEOUT <s>])
# One executable per area; CTest runs it on the offscreen platform.
function(korvane_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS;ENV" ${ARGN})
  _korvane_reject_unparsed(korvane_add_test ${ARG_UNPARSED_ARGUMENTS})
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

# korvane_split_test(<test> <part> CLASSES <class>...)
# Runs the named classes of a test executable as a test of their own, <test>_<part>,
# and leaves them out of <test>: a long area then runs on several cores, and no one
# CTest entry nears its time-out.
function(korvane_split_test test part)
  cmake_parse_arguments(ARG "" "" "CLASSES" ${ARGN})
  _korvane_reject_unparsed(korvane_split_test ${ARG_UNPARSED_ARGUMENTS})
  list(JOIN ARG_CLASSES "," classes)
  get_test_property(${test} ENVIRONMENT environment)
  get_test_property(${test} TIMEOUT timeout)
  get_test_property(${test} LABELS labels)
  # The executable's own environment, without what earlier splits told it to skip.
  set(kept)
  foreach(entry ${environment})
    if(NOT entry MATCHES "^KORVANE_TEST_SKIP=")
      list(APPEND kept "${entry}")
    endif()
  endforeach()
  add_test(NAME ${test}_${part} COMMAND ${test})
  set_tests_properties(${test}_${part} PROPERTIES TIMEOUT ${timeout}
    ENVIRONMENT "${kept};KORVANE_TEST_ONLY=${classes}")
  if(labels)
    set_tests_properties(${test}_${part} PROPERTIES LABELS "${labels}")
  endif()
  get_property(skipped TEST ${test} PROPERTY KORVANE_SKIPPED_CLASSES)
  list(APPEND skipped ${ARG_CLASSES})
  set_property(TEST ${test} PROPERTY KORVANE_SKIPPED_CLASSES ${skipped})
  list(JOIN skipped "," skippedText)
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${kept};KORVANE_TEST_SKIP=${skippedText}")
endfunction()

# korvane_add_bench(<name> SOURCES ... [DEPS ...])
function(korvane_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  _korvane_reject_unparsed(korvane_add_bench ${ARG_UNPARSED_ARGUMENTS})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_DEPS})
  _korvane_common(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)
endfunction()

# korvane_add_areas(<folder> ...)
# Adds the listed subfolders in the given order. Every listed folder must exist with a
# CMakeLists.txt, and every subfolder that has one must be listed: a typo or a
# forgotten entry would otherwise leave code silently unbuilt.
function(korvane_add_areas)
  foreach(dir ${ARGN})
    if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      message(FATAL_ERROR "korvane_add_areas: no area '${dir}' in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
  endforeach()
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(child ${children})
    get_filename_component(dir "${child}" DIRECTORY)
    if(NOT dir IN_LIST ARGN)
      message(FATAL_ERROR "korvane_add_areas: area '${dir}' in ${CMAKE_CURRENT_SOURCE_DIR} is not listed")
    endif()
  endforeach()
  foreach(dir ${ARGN})
    add_subdirectory(${dir})
  endforeach()
endfunction()

# korvane_add_area_library(<name> [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# A library made of every source below the current folder, so that adding a file
# never means editing a list that another area also edits.
function(korvane_add_area_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  _korvane_reject_unparsed(korvane_add_area_library ${ARG_UNPARSED_ARGUMENTS})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  korvane_add_library(${name} SOURCES ${sources}
    PUBLIC_DEPS ${ARG_PUBLIC_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
endfunction()

# korvane_add_area_test(<name> [DEPS ...] [ENV ...] [LABELS ...] [TIMEOUT <s>])
# One test executable per area made of every test source in the folder; each file
# registers its test classes with KORVANE_TEST and the shared main runs them all.
function(korvane_add_area_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS;ENV;LABELS" ${ARGN})
  _korvane_reject_unparsed(korvane_add_area_test ${ARG_UNPARSED_ARGUMENTS})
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
  _korvane_reject_unparsed(korvane_add_area_library_of ${ARG_UNPARSED_ARGUMENTS})
  set(sources)
  foreach(folder ${ARG_FOLDERS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.qrc")
    list(APPEND sources ${found})
  endforeach()
  korvane_add_library(${name} SOURCES ${sources}
    PUBLIC_DEPS ${ARG_PUBLIC_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
endfunction()

# --- moc without the include search -----------------------------------------------------
# korvane_moc_without_include_search(): called once, after every area is added. Points
# AUTOMOC of every target of the tree at a moc that is not handed the Qt and system include folders
# (see cmake/moc_without_include_search.sh.in), whichever way the target was added.
function(korvane_moc_without_include_search)
  get_target_property(real_moc Qt6::moc IMPORTED_LOCATION)
  if(NOT real_moc)
    return()
  endif()
  set(KORVANE_REAL_MOC "${real_moc}")
  set(wrapper "${PROJECT_BINARY_DIR}/moc_without_include_search")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/moc_without_include_search.sh.in" "${wrapper}" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(folders "${PROJECT_SOURCE_DIR}")
  while(folders)
    list(POP_FRONT folders folder)
    get_directory_property(targets DIRECTORY "${folder}" BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
      endif()
    endforeach()
    get_directory_property(children DIRECTORY "${folder}" SUBDIRECTORIES)
    list(APPEND folders ${children})
  endwhile()
endfunction()

# --- Modules of the build tree ----------------------------------------------------------
# korvane_find_modules_in_build(<folder>...): called once, after every area is added. The
# client loads its content transfer from beside the application only; every program below
# the given folders that links the client (tests, tools, benches) is pointed at the
# build's module instead, whichever way it was added, and built after it.
function(korvane_find_modules_in_build)
  set(pointer korvane_modules_in_build)
  add_library(${pointer} OBJECT "${PROJECT_SOURCE_DIR}/tests/support/modules_in_build/modules_in_build.cpp")
  target_link_libraries(${pointer} PRIVATE korvane_network)
  target_compile_definitions(${pointer} PRIVATE
    KORVANE_CONTENT_TRANSFER_MODULE_PATH="$<TARGET_FILE:korvane_content_transfer>")
  set_target_properties(${pointer} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF)
  set(folders ${ARGN})
  while(folders)
    list(POP_FRONT folders folder)
    get_directory_property(targets DIRECTORY "${folder}" BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type STREQUAL "EXECUTABLE")
        continue()
      endif()
      _korvane_linked_closure(${target} links)
      if(korvane_network IN_LIST links)
        target_link_libraries(${target} PRIVATE ${pointer})
        add_dependencies(${target} korvane_content_transfer)
      endif()
    endforeach()
    get_directory_property(children DIRECTORY "${folder}" SUBDIRECTORIES)
    list(APPEND folders ${children})
  endwhile()
endfunction()
