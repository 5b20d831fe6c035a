# The linker: mold or lld where the compiler can use one (linking the test
# programs, each holding the application's object libraries, is a large part
# of a build with the default linker); the default linker otherwise.
# CALYRA_LINKER names one (mold, lld, gold, bfd) or leaves it to the default
# ("default"); "auto" takes the first of mold and lld that works.
include(CheckLinkerFlag)
set(CALYRA_LINKER auto CACHE STRING "Linker: auto (mold, then lld), default, or a name for -fuse-ld")
if(CALYRA_LINKER STREQUAL "auto")
  set(calyra_linkers mold lld)
elseif(CALYRA_LINKER STREQUAL "default")
  set(calyra_linkers "")
else()
  set(calyra_linkers ${CALYRA_LINKER})
endif()
foreach(linker ${calyra_linkers})
  check_linker_flag(CXX -fuse-ld=${linker} CALYRA_HAVE_LINKER_${linker})
  if(CALYRA_HAVE_LINKER_${linker})
    add_link_options(-fuse-ld=${linker})
    message(STATUS "Linker: ${linker}")
    break()
  endif()
endforeach()

# Common compile settings for every target of the project.
function(calyra_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                         -Wnon-virtual-dtor -Woverloaded-virtual
                         $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
  if(CALYRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  # A library's calls of its own exported functions, and its tables that
  # name them, are bound inside the library when it is linked instead of
  # being looked up by name among every loaded object when the program
  # starts: most of the names a class library's virtual tables give are its
  # own. Nothing of ours is meant to be replaced from outside.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    target_link_options(${target} PRIVATE LINKER:-Bsymbolic-functions)
  endif()
endfunction()

# Support code that several test programs share, compiled once: an object
# library whose objects go into every test program that links it. LIBS are
# what its code needs. The program's own object libraries among them pass on
# their usage requirements only (headers, definitions): a test program that
# links the support links their objects itself.
function(calyra_add_test_support name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  calyra_defaults(${name})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} GTest::gtest GTest::gmock)
endfunction()

# A GoogleTest program registered with CTest, one CTest entry per program:
# a process of its own per test case would load Qt and the database engine
# again for every case, which costs more than most cases themselves.
# Every test runs headless (Qt's offscreen platform); the shared main sets
# CALYRA_TEST_OUTPUT (pictures and documents left for inspection) and
# CALYRA_SOURCE_DIR (calyra_test_main, tests/support).
#   SHARDS n   splits a long program into n entries (`<name>/<i>of<n>`),
#              each running every n-th case through GoogleTest's sharding.
#   TIMEOUT s  seconds one entry may take (default 300; four times that
#              with the sanitizers).
#   PER_CASE   one entry per test case, each in a fresh process, for a
#              program whose cases cannot share one.
# The measured seconds of each program (CalyraTestCosts.cmake) become its
# COST, so that a parallel run starts the long programs first.
# One case of a program: `build/bin/<name> --gtest_filter=Suite.Case`, or
# `GTEST_FILTER=Suite.Case ctest -R <name>`; with CALYRA_TEST_PER_CASE=ON
# every program is registered case by case again (`ctest -R Suite.Case`).
option(CALYRA_TEST_PER_CASE "One CTest entry (and process) per test case" OFF)
include(${CMAKE_CURRENT_LIST_DIR}/CalyraTestCosts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/CalyraTestUnity.cmake)
function(calyra_add_test name)
  cmake_parse_arguments(ARG "PER_CASE" "SHARDS;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  calyra_defaults(${name})
  calyra_test_unity(${name})
  target_compile_definitions(${name} PRIVATE
    CALYRA_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output"
    CALYRA_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} calyra_test_main GTest::gtest GTest::gmock)
  if(ARG_PER_CASE OR CALYRA_TEST_PER_CASE)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    return()
  endif()
  set(timeout 300)
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  endif()
  if(CALYRA_SANITIZE)
    # The sanitizers make a whole program several times slower.
    math(EXPR timeout "${timeout} * 4")
  endif()
  set(cost 1)
  if(DEFINED CALYRA_TEST_COST_${name})
    set(cost ${CALYRA_TEST_COST_${name}})
  endif()
  set(shards 1)
  if(ARG_SHARDS)
    set(shards ${ARG_SHARDS})
  endif()
  if(shards GREATER 1)
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      set(entry ${name}/${index}of${shards})
      add_test(NAME ${entry} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${entry} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
      list(APPEND entries ${entry})
    endforeach()
    math(EXPR cost "${cost} / ${shards} + 1")
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    set(entries ${name})
  endif()
  set_tests_properties(${entries} PROPERTIES TIMEOUT ${timeout} COST ${cost} LABELS unit)
endfunction()

# A test program whose code uses <regex>: with the sanitizers GCC 12 reports
# std::function members inside <regex> as maybe uninitialised; the warning is
# wrong, and is left out for such a program only.
function(calyra_uses_std_regex target)
  if(CALYRA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()
