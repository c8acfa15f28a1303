# The libraries the game links, built for the browser from Debian's own source packages.
# Sourced by web/build.sh, which sets SRC_ROOT (where each source package is unpacked), BUILD_ROOT,
# PREFIX (where the libraries are installed) and JOBS. Each recipe is called in its unpacked source
# folder. A library is built again when its version, its recipe or a library before it changes.

# In the order they depend on each other.
WEB_LIBS=(zlib libpng1.6 libogg libvorbis libtheora freetype libsdl2 libjpeg-turbo libsdl2-image libsdl2-ttf
  libsdl2-mixer box2d sqlite3)

WEB_CFLAGS="-O2"

# A pkg-config file for a library whose build writes none for a static library.
write_pc() {  # name version "libs" "requires"
  mkdir -p "$PREFIX/lib/pkgconfig"
  cat >"$PREFIX/lib/pkgconfig/$1.pc" <<EOF
prefix=$PREFIX
Name: $1
Description: $1 for the browser
Version: $2
Requires: $4
Libs: -L\${prefix}/lib $3
Cflags: -I\${prefix}/include -I\${prefix}/include/SDL2
EOF
}

web_cmake() {  # source-dir build-dir [cmake options]
  local src=$1 build=$2
  shift 2
  emcmake cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DCMAKE_C_FLAGS_RELEASE="$WEB_CFLAGS" -DCMAKE_CXX_FLAGS_RELEASE="$WEB_CFLAGS" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$build" -j "$JOBS"
  cmake --install "$build"
}

# (These configure scripts know WebAssembly but not emscripten by name: the bare wasm32 host makes
# them probe by compiling, as for any machine they cannot run programs of.)
web_configure() {  # build-dir [configure options]; run from the source folder
  local build=$1
  shift
  mkdir -p "$build"
  local src=$PWD
  (cd "$build" && CFLAGS="$WEB_CFLAGS" emconfigure "$src/configure" --host=wasm32-unknown-none --prefix="$PREFIX" --disable-shared --enable-static "$@" &&
    emmake make -j "$JOBS" && emmake make install)
}

# major.minor.patch from an SDL library's header (SDL_IMAGE_MAJOR_VERSION ...).
sdl_version() {  # prefix header
  local v=() part
  for part in MAJOR MINOR PATCHLEVEL; do
    v+=("$(sed -n "s/^#define $1_${part}_VERSION *\([0-9]*\).*/\1/p" "$2" | head -1)")
  done
  echo "${v[0]}.${v[1]}.${v[2]}"
}

build_zlib() {
  # zlib's configure takes no --disable-shared: --static is its word for it.
  mkdir -p "$1"
  local src=$PWD
  (cd "$1" && CFLAGS="$WEB_CFLAGS" emconfigure "$src/configure" --prefix="$PREFIX" --static &&
    emmake make -j "$JOBS" libz.a && emmake make install)
}

build_libpng1.6() {
  web_cmake . "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$PREFIX" -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include" -DSKIP_INSTALL_EXECUTABLES=ON
}

build_libjpeg-turbo() {
  # No SIMD in WebAssembly's build of it; TurboJPEG is the interface the game's pictures use.
  # (CMake's type-size probe reads nonsense out of a WebAssembly object: the sizes are given.)
  web_cmake . "$1" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF \
    -DCMAKE_INSTALL_LIBDIR="$PREFIX/lib" -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
}

build_libogg() {
  web_configure "$1"
}

build_libvorbis() {
  web_configure "$1" --with-ogg="$PREFIX" --disable-oggtest --disable-docs --disable-examples
}

build_libtheora() {
  # The decoder only (the trailers are encoded by the desktop's tool), in plain C: no x86 assembly.
  # Only the library, its headers and its pkg-config files: its documentation does not build here.
  local build=$1 src=$PWD
  mkdir -p "$build"
  (cd "$build" && CFLAGS="$WEB_CFLAGS" emconfigure "$src/configure" --host=wasm32-unknown-none --prefix="$PREFIX" \
    --disable-shared --enable-static --with-ogg="$PREFIX" --disable-encode --disable-asm --disable-examples \
    --disable-oggtest --disable-vorbistest --disable-sdltest --disable-spec &&
    emmake make -C lib -j "$JOBS" && emmake make -C lib install && emmake make -C include install &&
    emmake make install-pkgconfigDATA)
}

build_freetype() {
  web_cmake . "$1" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
}

build_libsdl2() {
  web_cmake . "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
}

build_libsdl2-image() {
  # PNG and JPEG through Debian's libpng and libjpeg-turbo, not the built-in decoders.
  web_cmake . "$1" -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON \
    -DPNG_PNG_INCLUDE_DIR="$PREFIX/include" -DPNG_LIBRARY="$PREFIX/lib/libpng16.a" \
    -DJPEG_INCLUDE_DIR="$PREFIX/include" -DJPEG_LIBRARY="$PREFIX/lib/libjpeg.a" -DJPEG_LIBRARY_RELEASE="$PREFIX/lib/libjpeg.a" \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include" -DSDL2_DIR="$PREFIX/lib/cmake/SDL2"
  write_pc SDL2_image "$(sdl_version SDL_IMAGE SDL_image.h)" "-lSDL2_image -lpng16 -ljpeg -lz" sdl2
}

build_libsdl2-ttf() {
  web_cmake . "$1" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2" -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a" \
    -DSDL2_DIR="$PREFIX/lib/cmake/SDL2"
  write_pc SDL2_ttf "$(sdl_version SDL_TTF SDL_ttf.h)" "-lSDL2_ttf -lfreetype -lz" sdl2
}

build_libsdl2-mixer() {
  # The game's sounds are Ogg Vorbis and WAVE.
  web_cmake . "$1" -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF \
    -DVorbis_vorbisfile_INCLUDE_PATH="$PREFIX/include" -DVorbis_vorbisfile_LIBRARY="$PREFIX/lib/libvorbisfile.a" \
    -DVorbis_vorbis_LIBRARY="$PREFIX/lib/libvorbis.a" -DOgg_LIBRARY="$PREFIX/lib/libogg.a" \
    -DSDL2_DIR="$PREFIX/lib/cmake/SDL2"
  write_pc SDL2_mixer "$(sdl_version SDL_MIXER include/SDL_mixer.h)" "-lSDL2_mixer -lvorbisfile -lvorbis -logg" sdl2
}

build_box2d() {
  web_cmake . "$1" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF \
    -DCMAKE_INSTALL_LIBDIR=lib
  # Upstream installs no pkg-config file; Debian writes one in its packaging, and so do we.
  mkdir -p "$PREFIX/lib/pkgconfig"
  cat >"$PREFIX/lib/pkgconfig/box2d.pc" <<EOF
prefix=$PREFIX
Name: box2d
Description: 2D physics engine
Version: $(sed -n "s/.*project(box2d VERSION \([0-9.]*\).*/\1/p" CMakeLists.txt)
Libs: -L\${prefix}/lib -lbox2d
Cflags: -I\${prefix}/include
EOF
}

build_sqlite3() {
  # The amalgamation is generated on this machine (it needs tclsh), then compiled as C.
  mkdir -p "$1/host"
  local src=$PWD
  (cd "$1/host" && "$src/configure" --disable-tcl >/dev/null && make sqlite3.c sqlite3.h sqlite3ext.h >/dev/null)
  emcc -x c $WEB_CFLAGS -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_ENABLE_FTS5=0 \
    -c "$1/host/sqlite3.c" -o "$1/sqlite3.o"
  mkdir -p "$PREFIX/lib/pkgconfig" "$PREFIX/include"
  emar rcs "$PREFIX/lib/libsqlite3.a" "$1/sqlite3.o"
  cp "$1/host/sqlite3.h" "$1/host/sqlite3ext.h" "$PREFIX/include/"
  cat >"$PREFIX/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$PREFIX
Name: SQLite
Description: SQL database engine
Version: $(cat VERSION)
Libs: -L\${prefix}/lib -lsqlite3
Cflags: -I\${prefix}/include
EOF
}
