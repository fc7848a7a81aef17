#!/usr/bin/env bash
# Builds the Windows package from this checkout on Debian 12: installs the cross compiler,
# builds the SDL libraries once (tools/windows/build_libs.sh), cross-builds the game and
# puts it, its four DLLs, the assets, a README and the licences in a zip.
# The last line printed is the zip's path.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
tools/deps.sh g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake make dpkg-dev python3 zip
prefix=$(tools/windows/build_libs.sh)
build=$root/build/windows
version=$(sed -n 's/^project(kanvel_boxing VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=kanvel-boxing-$version-win64

log() { echo "[windows package] $*" >&2; }

log "building the game"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/mingw64.cmake" \
  -DKANVEL_WINDOWS_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
  -DKANVEL_WERROR=ON "$@" >"$build.log" 2>&1 \
  && cmake --build "$build" -j"$(nproc)" --target kanvel-boxing >>"$build.log" 2>&1 \
  || { tail -30 "$build.log" >&2; log "the build failed (log: $build.log)"; exit 1; }

stage=$build/$name
rm -rf "$stage" "$build/$name.zip"
mkdir -p "$stage/assets" "$stage/licenses"
x86_64-w64-mingw32-strip -o "$stage/kanvel-boxing.exe" "$build/kanvel-boxing.exe"
dlls=(SDL2.dll SDL2_image.dll SDL2_ttf.dll SDL2_mixer.dll)
for dll in "${dlls[@]}"; do x86_64-w64-mingw32-strip -o "$stage/$dll" "$prefix/bin/$dll"; done
cp assets/*.ttf assets/*.png assets/*.wav "$stage/assets/"

# Nothing may be needed beside the .exe but the four DLLs and what every Windows has.
tools/windows/check_imports.sh "$stage" || { log "the program needs a DLL the zip does not hold"; exit 1; }

sed 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
src=$root/build/windows-libs/src
licence() {  # licence PACKAGE FILE NAME: a licence text of a source package, under licenses/
  local dir
  dir=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -1)
  sed 's/$/\r/' "$dir/$2" >"$stage/licenses/$3"
}
licence libsdl2 LICENSE.txt SDL2.txt
licence libsdl2-image LICENSE.txt SDL2_image.txt
licence libsdl2-ttf LICENSE.txt SDL2_ttf.txt
licence libsdl2-mixer LICENSE.txt SDL2_mixer.txt
licence freetype docs/FTL.TXT FreeType.txt
{
  echo "Built from Debian's source packages:"
  sed 's/^/  /' "$root/build/windows-libs/versions"
  echo "FreeType is used under the FreeType License (FTL): portions of this software are"
  echo "copyright (c) The FreeType Project (www.freetype.org). All rights reserved."
} | sed 's/$/\r/' >"$stage/licenses/VERSIONS.txt"

(cd "$build" && zip -qr9X "$name.zip" "$name")
log "$(du -h "$build/$name.zip" | cut -f1) zipped"
echo "$build/$name.zip"
