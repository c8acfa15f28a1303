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

# The fonts the game draws with (engine/render/font_files_web.cpp names the same files), from
# Debian's font packages.
set(ZORAVEL_WEB_FONTS
  /usr/share/fonts/truetype/andika/Andika-Regular.ttf
  /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)

# The page's files (web/) and the game, into ${CMAKE_BINARY_DIR}/site.
function(zoravel_web_site target)
  set(site ${CMAKE_BINARY_DIR}/site)
  set(web ${CMAKE_SOURCE_DIR}/web)
  # (SHELL: keeps each option with its value: CMake folds repeated options into one)
  set(preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
  foreach(font IN LISTS ZORAVEL_WEB_FONTS)
    get_filename_component(name ${font} NAME)
    list(APPEND preload "SHELL:--preload-file ${font}@/fonts/${name}")
  endforeach()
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
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${assets})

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
