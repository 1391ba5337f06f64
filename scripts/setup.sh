#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ make pkg-config git
  qt6-base-dev
  fonts-dejavu-core fonts-wqy-microhei
  libpugixml-dev
  poppler-utils
  clang libclang-rt-14-dev
  procps
  qt6-svg-dev
  dpkg-dev file lintian appstream desktop-file-utils shared-mime-info groff man-db
  xvfb xauth
  stress-ng
  ser2net
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
