# The browser build, made by web/build.sh with Debian's emscripten: the libraries from the prefix it
# builds from Debian's source packages (ZORAVEL_WEB_PREFIX, found through pkg-config), the game as
# WebAssembly, and the page around it as a folder of static files (zoravel_web_site).

set(ZORAVEL_WEB_PREFIX "" CACHE PATH "Where web/build.sh installed the libraries built for the browser")
if(NOT ZORAVEL_WEB_PREFIX)
  message(FATAL_ERROR "the browser build is made by web/build.sh (./dev.sh web), which builds its libraries first")
endif()

# Static libraries: their own dependencies are linked too (the .pc files' private parts).
pkg_check_modules(WEBDEPS REQUIRED sdl2 SDL2_image SDL2_ttf SDL2_mixer box2d sqlite3 libturbojpeg libjpeg libpng theoradec vorbis ogg)
add_library(web_deps INTERFACE)
target_include_directories(web_deps SYSTEM INTERFACE ${WEBDEPS_STATIC_INCLUDE_DIRS})
target_compile_options(web_deps INTERFACE ${WEBDEPS_STATIC_CFLAGS_OTHER})
# Each library by its file: emcc reads -lSDL2, -logg, -lvorbis ... as asks for its own downloaded
# ports.
set(web_libs "")
foreach(flag IN LISTS WEBDEPS_STATIC_LDFLAGS)
  set(file "")
  if(flag MATCHES "^-l(.+)$")
    set(file ${ZORAVEL_WEB_PREFIX}/lib/lib${CMAKE_MATCH_1}.a)
  endif()
  if(file AND EXISTS ${file})
    list(APPEND web_libs ${file})
  elseif(NOT flag MATCHES "^-L")
    list(APPEND web_libs ${flag})
  endif()
endforeach()
target_link_libraries(web_deps INTERFACE ${web_libs})
add_library(PkgConfig::DEPS ALIAS web_deps)

# nlohmann-json is header-only; web/build.sh copies Debian's headers into the prefix.
add_library(nlohmann_json_headers INTERFACE)
target_include_directories(nlohmann_json_headers SYSTEM INTERFACE ${ZORAVEL_WEB_PREFIX}/include)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json_headers)

# The JSON library throws: WebAssembly's own exceptions, in every object and at the link.
add_compile_options(-fwasm-exceptions)
# (libc++ 13 has coroutines in std::experimental, which clang 14 takes with a warning)
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)
# A routine hands over to the one it awaits by a tail call (symmetric transfer); browsers have had
# WebAssembly tail calls since 2023.
add_compile_options(-mtail-call)
add_link_options(-mtail-call)

# The fonts the game draws with (ZORAVEL_WEB_FACES), cut down to the game's letters by
# web/subset_fonts.py, which fails the build when a string table holds a letter that no face the
# engine would pick for it can draw.
include(${CMAKE_SOURCE_DIR}/cmake/web_fonts.cmake)
execute_process(COMMAND ${ZORAVEL_FONT_PYTHON} -c "import fontTools.subset" RESULT_VARIABLE fonttools_missing
                OUTPUT_QUIET ERROR_QUIET)
if(fonttools_missing)
  message(FATAL_ERROR "the browser build subsets its fonts with Debian's fonttools for ${ZORAVEL_FONT_PYTHON} "
                      "(apt-get install fonttools)")
endif()

# The packed fonts, in ${CMAKE_BINARY_DIR}/fonts; the list of their files in ${out_var}.
function(zoravel_web_fonts out_var)
  set(dir ${CMAKE_BINARY_DIR}/fonts)
  zoravel_web_face_args(args)
  set(sources "")
  set(outputs "")
  set(faces ${ZORAVEL_WEB_FACES})
  while(faces)
    list(POP_FRONT faces family source index name)
    list(APPEND sources ${source})
    list(APPEND outputs ${dir}/${name})
  endwhile()
  list(REMOVE_DUPLICATES sources)
  file(GLOB texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/strings/*.json ${CMAKE_SOURCE_DIR}/assets/scenes/*.json
       ${CMAKE_SOURCE_DIR}/assets/templates/*.json)
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${ZORAVEL_FONT_PYTHON} ${CMAKE_SOURCE_DIR}/web/subset_fonts.py ${CMAKE_SOURCE_DIR}/assets ${dir} ${args}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/subset_fonts.py ${sources} ${texts}
    COMMENT "Cutting the fonts down to the game's letters"
    VERBATIM)
  add_custom_target(zoravel_web_fonts DEPENDS ${outputs})
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()

# The page's files (web/) and the game, into ${CMAKE_BINARY_DIR}/site.
function(zoravel_web_site target)
  set(site ${CMAKE_BINARY_DIR}/site)
  set(web ${CMAKE_SOURCE_DIR}/web)
  # (SHELL: keeps each option with its value: CMake folds repeated options into one)
  set(preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
  zoravel_web_fonts(fonts)
  foreach(font IN LISTS fonts)
    get_filename_component(name ${font} NAME)
    list(APPEND preload "SHELL:--preload-file ${font}@/fonts/${name}")
  endforeach()
  add_dependencies(${target} zoravel_web_fonts)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${site})
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sENVIRONMENT=web
    -sMINIFY_HTML=0
    # SDL's audio starts with the first touch through this; dynCall runs its callbacks.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library_funcs.json"
    "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"ccall\"]"
    -lidbfs.js
    "SHELL:--pre-js ${web}/data_folder.js"
    ${preload}
    "SHELL:--exclude-file *.md")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web}/data_folder.js ${web}/library_funcs.json)
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${assets} ${fonts})

  # The page, its icons and the offline cache's list of every file, after the game is linked.
  file(GLOB page CONFIGURE_DEPENDS ${web}/page/*)
  add_custom_target(zoravel_site ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${web}/page ${site}
    COMMAND python3 ${web}/make_site.py ${site} ${CMAKE_SOURCE_DIR}/assets
    DEPENDS ${target} ${page} ${web}/make_site.py ${web}/sw.js.in
    COMMENT "Writing the page into ${site}"
    VERBATIM)
endfunction()
