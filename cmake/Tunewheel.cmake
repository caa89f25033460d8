# Shared helpers for the folders' CMakeLists.txt.

set(TW_TESTDATA_DIR "${CMAKE_SOURCE_DIR}/../shared/testdata" CACHE PATH "Test files written by others")

function(tw_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  # g++ 12 inlines libstdc++'s `"text" + std::string` and then, at -O3, takes
  # a memcpy inside the library for an overlapping one (-Wrestrict, GCC bug
  # 105329). The diagnostic is about the library's code, not ours, so it is
  # off for that compiler only.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(TW_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Qt's meta-object compiler runs for a target only when its folder declares
# a Qt object (Q_OBJECT, Q_GADGET, Q_NAMESPACE), and the resource compiler
# only when the folder holds a .qrc file: elsewhere they would scan every
# source and compile an empty file for each target. The folder is read when
# cmake runs: a folder that gains its first Qt object needs cmake run again
# (a fresh build directory always reads it).
function(tw_qt_autogen target)
  # The folders of the target's sources: a folder's CMakeLists.txt may build
  # sources of its subfolders (app/window, app/desktop).
  get_target_property(targetSources ${target} SOURCES)
  set(folders ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(source ${targetSources})
    get_filename_component(folder ${source} DIRECTORY)
    if(folder)
      list(APPEND folders ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(sources)
  foreach(folder ${folders})
    file(GLOB found ${folder}/*.h ${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(file ${sources})
    file(STRINGS ${file} declarations REGEX "Q_(OBJECT|GADGET|NAMESPACE)")
    if(declarations)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
      break()
    endif()
  endforeach()
  file(GLOB resources ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(resources)
    set_target_properties(${target} PROPERTIES AUTORCC ON)
  endif()
endfunction()

# tw_library(NAME SOURCES ... [LINKS ...]): a static library of ours.
function(tw_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  tw_warnings(${name})
  tw_qt_autogen(${name})
endfunction()

# The discovered tests' properties take one value each: a list here would be
# split into stray arguments. The leak suppressions come from the environment
# scripts/test.sh sets.
# tw_test(NAME SOURCES ... [LINKS ...] [GUI] [SERIAL]): a GoogleTest executable under ctest.
# Its tests are labelled with NAME, so that a build of some targets runs just theirs.
# GUI tests get a main that makes a QApplication on the offscreen platform.
# SERIAL tests run alone: they play audio in real time and a busy machine would starve them.
function(tw_test name)
  if(NOT TW_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI;SERIAL" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE tw_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE tw_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE TW_TESTDATA_DIR="${TW_TESTDATA_DIR}")
  tw_warnings(${name})
  tw_qt_autogen(${name})
  # The test framework's headers (and Qt's test and widget headers for GUI
  # tests), parsed once per executable instead of once per source. Measured
  # on a GUI test target of five sources (g++ -O3): 7 % less compiler time with it;
  # below four sources the header's own compilation eats the saving.
  set(cpp_sources ${ARG_SOURCES})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH cpp_sources cpp_count)
  if(TW_TEST_PCH AND cpp_count GREATER_EQUAL 4)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <memory>
                              <functional>)
    if(ARG_GUI)
      target_precompile_headers(${name} PRIVATE <QApplication> <QTest> <QWidget> <QSignalSpy>)
    endif()
  endif()
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" RUN_SERIAL ${serial} LABELS ${name})
endfunction()

# tw_fuzzer(NAME SOURCES ... [LINKS ...] [CORPUS dir] [SECONDS n]): a libFuzzer target,
# run for a short while as a test in the clang sanitizer build.
function(tw_fuzzer name)
  if(NOT TW_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "CORPUS;SECONDS" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  tw_warnings(${name})
  set(workdir ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(MAKE_DIRECTORY ${workdir})
  if(TW_BUILD_TESTS)
    add_test(NAME fuzz.${name}
      COMMAND ${name} -max_total_time=${ARG_SECONDS} -timeout=10 -rss_limit_mb=2048 ${workdir} ${ARG_CORPUS})
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
  endif()
endfunction()
