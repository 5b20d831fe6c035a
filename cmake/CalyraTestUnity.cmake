# Unity builds of the test programs. Most of a test file's compile is spent
# on what every file of its program repeats: instantiating GoogleTest's and
# the standard library's templates and generating their code without
# optimisation. A test program's files are therefore compiled together, a
# few at a time (CALYRA_TEST_UNITY_BATCH files per unit), which takes a
# fraction of the time. Only test code is built this way: the program and
# its libraries compile file by file, as users build them.
#
# Files of one program whose own names (in their anonymous namespaces) are
# also defined by another file of the same unit would not compile together;
# CALYRA_TEST_UNITY_APART gives each such file a unit of its own number
# within its batch (pairs of path below the project root and number).
option(CALYRA_TEST_UNITY "Compile each test program's files together, a batch at a time" ON)
set(CALYRA_TEST_UNITY_BATCH 16 CACHE STRING "Test files compiled together in one unit")
include(${CMAKE_CURRENT_LIST_DIR}/CalyraTestUnityApart.cmake)

function(_calyra_unity_apart relative out)
  set(number "")
  list(FIND CALYRA_TEST_UNITY_APART "${relative}" at)
  if(at GREATER -1)
    math(EXPR at "${at} + 1")
    list(GET CALYRA_TEST_UNITY_APART ${at} number)
  endif()
  set(${out} "${number}" PARENT_SCOPE)
endfunction()

# Puts the C++ files of the test program `target` into units of
# CALYRA_TEST_UNITY_BATCH files each, in the order they are listed.
function(calyra_test_unity target)
  if(NOT CALYRA_TEST_UNITY)
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(index 0)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
    math(EXPR batch "${index} / ${CALYRA_TEST_UNITY_BATCH}")
    _calyra_unity_apart(${relative} apart)
    set(group ${target}_${batch})
    if(apart)
      set(group ${group}_${apart})
    endif()
    set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
    math(EXPR index "${index} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A class of one test file deriving from a fixture of that file's anonymous
  # namespace is reported as if the file were a header once it is included
  # into a unit; within the unit it is what it is in the file alone.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
