# Precompiled headers. Most of a compile of this project is spent parsing
# Qt's widget headers and (for the tests) GoogleTest's, again for every
# file. They are parsed once per kind of target instead: each target reuses
# the precompiled header of the kind whose compile flags match its own
# (position-independent library code, test programs with and without Qt).
# A target that sees no Qt headers never gets the Qt header set.

set(CALYRA_PCH_STD <algorithm> <cstdint> <cstring> <functional> <map> <memory> <string> <vector>)
set(CALYRA_PCH_QT
  <QtCore/QObject> <QtCore/QString> <QtCore/QTimer> <QtCore/QPointer> <QtCore/QCoreApplication>
  <QtGui/QImage> <QtGui/QPainter> <QtGui/QFont> <QtGui/QKeyEvent> <QtGui/QMouseEvent>
  <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLabel>
  <QtWidgets/QPushButton> <QtWidgets/QLineEdit> <QtWidgets/QBoxLayout> <QtWidgets/QMainWindow>
  <QtWidgets/QMdiArea> <QtWidgets/QMdiSubWindow>)
set(CALYRA_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

# Whether `target` compiles with the usage requirements of `wanted`: it
# links it itself, or through what the libraries it links pass on
# (their interface links, not their private ones).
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
    if(current STREQUAL wanted)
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
  # Qt's keyword macros (signals, slots, emit) would turn ordinary names into
  # nothing once Qt's headers come first.
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # ccache hashes the preprocessed source; with this GCC names the
    # precompiled header in it.
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()

# Gives every C++ target of the project the precompiled header of its kind.
# Called once, after every target exists.
function(calyra_precompile_headers)
  _calyra_targets_in(${PROJECT_SOURCE_DIR} targets)
  set(pch_dir ${PROJECT_SOURCE_DIR}/cmake/pch)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)

  add_library(calyra_pch_qt_lib OBJECT ${pch_dir}/PchLibrary.cpp)
  calyra_defaults(calyra_pch_qt_lib)
  target_link_libraries(calyra_pch_qt_lib PRIVATE Qt6::Widgets)
  target_precompile_headers(calyra_pch_qt_lib PRIVATE ${CALYRA_PCH_STD} ${CALYRA_PCH_QT})
  _calyra_pch_flags(calyra_pch_qt_lib)

  set(have_tests FALSE)
  if(TARGET GTest::gtest)
    set(have_tests TRUE)
    add_executable(calyra_pch_qt_test ${pch_dir}/PchProgram.cpp)
    calyra_defaults(calyra_pch_qt_test)
    target_link_libraries(calyra_pch_qt_test PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
    target_precompile_headers(calyra_pch_qt_test PRIVATE ${CALYRA_PCH_STD} ${CALYRA_PCH_QT} ${CALYRA_PCH_TEST})
    _calyra_pch_flags(calyra_pch_qt_test)

    add_executable(calyra_pch_test ${pch_dir}/PchProgram.cpp)
    calyra_defaults(calyra_pch_test)
    target_link_libraries(calyra_pch_test PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(calyra_pch_test PRIVATE ${CALYRA_PCH_STD} ${CALYRA_PCH_TEST})
    _calyra_pch_flags(calyra_pch_test)
  endif()

  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(own OR reused OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    _calyra_links(${target} Qt6::Widgets qt)
    set(tests FALSE)
    if(have_tests)
      _calyra_links(${target} GTest::gtest tests)
    endif()
    set(pch "")
    if(type STREQUAL "EXECUTABLE")
      if(tests AND qt)
        set(pch calyra_pch_qt_test)
      elseif(tests)
        set(pch calyra_pch_test)
      endif()
    elseif(qt AND NOT tests)
      set(pch calyra_pch_qt_lib)
    endif()
    if(pch)
      target_precompile_headers(${target} REUSE_FROM ${pch})
      _calyra_pch_flags(${target})
    endif()
  endforeach()
endfunction()
