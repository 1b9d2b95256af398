# Tests written for node's own test runner (node --test), registered with ctest.
#
#   vsd_node_test(<name> <file> LABELS <label>...
#                 [WORKING_DIRECTORY <folder>] [ENVIRONMENT NAME=value...] [TIMEOUT <seconds>])
#
# <file> is relative to the calling folder, which is also the default working folder. Every
# such test finds the build's products through the same environment variables, which the
# helpers of tests/browser/lib read:
#   VSD_PLUGIN_FOLDER   the built plugin folder
#   VSD_PLUGIN_PACKAGE  the distributable package
#   VSD_SOURCE_DIR      the source tree
#   VSD_BINARY_DIR      the build tree
#   VSD_ARTIFACTS_DIR   where a test leaves screenshots and the like (<calling build folder>/artifacts)
#   VSD_CMAKE           the cmake that configured the build
#   VSD_WINDOWS_EXECUTABLE_NAME  the Windows executable's name when the folder holds one, else empty
#   VSD_MAC_EXECUTABLE_NAME      the macOS executable's name when the folder holds one, else empty
# ENVIRONMENT adds to these.
function(vsd_node_test name file)
  find_program(VSD_NODE node REQUIRED)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "WORKING_DIRECTORY;TIMEOUT" "LABELS;ENVIRONMENT")
  if(NOT arg_LABELS)
    message(FATAL_ERROR "vsd_node_test(${name}): give the test's LABELS")
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 240)
  endif()
  set(environment
    "VSD_PLUGIN_FOLDER=${VSD_PLUGIN_FOLDER}"
    "VSD_PLUGIN_PACKAGE=${VSD_PLUGIN_PACKAGE}"
    "VSD_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "VSD_BINARY_DIR=${PROJECT_BINARY_DIR}"
    "VSD_ARTIFACTS_DIR=${CMAKE_CURRENT_BINARY_DIR}/artifacts"
    "VSD_CMAKE=${CMAKE_COMMAND}"
    "VSD_WINDOWS_EXECUTABLE_NAME=${VSD_WINDOWS_EXECUTABLE_NAME}"
    "VSD_MAC_EXECUTABLE_NAME=${VSD_MAC_EXECUTABLE_NAME}"
    ${arg_ENVIRONMENT})
  add_test(NAME ${name}
    COMMAND ${VSD_NODE} --test --test-reporter=spec ${CMAKE_CURRENT_SOURCE_DIR}/${file}
    WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  set_tests_properties(${name} PROPERTIES
    LABELS "${arg_LABELS}"
    TIMEOUT ${arg_TIMEOUT}
    ENVIRONMENT "${environment}")
endfunction()
