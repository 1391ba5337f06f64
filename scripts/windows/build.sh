#!/usr/bin/env bash
# Cross-builds the program for 64-bit Windows with mingw-w64 and the Qt and
# pugixml of scripts/windows/toolchain.sh, and makes
#   build/win/VZR40 Config/            the program folder, runs on its own
#   build/win/vzr40-config-<v>-win64.zip   that folder, zipped as a portable copy
#   build/win/vzr40-config-<v>-setup.exe   the installer
# With $VZR40_SIGN_PFX (and $VZR40_SIGN_PASSWORD) the programs, the
# installer and its uninstaller are signed (scripts/windows/sign.sh).
# The user manual is typeset by a Linux build (its typesetter runs at build
# time); that build also gives the simulator the Wine tests talk to.
#
#   bash scripts/windows/build.sh [--no-tests]
#
# $VZR40_HOST_BUILD: the Linux build to use (build/win-host); an existing
# one, such as build/pkg of scripts/package.sh, is only brought up to date.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD

tests=ON
if [ "${1:-}" = "--no-tests" ]; then tests=OFF; fi

qt_dir=${VZR40_WIN_TOOLCHAIN:-$HOME/.cache/vzr40-config/win-toolchain/qt-6.4.2}
pugixml_dir=$(dirname "$qt_dir")/pugixml
if [ ! -f "$qt_dir/.vzr40-stamp" ] || [ ! -f "$pugixml_dir/.vzr40-stamp" ]; then
  echo "no Qt or pugixml for Windows in $(dirname "$qt_dir"): run scripts/windows/toolchain.sh first" >&2
  exit 1
fi
jobs=${VZR40_JOBS:-$(nproc)}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

host=${VZR40_HOST_BUILD:-build/win-host}
if [ ! -f "$host/CMakeCache.txt" ]; then
  cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVZR40_TESTS=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$host" -j "$jobs" --target vzr40-manual vzr40-icons vzr40-sim vzr40ctl
case "$host" in /*) ;; *) host=$repo/$host ;; esac

# The program's icon for Windows (the program, its Start-menu entry, Apps
# and the installer), from the pictures the Linux build draws.
build=build/win
mkdir -p "$build"
convert "$host"/icons/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/vzr40-config.png "$build/vzr40-config.ico"
# The picture beside the installer's last page.
convert -size 164x314 gradient:'#2f4a63'-'#6f8fae' "$host/icons/128x128/apps/vzr40-config.png" \
  -gravity north -geometry +0+56 -composite BMP3:"$build/installer-side.bmp"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$qt_dir/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
  -DQT_ADDITIONAL_PACKAGES_PREFIX_PATH="$pugixml_dir" \
  -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
  -DVZR40_MANUAL_PDF="$host/bin/KZConfig_VZR40.pdf" -DVZR40_ICON="$repo/$build/vzr40-config.ico" \
  -DVZR40_TESTS="$tests" >/dev/null
cmake --build "$build" -j "$jobs"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
folder=$build/"VZR40 Config"
rm -rf "$folder"
cmake --install "$build" --prefix "$folder" --strip >/dev/null
# Signed when a certificate is given (README, "Signing").
if [ -n "${VZR40_SIGN_PFX:-}" ]; then
  bash scripts/windows/sign.sh "$folder/vzr40-config.exe" "$folder/vzr40ctl.exe"
  echo "signed the programs with $VZR40_SIGN_PFX"
fi
echo "program folder: $folder"
(cd "$folder" && find . -type f | sort | sed 's|^\./|  |')

# The zip is a portable copy: the marker beside the programs keeps its
# Config.xml there.
zip=$build/vzr40-config-$version-win64.zip
rm -rf "$build/zip" "$zip"
mkdir -p "$build/zip"
cp -al "$folder" "$build/zip/"
cp dist/windows/portable.txt "$build/zip/VZR40 Config/"
(cd "$build/zip" && zip -qr9 "$repo/$zip" "VZR40 Config")
rm -rf "$build/zip"
echo "zip: $zip"

setup=$build/vzr40-config-$version-setup.exe
bash scripts/windows/installer.sh "$folder" "$version" "$setup" "$build/vzr40-config.ico" "$build/installer-side.bmp"
echo "installer: $setup"
