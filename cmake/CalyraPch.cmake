# Precompiled headers of the test code. A large part of a compile of the
# tests is spent parsing Qt's widget headers and GoogleTest's, again for
# every file. They are parsed once per kind of test program instead: each
# test program reuses the precompiled header of the kind whose compile flags
# match its own (with and without Qt; both carry the test code's options).
# The program and its libraries never take one: their files compile from
# their own includes in every build, as the run command builds them, so no
# build can hide an include a file forgot. The test code's helper libraries
# and programs (few files each) compile without one too.

set(CALYRA_PCH_STD <algorithm> <cstdint> <cstring> <functional> <map> <memory> <string> <vector>)
set(CALYRA_PCH_QT
  <QtCore/QObject> <QtCore/QString> <QtCore/QTimer> <QtCore/QPointer> <QtCore/QCoreApplication>
  <QtGui/QImage> <QtGui/QPainter> <QtGui/QFont> <QtGui/QKeyEvent> <QtGui/QMouseEvent>
  <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLabel>
  <QtWidgets/QPushButton> <QtWidgets/QLineEdit> <QtWidgets/QBoxLayout> <QtWidgets/QMainWindow>
  <QtWidgets/QMdiArea> <QtWidgets/QMdiSubWindow>)
set(CALYRA_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

# GCC 12 reports false -Warray-bounds and -Wstringop-overflow errors inside
# std::string (char_traits.h, "forming offset ... is out of the bounds [0, 32]
# of object <anonymous> with type basic_string") in some files when <string>
# comes from a precompiled header; the same files compile clean without one.
# These files compile without it; a file that meets the same error joins them.
set(CALYRA_PCH_SKIP
  tests/app/acquisition/PatientExchangeTest.cpp
  tests/app/acquisition/TScanLinkChannelTest.cpp
  tests/app/acquisition/TScanLinkProtocolTest.cpp
  tests/app/patients/DatabaseListsTest.cpp
  tests/app/patients/PatientEditFormTest.cpp
  tests/app/reports/PrintTemplateTest.cpp
  tests/app/settings/SettingsFormsTest.cpp
  tests/app/shell/AboutFormTest.cpp
  tests/database/CopyEngineFixture.cpp
  tests/database/PatientRecordTests.cpp
  tests/database/TraceCompressionTests.cpp)

# Whether `target` compiles with the usage requirements of a target whose
# name matches the regular expression `wanted`: it links it itself, or
# through what the libraries it links pass on (their interface links, not
# their private ones).
function(_calyra_links target wanted out)
  get_target_property(direct ${target} LINK_LIBRARIES)
  set(pending "")
  if(direct)
    set(pending ${direct})
  endif()
  set(seen "")
  set(found FALSE)
  while(pending AND NOT found)
    list(POP_FRONT pending current)
    if(current MATCHES "^\\$<" OR current IN_LIST seen)
      continue() # generator expressions: link-only or conditional entries
    endif()
    list(APPEND seen ${current})
    if(current MATCHES "${wanted}")
      set(found TRUE)
    elseif(TARGET ${current} AND NOT current MATCHES "::")
      get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
      if(interface)
        list(APPEND pending ${interface})
      endif()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_calyra_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _calyra_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# What a target that uses (or builds) a precompiled header compiles with.
function(_calyra_pch_flags target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # ccache hashes the preprocessed source; with this GCC names the
    # precompiled header in it.
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()

# Whether `target` is test code (defined below tests/), which compiles with
# CALYRA_TEST_CODE_OPTIONS.
function(_calyra_is_test_code target out)
  get_target_property(dir ${target} SOURCE_DIR)
  set(tests_dir ${PROJECT_SOURCE_DIR}/tests)
  cmake_path(IS_PREFIX tests_dir "${dir}" NORMALIZE under_tests)
  set(${out} ${under_tests} PARENT_SCOPE)
endfunction()

# Sets the source property `property` to ON for the sources of `target`
# whose paths below the project root are in the list `listed`.
function(_calyra_mark_listed_sources target listed property)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
    if(relative IN_LIST ${listed})
      set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES ${property} ON)
    endif()
  endforeach()
endfunction()

# Gives every test program the precompiled header of its kind. Called once,
# after every target exists, when the tests are built.
function(calyra_precompile_headers)
  _calyra_targets_in(${PROJECT_SOURCE_DIR} targets)
  set(pch_dir ${PROJECT_SOURCE_DIR}/cmake/pch)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)

  add_executable(calyra_pch_qt_test ${pch_dir}/PchProgram.cpp)
  calyra_defaults(calyra_pch_qt_test)
  target_link_libraries(calyra_pch_qt_test PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
  target_precompile_headers(calyra_pch_qt_test PRIVATE ${CALYRA_PCH_STD} ${CALYRA_PCH_QT} ${CALYRA_PCH_TEST})
  target_compile_options(calyra_pch_qt_test PRIVATE ${CALYRA_TEST_CODE_OPTIONS})
  _calyra_pch_flags(calyra_pch_qt_test)

  add_executable(calyra_pch_test ${pch_dir}/PchProgram.cpp)
  calyra_defaults(calyra_pch_test)
  target_link_libraries(calyra_pch_test PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(calyra_pch_test PRIVATE ${CALYRA_PCH_STD} ${CALYRA_PCH_TEST})
  target_compile_options(calyra_pch_test PRIVATE ${CALYRA_TEST_CODE_OPTIONS})
  _calyra_pch_flags(calyra_pch_test)

  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    _calyra_is_test_code(${target} test_code)
    _calyra_links(${target} "^GTest::gtest$" tests)
    if(own OR reused OR NOT test_code OR NOT tests)
      continue()
    endif()
    # Qt makes its users position-independent code (-fPIC), which a
    # precompiled header must share; a test program with other Qt modules
    # but not the widgets has no kind.
    _calyra_links(${target} "^Qt6::Widgets$" qt)
    _calyra_links(${target} "^Qt6::" qt_core)
    set(pch "")
    if(qt)
      set(pch calyra_pch_qt_test)
    elseif(NOT qt_core)
      set(pch calyra_pch_test)
    endif()
    if(pch)
      target_precompile_headers(${target} REUSE_FROM ${pch})
      _calyra_pch_flags(${target})
      _calyra_mark_listed_sources(${target} CALYRA_PCH_SKIP SKIP_PRECOMPILE_HEADERS)
    endif()
  endforeach()
endfunction()
