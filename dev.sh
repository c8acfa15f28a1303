#!/usr/bin/env bash
# Zoravel's set-up, build, play and test in one place.
#   ./dev.sh play [zoravel options]   install what is missing, build, start the game
#   ./dev.sh test                     install what is missing, build with the sanitizers, run every test,
#                                     then build the browser version and play it in headless Chromium
#   ./dev.sh build                    install what is missing and build
#   ./dev.sh web                      install what is missing, build the browser version into build-web/site
#   ./dev.sh web-test                 the browser version played with real touches in headless Chromium
#   ./dev.sh web-bench                the browser version measured in headless Chromium beside the desktop's
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(g++ cmake pkg-config make
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libbox2d-dev nlohmann-json3-dev
  libsqlite3-dev libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev libfontconfig-dev libvorbis-dev libogg-dev libtheora-dev
  fonts-sil-andika fonts-noto-cjk fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xdotool fonttools)

# The browser build's tools: Debian's emscripten, the tools that unpack and prepare Debian's source
# packages of the libraries, the icon renderer, the font subsetter, and Chromium with node for its
# test.
WEB_PACKAGES=(emscripten nodejs chromium dpkg-dev tcl gcc libc6-dev cmake pkg-config make python3 librsvg2-bin
  nlohmann-json3-dev fonts-sil-andika fonts-noto-cjk fonts-dejavu-core fonttools)

BUILD_DIR=${ZORAVEL_BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

install_missing() {
  local missing=()
  local wanted=("${PACKAGES[@]}")
  [ $# -gt 0 ] && wanted=("$@")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local line="apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Zoravel needs these Debian packages. Install them as root, then run this again:"
    echo "  sudo apt-get update && sudo $line"
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  # Another apt (an update running in the background) is waited for rather than failed on.
  apt-get -o DPkg::Lock::Timeout=300 update -qq
  DEBIAN_FRONTEND=noninteractive $line -o DPkg::Lock::Timeout=300
}

# ccache, where it is installed, keeps compiled files between builds (also between fresh clones).
LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # The modules share one precompiled header; ccache takes it only when told to.
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
fi

build() {
  # Optimised, without debug information: the quickest full build (a plain cmake build keeps it).
  cmake -S . -B "$BUILD_DIR" "${LAUNCHER[@]}" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" >/dev/null
  cmake --build "$BUILD_DIR" -j "$JOBS"
}

# The tests run once, in a build with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer:
# lightly optimised, with line numbers for the reports. It is built with clang, which also builds
# the fuzz targets (fuzz/) that run among the tests; a folder first made with another compiler is
# configured afresh.
SANITIZE_DIR=${ZORAVEL_SANITIZE_DIR:-build-sanitize}
build_sanitized() {
  CC=clang CXX=clang++ cmake -S . -B "$SANITIZE_DIR" "${LAUNCHER[@]}" -DCMAKE_CXX_COMPILER=clang++ -DZORAVEL_SANITIZE=ON \
    -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" >/dev/null
  cmake --build "$SANITIZE_DIR" -j "$JOBS"
}

# The browser version built and played with real touches in headless Chromium (tests/web/play.mjs).
web_test() {
  # npm comes with node (Debian's npm package where node is Debian's own).
  command -v npm >/dev/null || install_missing npm
  web/build.sh
  (cd tests/web && npm ci --no-audit --no-fund >/dev/null)
  node tests/web/play.mjs build-web/site build-web/test
}

cmd=${1:-play}
shift || true
case "$cmd" in
  build)
    install_missing
    build
    ;;
  play)
    install_missing
    build
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      out="$PWD/out/demo"
      rm -rf "$out"  # each demo starts from a fresh install, with an empty gallery
      mkdir -p "$out"
      echo "No display: playing the demo headless; screenshots go to $out"
      "$BUILD_DIR/zoravel" --headless --data-dir "$out/data" --out "$out" --scenario assets/scenarios/demo.json "$@"
      echo "Screenshots of the demo are in $out:"
      ls "$out"/*.png
      echo "The picture the demo took, with its saved scene, is in $out/data:"
      ls "$out"/data/*.jpg "$out"/data/*.json 2>/dev/null || echo "  (none)"
      exit 0
    fi
    exec "$BUILD_DIR/zoravel" "$@"
    ;;
  web)
    install_missing "${WEB_PACKAGES[@]}"
    web/build.sh
    ;;
  web-test)
    install_missing "${WEB_PACKAGES[@]}"
    web_test
    ;;
  web-bench)
    install_missing "${PACKAGES[@]}" "${WEB_PACKAGES[@]}"
    command -v npm >/dev/null || install_missing npm
    build
    # The browser's libraries are built (from Debian's source packages) only when one is missing.
    web_prefix=$(web/build.sh prefix)
    web_what=game
    for lib in $(source web/libs.sh && echo "${WEB_LIBS[@]}"); do
      [ -f "$web_prefix/.built/$lib" ] || web_what=all
    done
    web/build.sh "$web_what"
    (cd tests/web && npm ci --no-audit --no-fund >/dev/null)
    node bench/web/bench.mjs build-web/site "$BUILD_DIR/zoravel" build-web/bench
    ;;
  test)
    install_missing "${PACKAGES[@]}" "${WEB_PACKAGES[@]}"
    build_sanitized
    export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ctest --test-dir "$SANITIZE_DIR" --output-on-failure -j "$JOBS"
    web_test
    ;;
  *)
    echo "usage: ./dev.sh [play|test|build|web|web-test|web-bench] [options]" >&2
    exit 2
    ;;
esac
