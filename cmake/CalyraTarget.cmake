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
# The Check build compiles the files of each test program in batches, each
# batch as one file (a unity build): most of the compile time of a small
# test file is the compiler starting and loading the precompiled header.
# Files whose helpers or test names clash with another file's of the same
# program when they share a batch compile on their own (CALYRA_UNITY_SKIP);
# a file that meets such an error in the Check build joins them
# (calyra_unity_skips, once every target has its sources).
if(CMAKE_BUILD_TYPE STREQUAL "Check")
  set(calyra_unity_default ON)
else()
  set(calyra_unity_default OFF)
endif()
option(CALYRA_UNITY_TESTS "Compile the files of each test program in batches (unity build)" ${calyra_unity_default})
set(CALYRA_UNITY_SKIP
  tests/app/acquisition/EMGActivityModeTest.cpp
  tests/app/acquisition/LiveDocumentsTest.cpp
  tests/app/acquisition/RealTimeWindowTest.cpp
  tests/app/acquisition/RecordStatusDialogTest.cpp
  tests/app/acquisition/RecordingZeroingTest.cpp
  tests/app/acquisition/SkullDemoTest.cpp
  tests/app/acquisition/TScanExchangeTest.cpp
  tests/app/patients/DatabaseUpgradeTest.cpp
  tests/app/patients/FirebirdServerTest.cpp
  tests/app/patients/OldPatientDatabaseTest.cpp
  tests/app/patients/PatientImagesTest.cpp
  tests/app/patients/PatientReportsTest.cpp
  tests/app/patients/QueryServerTest.cpp
  tests/app/patients/TraceFormsTest.cpp
  tests/app/patients/TraceMailTest.cpp
  tests/app/patients/TraceTransferTest.cpp
  tests/app/reports/OnlineReportRoadTest.cpp
  tests/app/reports/TemplateDialogTest.cpp
  tests/app/reports/UsageClientTest.cpp
  tests/app/settings/PresetEditorTest.cpp
  tests/app/settings/SettingsCatalogueTest.cpp
  tests/app/shell/DocumentsTest.cpp
  tests/app/shell/PrintAllTest.cpp
  tests/docview/summary/PictureExportTest.cpp
  tests/docview/summary/SummaryDocumentTest.cpp
  tests/fuzz/import/ImportFuzzEntry.cpp
  tests/image/DIBTest.cpp
  tests/image/DIBWindowTest.cpp
  tests/image/ImageViewTest.cpp
  tests/image/SmallControlsTest.cpp
  tests/model3d/ZBufferRendererTest.cpp
  tests/platform/freeimage/FipWinImageTest.cpp
  tests/platform/hw/DirectReadingTest.cpp
  tests/platform/hw/SimulatedPatientTest.cpp
  tests/platform/ogl/TextTest.cpp
  tests/platform/owl/EditViewTest.cpp
  tests/platform/owl/TextFontTest.cpp
  tests/views/egn/OrthoModelDocumentTest.cpp
  tests/views/emg/ActivityViewTest.cpp
  tests/views/emg/EMGSummaryStoreTest.cpp
  tests/views/emg/EMGSweepAnalysisTest.cpp
  tests/views/emg/EMGSweepViewTest.cpp
  tests/views/emg/LiveLevelViewsTest.cpp
  tests/views/emg/TENSSweepGraphTest.cpp
  tests/views/emg/TScanSyncTest.cpp
  tests/views/jva/FrequencyViewTest.cpp
  tests/views/jva/JVASummaryDocumentTest.cpp
  tests/views/jva/JVASummaryViewTest.cpp
  tests/views/jva/JVA_XYViewTest.cpp
  tests/views/jva/MeanFrequencyViewTest.cpp
  tests/views/jva/MirrorTest.cpp
  tests/views/jva/WindowMeasurementsTest.cpp
  tests/views/mastication/ACP3DTest.cpp
  tests/views/mastication/ChewXYGraphTest.cpp
  tests/views/mastication/ChewXYPaperTest.cpp
  tests/views/mastication/ChewXYViewTest.cpp
  tests/views/mastication/ChewingCycleViewTest.cpp
  tests/views/mastication/EMGMasticationSummaryViewTest.cpp
  tests/views/mastication/MasticationDialogsTest.cpp
  tests/views/mastication/MasticationSummaryViewTest.cpp
  tests/views/mastication/RMSSubViewsTest.cpp
  tests/views/mastication/RMSViewTest.cpp
  tests/views/mastication/SegmentedXYTest.cpp
  tests/views/wavelet/Wavelet3DDocumentTest.cpp
)

# Takes the files of CALYRA_UNITY_SKIP out of the batches of the test
# programs built as unity builds (calyra_add_test). Called once, after
# every target has its sources (the helpers are in CalyraPch.cmake).
function(calyra_unity_skips)
  _calyra_targets_in(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(unity ${target} UNITY_BUILD)
    if(NOT unity)
      continue()
    endif()
    _calyra_mark_listed_sources(${target} CALYRA_UNITY_SKIP SKIP_UNITY_BUILD_INCLUSION)
  endforeach()
endfunction()

option(CALYRA_TEST_PER_CASE "One CTest entry (and process) per test case" OFF)
include(${CMAKE_CURRENT_LIST_DIR}/CalyraTestCosts.cmake)
function(calyra_add_test name)
  cmake_parse_arguments(ARG "PER_CASE" "SHARDS;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  calyra_defaults(${name})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${CALYRA_UNITY_TESTS})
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
