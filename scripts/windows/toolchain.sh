#!/usr/bin/env bash
# Installs what the Windows build and its tests need (mingw-w64, Wine, NSIS,
# osslsigncode, Xvfb) and makes Qt 6.4.2 and pugixml for 64-bit Windows in a cache folder,
# both from the sources Debian ships. A ready copy of the Qt build
# (../shared/win-toolchain/ beside the clone, or $VZR40_WIN_READY_COPY) is
# taken instead when its checksum matches. A stamp in each folder makes a
# second run quick.
#
#   bash scripts/windows/toolchain.sh [--from-source]
#
# $VZR40_WIN_TOOLCHAIN: where Qt goes (~/.cache/vzr40-config/win-toolchain/qt-6.4.2);
# pugixml goes beside it.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD

from_source=0
if [ "${1:-}" = "--from-source" ]; then from_source=1; fi

qt_version=6.4.2
qt_dir=${VZR40_WIN_TOOLCHAIN:-$HOME/.cache/vzr40-config/win-toolchain/qt-$qt_version}
cache=$(dirname "$qt_dir")
pugixml_dir=$cache/pugixml
ready=${VZR40_WIN_READY_COPY:-$repo/../shared/win-toolchain}
ready_archive=qt-$qt_version-mingw-x86_64.tar.xz
jobs=${VZR40_JOBS:-$(nproc)}
mingw_toolchain=$repo/cmake/mingw-w64-x86_64.cmake

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The Linux build (the manual's typesetter, the simulator the Wine tests talk
# to, the host Qt tools) needs the project's own packages first.
bash scripts/setup.sh

PACKAGES=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64
  nsis zip unzip osslsigncode openssl
  xvfb xauth imagemagick x11-utils xdotool strace
  cmake ninja-build qt6-base-dev qt6-base-dev-tools
  dpkg-dev xz-utils ca-certificates
)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

mkdir -p "$cache"

# apt-get source needs a deb-src entry for the suite the machine runs.
ensure_deb_src() {
  if apt-cache showsrc pugixml 2>/dev/null | grep -q '^Package: pugixml'; then return; fi
  local suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "adding a deb-src entry for $suite"
  $SUDO tee /etc/apt/sources.list.d/vzr40-deb-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $SUDO apt-get update -q
}

# Fetches Debian's source package $1 into $2 and prints its orig tarball.
fetch_source() {
  local package=$1 dir=$2
  mkdir -p "$dir"
  (cd "$dir" && apt-get source --download-only -q "$package" >&2)
  ls "$dir"/"${package}"_*.orig.tar.* | head -n 1
}

qt_stamp=$qt_dir/.vzr40-stamp
if [ -f "$qt_stamp" ] && [ -f "$qt_dir/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
  echo "Qt $qt_version for Windows: $qt_dir ($(cat "$qt_stamp"))"
else
  rm -rf "$qt_dir" "$qt_dir.tmp"
  if [ "$from_source" = 0 ] && [ -f "$ready/$ready_archive" ] && [ -f "$ready/$ready_archive.sha256" ] &&
     (cd "$ready" && sha256sum --quiet -c "$ready_archive.sha256"); then
    echo "Qt $qt_version for Windows: unpacking the ready copy $ready/$ready_archive"
    mkdir -p "$qt_dir.tmp"
    tar -xJf "$ready/$ready_archive" -C "$qt_dir.tmp" --strip-components=1
    stamp="ready copy, sha256 $(cut -d' ' -f1 "$ready/$ready_archive.sha256")"
  else
    if [ "$from_source" = 0 ]; then
      echo "no ready copy of Qt at $ready with a matching checksum: building qtbase from Debian's source (about 45 minutes on two cores)"
    fi
    ensure_deb_src
    src=$cache/src
    orig=$(fetch_source qt6-base "$src")
    rm -rf "$src/qtbase-everywhere-src-$qt_version" "$src/build-qtbase"
    tar -xf "$orig" -C "$src"
    if [ ! -d "$src/qtbase-everywhere-src-$qt_version" ]; then
      echo "Debian's qt6-base source is not Qt $qt_version ($orig); the host tools must be the same version" >&2
      exit 1
    fi
    # Debian's source lacks wintab.h (no tablet events); the 6.4.2 Windows
    # platform plugin does not compile without OpenGL, which it loads at run
    # time.
    cmake -S "$src/qtbase-everywhere-src-$qt_version" -B "$src/build-qtbase" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$mingw_toolchain" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DCMAKE_INSTALL_PREFIX="$qt_dir.tmp" -DCMAKE_BUILD_TYPE=Release \
      -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
      -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_concurrent=OFF \
      -DFEATURE_tabletevent=OFF -DFEATURE_opengl=ON
    cmake --build "$src/build-qtbase" --parallel "$jobs"
    cmake --install "$src/build-qtbase"
    find "$qt_dir.tmp" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
    rm -rf "$src/build-qtbase" "$src/qtbase-everywhere-src-$qt_version"
    stamp="built from $(basename "$orig")"
  fi
  echo "$stamp" >"$qt_dir.tmp/.vzr40-stamp"
  mv "$qt_dir.tmp" "$qt_dir"
  echo "Qt $qt_version for Windows: $qt_dir ($stamp)"
fi

# pugixml, static, from Debian's source: small enough to build every time the
# cache is empty.
pugixml_stamp=$pugixml_dir/.vzr40-stamp
if [ -f "$pugixml_stamp" ] && [ -d "$pugixml_dir/lib/cmake/pugixml" ]; then
  echo "pugixml for Windows: $pugixml_dir ($(cat "$pugixml_stamp"))"
else
  ensure_deb_src
  src=$cache/src
  orig=$(fetch_source pugixml "$src")
  rm -rf "$src/pugixml-src" "$src/build-pugixml" "$pugixml_dir" "$pugixml_dir.tmp"
  mkdir -p "$src/pugixml-src"
  tar -xf "$orig" -C "$src/pugixml-src" --strip-components=1
  cmake -S "$src/pugixml-src" -B "$src/build-pugixml" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$mingw_toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$pugixml_dir.tmp" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF >/dev/null
  cmake --build "$src/build-pugixml" --parallel "$jobs" >/dev/null
  cmake --install "$src/build-pugixml" >/dev/null
  rm -rf "$src/pugixml-src" "$src/build-pugixml"
  echo "built from $(basename "$orig")" >"$pugixml_dir.tmp/.vzr40-stamp"
  mv "$pugixml_dir.tmp" "$pugixml_dir"
  echo "pugixml for Windows: $pugixml_dir ($(cat "$pugixml_stamp"))"
fi
