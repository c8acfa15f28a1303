#!/usr/bin/env bash
# Builds Zoravel for the browser: the libraries it links, from Debian's source packages, into a
# prefix kept outside the checkout (built once per set of package versions), then the game itself
# into a folder of static files (build-web/site/ unless ZORAVEL_WEB_DIR says otherwise).
# Run by ./dev.sh web, as root on Debian 12 (it installs Debian's emscripten and the tools).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

JOBS=${JOBS:-3}
CACHE=${ZORAVEL_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zoravel-web}
WEB_DIR=${ZORAVEL_WEB_DIR:-build-web}
# Debian's node keeps its modules where the optimiser does not look by itself.
export NODE_PATH=/usr/share/nodejs

# shellcheck source=web/libs.sh
source web/libs.sh

log() { echo "web: $*"; }

# The source entries are added for the look-up and the fetch only, and taken out again however this
# script ends.
SOURCES_FILE=/etc/apt/sources.list.d/zoravel-web-src.sources
sources_added=0
remove_sources() {
  if [ "$sources_added" = 1 ]; then
    rm -f "$SOURCES_FILE"
    apt-get -o DPkg::Lock::Timeout=300 update -qq || true
    sources_added=0
  fi
}
trap remove_sources EXIT

add_sources() {
  [ "$sources_added" = 1 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "web: fetching Debian's source packages needs root (apt-get source)" >&2
    exit 1
  fi
  # Debian's archives for this release (Debian 12: bookworm), for source packages.
  local release
  release=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  cat >"$SOURCES_FILE" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $release $release-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $release-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  sources_added=1
  apt-get -o DPkg::Lock::Timeout=300 update -qq
}

# The versions the archive offers for a source package, newest first.
source_versions() {
  apt-cache showsrc "$1" | awk '/^Package:/{p=$2} /^Version:/{if (p == "'"$1"'") print $2}' | sort -u -V -r
}

# Unpacks a version of a source package (Debian's patches applied) under SRC_ROOT and prints its
# folder. The newest version that the archive can hand out is taken: an index may name a version
# before its files reach the mirror.
fetch_source() {
  local pkg=$1 v dir
  for v in $(source_versions "$pkg"); do
    dir="$SRC_ROOT/$pkg/${v//:/_}"
    if [ -f "$dir/.unpacked" ]; then
      echo "$v"
      return 0
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    if (cd "$dir" && apt-get source -qq "$pkg=$v" >/dev/null 2>&1); then
      touch "$dir/.unpacked"
      echo "$v"
      return 0
    fi
    rm -rf "$dir"
  done
  echo "web: no version of the source package $pkg could be fetched" >&2
  return 1
}

emcc_version=$(emcc --version | head -1)
emcc_hash=$(echo "$emcc_version" | sha256sum | cut -c1-12)
SRC_ROOT=$CACHE/src
PREFIX=$CACHE/prefix-$emcc_hash
BUILD_ROOT=$CACHE/build
mkdir -p "$SRC_ROOT" "$PREFIX/.built" "$BUILD_ROOT"

build_libraries() {
  add_sources
  local pkg v dir key chain=""
  for pkg in "${WEB_LIBS[@]}"; do
    v=$(fetch_source "$pkg")
    # What this library was built from: its version and recipe, and all the libraries before it.
    chain=$( (echo "$chain $pkg=$v"; declare -f "build_$pkg" web_cmake web_configure; echo "$WEB_CFLAGS") | sha256sum | cut -c1-16)
    key="$pkg=$v $chain"
    if [ -f "$PREFIX/.built/$pkg" ] && [ "$(cat "$PREFIX/.built/$pkg")" = "$key" ]; then
      log "$pkg=$v is built"
      continue
    fi
    dir=$(find "$SRC_ROOT/$pkg/${v//:/_}" -mindepth 1 -maxdepth 1 -type d | head -1)
    log "building $pkg=$v"
    rm -rf "${BUILD_ROOT:?}/$pkg"
    local started=$SECONDS
    (cd "$dir" && "build_$pkg" "$BUILD_ROOT/$pkg") >"$BUILD_ROOT/$pkg.log" 2>&1 || {
      echo "web: building $pkg failed; the last lines of $BUILD_ROOT/$pkg.log:" >&2
      tail -30 "$BUILD_ROOT/$pkg.log" >&2
      exit 1
    }
    echo "$key" >"$PREFIX/.built/$pkg"
    log "built $pkg=$v in $((SECONDS - started)) s"
  done
  remove_sources
}

# nlohmann-json is header-only: Debian's headers, beside the libraries (not all of /usr/include).
# They are copied again only when Debian's differ (another checkout may be compiling against this
# prefix meanwhile), into a fresh folder that then takes the old one's place.
copy_json_headers() {
  local target=$PREFIX/include/nlohmann tmp
  mkdir -p "$PREFIX/include"
  diff -rq /usr/include/nlohmann "$target" >/dev/null 2>&1 && return 0
  tmp=$(mktemp -d "$PREFIX/include/.nlohmann.XXXXXX")
  chmod 755 "$tmp"
  cp -r --preserve=timestamps /usr/include/nlohmann/. "$tmp/"
  rm -rf "$target"
  mv "$tmp" "$target"
}

build_game() {
  copy_json_headers
  export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig:$PREFIX/share/pkgconfig"
  export PKG_CONFIG_PATH=
  # ccache, where it is installed, keeps the compiled game files between builds.
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  emcmake cmake -S . -B "$WEB_DIR" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
    -DZORAVEL_TESTS=OFF -DZORAVEL_BENCH=OFF -DZORAVEL_WEB_PREFIX="$PREFIX" \
    -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" >"$WEB_DIR.configure.log" || { tail -30 "$WEB_DIR.configure.log" >&2; exit 1; }
  cmake --build "$WEB_DIR" -j "$JOBS" --target zoravel_site
  log "the site is in $WEB_DIR/site"
}

case "${1:-all}" in
  libs) build_libraries ;;
  game) build_game ;;
  all)
    build_libraries
    build_game
    ;;
  prefix) echo "$PREFIX" ;;
  *)
    echo "usage: web/build.sh [all|libs|game|prefix]" >&2
    exit 2
    ;;
esac
