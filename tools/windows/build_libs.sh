#!/usr/bin/env bash
# Builds SDL2, SDL2_image, SDL2_ttf (with FreeType, static) and SDL2_mixer for 64-bit Windows
# from Debian's source packages, once, into a cache under build/; later runs reuse it.
# Usage: tools/windows/build_libs.sh [CACHE_DIR]; prints the prefix of the built libraries.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
cache=${1:-$root/build/windows-libs}
prefix=$cache/prefix
toolchain=$root/tools/windows/mingw64.cmake
jobs=$(nproc)

# Source package, then its build directory's CMake options. FreeType comes first: SDL2_ttf links it.
packages=(libsdl2 freetype libsdl2-image libsdl2-ttf libsdl2-mixer)

log() { echo "[windows libs] $*" >&2; }

# apt-get source needs deb-src entries; make them from the machine's own deb entries.
ensure_source_entries() {
  if apt-get source --print-uris libsdl2 >/dev/null 2>&1; then return; fi
  local list=/etc/apt/sources.list.d/kanvel-deb-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: *deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$list"
  else
    awk '$1 == "deb" {$1 = "deb-src"; print}' /etc/apt/sources.list >/etc/apt/sources.list.d/kanvel-deb-src.list
  fi
  log "added deb-src entries; updating the package lists"
  apt-get update -qq
}

# The version of each source package that apt would fetch: the cache is valid for exactly these.
wanted_versions() {
  local pkg
  for pkg in "${packages[@]}"; do
    echo "$pkg $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -V | tail -1)"
  done
}

fetch_sources() {
  rm -rf "$cache/src"
  mkdir -p "$cache/src"
  (cd "$cache/src" && apt-get source -qq "${packages[@]}" >"$cache/fetch.log" 2>&1) \
    || { tail -5 "$cache/fetch.log" >&2; log "could not fetch the source packages"; exit 1; }
}

source_dir() {  # the unpacked tree of a source package (libsdl2-2.26.5+dfsg ...)
  find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -1
}

cmake_build() {  # cmake_build NAME SOURCE OPTIONS...
  local name=$1 source=$2
  shift 2
  log "building $name"
  cmake -S "$source" -B "$cache/build/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DKANVEL_WINDOWS_PREFIX="$prefix" "$@" >"$cache/build-$name.log" 2>&1 \
    && cmake --build "$cache/build/$name" -j"$jobs" >>"$cache/build-$name.log" 2>&1 \
    && cmake --install "$cache/build/$name" >>"$cache/build-$name.log" 2>&1 \
    || { tail -20 "$cache/build-$name.log" >&2; log "$name failed (log: $cache/build-$name.log)"; exit 1; }
}

build_all() {
  rm -rf "$cache/build" "$prefix"
  cmake_build SDL2 "$(source_dir libsdl2)" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
  cmake_build freetype "$(source_dir freetype)" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  cmake_build SDL2_image "$(source_dir libsdl2-image)" -DBUILD_SHARED_LIBS=ON -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
  cmake_build SDL2_ttf "$(source_dir libsdl2-ttf)" -DBUILD_SHARED_LIBS=ON -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
  cmake_build SDL2_mixer "$(source_dir libsdl2-mixer)" -DBUILD_SHARED_LIBS=ON -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
}

# SDL2_image reads PNG with its built-in loader here, yet its installed CMake config still
# asks for libpng; a program that links it needs no libpng, so that question is dropped.
drop_png_question() {
  sed -i 's/^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED AND NOT TARGET PNG::PNG)$/if(FALSE)  # built-in PNG loader/' \
    "$prefix/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
}

ensure_source_entries
mkdir -p "$cache"
wanted=$(wanted_versions)
if [ -f "$cache/versions" ] && [ "$(cat "$cache/versions")" = "$wanted" ] && [ -d "$prefix/bin" ]; then
  log "reusing $prefix"
else
  rm -f "$cache/versions"
  fetch_sources
  build_all
  drop_png_question
  echo "$wanted" >"$cache/versions"
fi
echo "$prefix"
