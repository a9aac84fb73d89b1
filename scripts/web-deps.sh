#!/usr/bin/env bash
# Builds, for WebAssembly, every C library the game links: SDL2 (its Emscripten video and audio
# back ends; the game mixes its own sounds), FreeType, SDL2_ttf, SDL2_image (its own PNG and SVG
# readers only) and SQLite. The sources are Debian's own source packages, fetched with
# `apt-get source` (which checks them against the signed archive) through a private apt
# configuration under the build folder; the system's apt setup is never touched. Nothing else is
# downloaded.
#
# Everything lands in build/web-deps/ (PULSEGYM_WEB_DEPS to move it): sources in src/, one build
# folder per library in work/, the installed libraries in prefix/. Each library keeps a stamp of
# its version and flags: a run with nothing changed builds nothing, a changed version or flag
# rebuilds that library and the ones built on it.
#
# Usage: scripts/web-deps.sh            (PULSEGYM_JOBS sets the parallel jobs, default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

deps="${PULSEGYM_WEB_DEPS:-$repo/build/web-deps}"
prefix="$deps/prefix"
jobs="${PULSEGYM_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# The versions Debian 12 (bookworm) ships; apt-get source fetches exactly these.
declare -A version=(
  [libsdl2]=2.26.5+dfsg-1
  [freetype]=2.12.1+dfsg-5+deb12u4
  [libsdl2-ttf]=2.20.1+dfsg-2
  [libsdl2-image]=2.6.3+dfsg-1
  [sqlite3]=3.40.1-2+deb12u2
)
# Optimised, without debug information: the game links these into one WebAssembly module.
c_flags="-O2 -DNDEBUG"

log() { echo "web-deps: $*"; }
die() {
  echo "web-deps: error: $*" >&2
  exit 1
}

need_tool() {
  command -v "$1" >/dev/null 2>&1 || die "$1 not found (install $2: scripts/setup.sh lists it)"
}

check_tools() {
  need_tool emcc emscripten
  need_tool emcmake emscripten
  need_tool emar emscripten
  need_tool cmake cmake
  need_tool ninja ninja-build
  need_tool apt-get apt
  need_tool dpkg-source dpkg-dev
  need_tool tclsh tcl
  need_tool cc gcc
  need_tool make make
  [ -r /usr/share/keyrings/debian-archive-keyring.gpg ] ||
    die "/usr/share/keyrings/debian-archive-keyring.gpg missing (install debian-archive-keyring)"
  toolchain="$(dirname "$(readlink -f "$(command -v emcc)")")/cmake/Modules/Platform/Emscripten.cmake"
  [ -r "$toolchain" ] || toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
  [ -r "$toolchain" ] || die "Emscripten's CMake toolchain file not found"
  emcc_version="$(emcc -dumpversion 2>/dev/null)" || die "emcc does not run"
}

# --- Sources -------------------------------------------------------------------------------------

apt_dir="$deps/apt"
apt_opts=()

# The Debian mirrors this machine already uses (its deb lines), as deb-src lines of our own.
mirror_of() {
  local wanted="$1" fallback="$2" uri
  uri="$( (cat /etc/apt/sources.list.d/*.sources 2>/dev/null; true) |
    awk -v w="$wanted" '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i ~ w "/?$") { print $i; exit } }')"
  if [ -z "$uri" ]; then
    uri="$( (cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null; true) |
      awk -v w="$wanted" '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ "^[a-z]+://" && $i ~ w "/?$") { print $i; exit } }')"
  fi
  echo "${uri:-$fallback}"
}

setup_apt() {
  local suite mirror security
  suite="$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")"
  suite="${suite:-bookworm}"
  mirror="${PULSEGYM_DEBIAN_MIRROR:-$(mirror_of '/debian' http://deb.debian.org/debian)}"
  security="${PULSEGYM_DEBIAN_SECURITY_MIRROR:-$(mirror_of '/debian-security' http://deb.debian.org/debian-security)}"
  mkdir -p "$apt_dir/etc/sources.list.d" "$apt_dir/etc/preferences.d" "$apt_dir/state/lists/partial" \
    "$apt_dir/cache/archives/partial"
  local key=/usr/share/keyrings/debian-archive-keyring.gpg
  cat >"$apt_dir/etc/sources.list.new" <<EOF
deb-src [signed-by=$key] $mirror $suite main
deb-src [signed-by=$key] $mirror $suite-updates main
deb-src [signed-by=$key] $security $suite-security main
EOF
  if ! cmp -s "$apt_dir/etc/sources.list.new" "$apt_dir/etc/sources.list"; then
    mv "$apt_dir/etc/sources.list.new" "$apt_dir/etc/sources.list"
    rm -f "$apt_dir/updated"
  else
    rm -f "$apt_dir/etc/sources.list.new"
  fi
  apt_opts=(
    -o "Dir::Etc::SourceList=$apt_dir/etc/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/etc/sources.list.d"
    -o "Dir::Etc::PreferencesParts=$apt_dir/etc/preferences.d"
    -o "Dir::State=$apt_dir/state"
    -o "Dir::Cache=$apt_dir/cache"
    -o "Acquire::Languages=none"
    -o "APT::Sandbox::User=$(id -un)"
  )
}

apt_update() {
  log "apt: reading the source package index ($(awk '{print $3, $4}' "$apt_dir/etc/sources.list" | paste -sd, -))"
  apt-get "${apt_opts[@]}" -qq update >"$apt_dir/update.log" 2>&1 ||
    die "apt-get update failed with the private configuration in $apt_dir (see $apt_dir/update.log)"
  touch "$apt_dir/updated"
}

# The upstream part of a Debian version: 2.12.1+dfsg-5+deb12u4 -> 2.12.1+dfsg.
upstream_of() {
  local v="${1%-*}"
  echo "${v#*:}"
}

# The newest version of a source package the private index knows.
archive_version() {
  apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -n 1
}

# Fetches and unpacks one source package (once); prints the unpacked folder.
fetch_source() {
  local pkg="$1" ver="${version[$1]}"
  local upstream
  upstream="$(upstream_of "$ver")"
  local dir="$deps/src/$pkg-$upstream"
  local marker="$deps/src/$pkg.unpacked"
  if [ -d "$dir" ] && [ "$(cat "$marker" 2>/dev/null)" = "$ver" ]; then
    echo "$dir"
    return
  fi
  [ -f "$apt_dir/updated" ] || apt_update >&2
  log "source: $pkg $ver" >&2
  rm -rf "$dir" "$marker"
  mkdir -p "$deps/src"
  if ! (cd "$deps/src" && apt-get "${apt_opts[@]}" -qq source "$pkg=$ver" >"$pkg.fetch.log" 2>&1); then
    # An index older than the pinned version: read it again once.
    apt_update >&2
    if ! (cd "$deps/src" && apt-get "${apt_opts[@]}" -qq source "$pkg=$ver" >"$pkg.fetch.log" 2>&1); then
      # The archive keeps only the newest revision of a release: a security update replaces the
      # pinned one. Take the revision the archive has now, from the same upstream version.
      local now
      now="$(archive_version "$pkg")"
      [ -n "$now" ] && [ "$(upstream_of "$now")" = "$upstream" ] ||
        die "apt-get source $pkg=$ver failed and the archive has ${now:-no} $pkg (see $deps/src/$pkg.fetch.log)"
      log "warning: $pkg $ver is no longer in the archive; building $now instead" >&2
      (cd "$deps/src" && apt-get "${apt_opts[@]}" -qq source "$pkg=$now" >"$pkg.fetch.log" 2>&1) ||
        die "apt-get source $pkg=$now failed (see $deps/src/$pkg.fetch.log)"
      ver="$now"
    fi
  fi
  [ -d "$dir" ] || die "apt-get source $pkg=$ver did not unpack into $dir"
  echo "${version[$pkg]}" >"$marker"
  echo "$dir"
}

# --- Stamps --------------------------------------------------------------------------------------

stamps="$deps/stamps"

# What a library's build depends on: its version, its flags, the compiler and the stamps of the
# libraries it is built on.
stamp_text() {
  local name="$1" flags="$2"
  shift 2
  echo "version=${version[$name]}"
  echo "flags=$c_flags $flags"
  echo "emcc=$emcc_version"
  local dep
  for dep in "$@"; do echo "dep $dep: $(cksum <"$stamps/$dep" | cut -d' ' -f1)"; done
}

is_current() {
  local name="$1" text="$2" file="$3"
  [ -f "$prefix/$file" ] && [ "$(cat "$stamps/$name" 2>/dev/null)" = "$text" ]
}

mark_built() {
  mkdir -p "$stamps"
  printf '%s\n' "$2" >"$stamps/$1"
}

# --- Builds --------------------------------------------------------------------------------------

# Configures, builds and installs one CMake project for WebAssembly, static, into the prefix.
cmake_build() {
  local name="$1" src="$2"
  shift 2
  local build="$deps/work/$name"
  rm -rf "$build"
  local started=$SECONDS
  log "build: $name (cmake $*)"
  if ! emcmake cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$c_flags" -DCMAKE_CXX_FLAGS_RELEASE="$c_flags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$build.configure.log" 2>&1; then
    die "$name: configure failed (see $build.configure.log)"
  fi
  cmake --build "$build" -j "$jobs" >"$build.build.log" 2>&1 || die "$name: build failed (see $build.build.log)"
  cmake --install "$build" >"$build.install.log" 2>&1 || die "$name: install failed (see $build.install.log)"
  log "built: $name in $((SECONDS - started)) s"
}

build_sdl2() {
  local flags="-DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL_THREADS=OFF"
  local text
  text="$(stamp_text libsdl2 "$flags")"
  if is_current libsdl2 "$text" lib/libSDL2.a; then
    log "up to date: SDL2 ${version[libsdl2]}"
    return
  fi
  local src
  src="$(fetch_source libsdl2)"
  # shellcheck disable=SC2086
  cmake_build sdl2 "$src" $flags
  mark_built libsdl2 "$text"
}

build_freetype() {
  # Only what TrueType fonts need: no compressed fonts, no PNG glyphs, no shaping library.
  local flags="-DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE"
  local text
  text="$(stamp_text freetype "$flags")"
  if is_current freetype "$text" lib/libfreetype.a; then
    log "up to date: FreeType ${version[freetype]}"
    return
  fi
  local src
  src="$(fetch_source freetype)"
  # shellcheck disable=SC2086
  cmake_build freetype "$src" $flags
  mark_built freetype "$text"
}

build_sdl2_ttf() {
  local flags="-DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF"
  local text
  text="$(stamp_text libsdl2-ttf "$flags" libsdl2 freetype)"
  if is_current libsdl2-ttf "$text" lib/libSDL2_ttf.a; then
    log "up to date: SDL2_ttf ${version[libsdl2-ttf]}"
    return
  fi
  local src
  src="$(fetch_source libsdl2-ttf)"
  # shellcheck disable=SC2086
  cmake_build sdl2_ttf "$src" $flags
  mark_built libsdl2-ttf "$text"
}

build_sdl2_image() {
  # PNG through the bundled stb reader (and PNG screenshots through the bundled writer), SVG through
  # the bundled rasterizer; every other format off, so no outside image library is needed.
  local off="AVIF BMP GIF JPG JXL LBM PCX PNM QOI TGA TIF WEBP XCF XPM XV"
  local flags="-DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF"
  flags+=" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_SVG=ON"
  local f
  for f in $off; do flags+=" -DSDL2IMAGE_$f=OFF"; done
  local text
  text="$(stamp_text libsdl2-image "$flags" libsdl2)"
  if is_current libsdl2-image "$text" lib/libSDL2_image.a; then
    log "up to date: SDL2_image ${version[libsdl2-image]}"
    return
  fi
  local src
  src="$(fetch_source libsdl2-image)"
  # shellcheck disable=SC2086
  cmake_build sdl2_image "$src" $flags
  mark_built libsdl2-image "$text"
}

build_sqlite() {
  # One thread, no loadable extensions: the page has neither threads nor a dynamic loader.
  local defines="-DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION"
  local text
  text="$(stamp_text sqlite3 "$defines")"
  if is_current sqlite3 "$text" lib/libsqlite3.a; then
    log "up to date: SQLite ${version[sqlite3]}"
    return
  fi
  local src
  src="$(fetch_source sqlite3)"
  local build="$deps/work/sqlite3"
  rm -rf "$build"
  mkdir -p "$build"
  local started=$SECONDS
  # The single-file form of the library is generated from the source tree by the host's compiler
  # and tclsh; only that file is compiled for WebAssembly.
  log "build: sqlite3 (amalgamation with the host tools, then emcc $defines)"
  (cd "$build" && "$src/configure" --disable-tcl --disable-readline >"$build.configure.log" 2>&1) ||
    die "sqlite3: configure of the amalgamation failed (see $build.configure.log)"
  make -C "$build" -j "$jobs" sqlite3.c >"$build.build.log" 2>&1 ||
    die "sqlite3: generating sqlite3.c failed (see $build.build.log)"
  # shellcheck disable=SC2086
  emcc $c_flags $defines -c "$build/sqlite3.c" -o "$build/sqlite3.o" >>"$build.build.log" 2>&1 ||
    die "sqlite3: emcc failed (see $build.build.log)"
  mkdir -p "$prefix/lib" "$prefix/include"
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$build/sqlite3.o" || die "sqlite3: emar failed"
  cp "$build/sqlite3.h" "$src/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null ||
    cp "$build/sqlite3.h" "$prefix/include/" || die "sqlite3: sqlite3.h missing"
  log "built: sqlite3 in $((SECONDS - started)) s"
  mark_built sqlite3 "$text"
}

main() {
  check_tools
  setup_apt
  mkdir -p "$prefix" "$deps/work"
  log "prefix $prefix, emcc $emcc_version, $jobs jobs"
  local started=$SECONDS
  build_sdl2
  build_freetype
  build_sdl2_ttf
  build_sdl2_image
  build_sqlite
  log "done in $((SECONDS - started)) s: $prefix"
}

main "$@"
