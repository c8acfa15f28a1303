# Runs the module checker (cmake/check_modules.cmake) on a fixture tree with its own modules.txt:
# without EXPECT the check must pass; with EXPECT it must fail, and its message must match every
# regular expression in EXPECT (a list).
#   cmake -DCHECKER=<script> -DTREE=<fixture> [-DMODULE=<folder>] [-DEXPECT=<regex;...>] -P check_modules_test.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${TREE} -DMANIFEST=${TREE}/modules.txt -DMODULE=${MODULE}
          -P ${CHECKER}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)

if(NOT DEFINED EXPECT OR EXPECT STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the check of ${TREE} failed but should pass:\n${out}")
  endif()
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "the check of ${TREE} passed but should fail:\n${out}")
endif()
foreach(regex IN LISTS EXPECT)
  if(NOT out MATCHES "${regex}")
    message(FATAL_ERROR "the check of ${TREE} failed without saying \"${regex}\":\n${out}")
  endif()
endforeach()
