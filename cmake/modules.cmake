# Every engine module and every game folder is one build target that names the folders it uses.
#
#   zoravel_module(game/animals USES engine/core ... game/drag)
#
# makes the OBJECT library game_animals from the folder's sources and links it to the targets of
# the folders it uses. The uses must form layers: CMake rejects a circle between object libraries,
# and cmake/check_modules.cmake (run once at configure, and again as a build step of each target
# whenever one of its files changes) fails the build when a folder includes a folder it does not
# name, when an engine module names a game folder, or when the uses go round in a circle.
#
# Object libraries are linked only into the targets that name them directly, so that the
# components' static registrations are never dropped; zoravel_engine and zoravel_game collect the
# objects of every module for the programs.

set(ZORAVEL_MODULE_CHECKER ${CMAKE_SOURCE_DIR}/cmake/check_modules.cmake)
set(ZORAVEL_MODULE_MANIFEST ${CMAKE_BINARY_DIR}/modules.txt)
set_property(GLOBAL PROPERTY ZORAVEL_MODULES "")

# The target of a folder: engine/core -> engine_core.
function(zoravel_module_target folder out)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(zoravel_module folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES")
  zoravel_module_target(${folder} target)
  set(dir ${CMAKE_SOURCE_DIR}/${folder})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  # A file named *_desktop.cpp is built for the desktop only, *_web.cpp for the browser only: what
  # the two platforms do differently lives in such pairs, chosen here.
  if(EMSCRIPTEN)
    list(FILTER sources EXCLUDE REGEX "_desktop\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_web\\.cpp$")
  endif()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)

  # The include check of this folder, redone whenever one of its files changes.
  set(stamp ${CMAKE_BINARY_DIR}/module_checks/${target}.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DMANIFEST=${ZORAVEL_MODULE_MANIFEST}
            -DMODULE=${folder} -DSTAMP=${stamp} -P ${ZORAVEL_MODULE_CHECKER}
    DEPENDS ${files} ${ZORAVEL_MODULE_MANIFEST} ${ZORAVEL_MODULE_CHECKER}
    COMMENT "Checking the includes of ${folder}"
    VERBATIM)

  add_library(${target} OBJECT ${sources} ${stamp})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC zoravel_platform)
  foreach(use IN LISTS arg_USES)
    zoravel_module_target(${use} used)
    target_link_libraries(${target} PUBLIC ${used})
  endforeach()
  # One set of precompiled common headers, built with the first module and read by all.
  get_property(modules GLOBAL PROPERTY ZORAVEL_MODULES)
  if(modules)
    list(GET modules 0 first)
    zoravel_module_target(${first} first_target)
    target_precompile_headers(${target} REUSE_FROM ${first_target})
  else()
    target_precompile_headers(${target} PRIVATE ${ZORAVEL_COMMON_HEADERS})
  endif()

  set_property(GLOBAL APPEND PROPERTY ZORAVEL_MODULES ${folder})
  set_property(GLOBAL PROPERTY ZORAVEL_USES_${target} "${arg_USES}")
endfunction()

# One target holding the objects of the modules under a folder ("engine" or "game"); linking it
# links every one of them and their registrations.
function(zoravel_collect_modules name prefix)
  add_library(${name} INTERFACE)
  get_property(modules GLOBAL PROPERTY ZORAVEL_MODULES)
  foreach(folder IN LISTS modules)
    if(folder MATCHES "^${prefix}/")
      zoravel_module_target(${folder} target)
      # (without the precompiled header, which the objects list holds for the first module)
      target_link_libraries(${name} INTERFACE ${target} "$<FILTER:$<TARGET_OBJECTS:${target}>,EXCLUDE,\\.(gch|pch)$>")
    endif()
  endforeach()
endfunction()

# Writes the declared uses (one line per module: "folder: used folders") and checks the whole tree
# once, so that a mistake stops the configure rather than a build far into it.
function(zoravel_check_modules)
  get_property(modules GLOBAL PROPERTY ZORAVEL_MODULES)
  set(text "")
  foreach(folder IN LISTS modules)
    zoravel_module_target(${folder} target)
    get_property(uses GLOBAL PROPERTY ZORAVEL_USES_${target})
    list(JOIN uses " " uses)
    string(APPEND text "${folder}: ${uses}\n")
  endforeach()
  file(WRITE ${ZORAVEL_MODULE_MANIFEST}.new "${text}")
  file(COPY_FILE ${ZORAVEL_MODULE_MANIFEST}.new ${ZORAVEL_MODULE_MANIFEST} ONLY_IF_DIFFERENT)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DMANIFEST=${ZORAVEL_MODULE_MANIFEST}
            -P ${ZORAVEL_MODULE_CHECKER}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${out}")
  endif()
endfunction()
