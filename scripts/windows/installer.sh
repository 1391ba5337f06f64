#!/usr/bin/env bash
# Makes the installer of a Windows program folder with NSIS
# (dist/windows/installer.nsi):
#
#   bash scripts/windows/installer.sh FOLDER VERSION SETUP.exe [ICON.ico [SIDE.bmp]]
#
# SIDE.bmp: the picture beside the last page, 164 x 314.
#
# With $VZR40_SIGN_PFX set, the installer and its uninstaller are signed
# (scripts/windows/sign.sh). $VZR40_NSIS_COMPRESSOR: the compressor
# ("/SOLID lzma" unless given).
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD

if [ $# -lt 3 ]; then
  echo "usage: installer.sh FOLDER VERSION SETUP.exe [ICON.ico [SIDE.bmp]]" >&2
  exit 2
fi
folder=$(realpath "$1")
version=$2
setup=$(realpath -m "$3")
icon=${4:-}
side=${5:-}

# Windows wants four numbers: 0.1 is 0.1.0.0.
IFS=. read -r -a parts <<<"$version"
while [ "${#parts[@]}" -lt 4 ]; do parts+=(0); done
version4=$(IFS=.; echo "${parts[*]:0:4}")

files=$setup.files.nsh
(cd "$folder" && find . -type f | sort | while IFS= read -r f; do
  d=$(dirname "${f#./}"); printf '${VZR40_ENTRY} "%s" "%s"\n' "${d//\//\\}" "$(basename "$f")"
done) >"$files"

defines=(-DVERSION="$version" -DVERSION4="$version4" -DSOURCE="$folder" -DFILES="$files"
  -DSIZE_KB="$(du -sk "$folder" | cut -f1)" -DOUTFILE="$setup")
if [ -n "$icon" ]; then defines+=(-DICON="$(realpath "$icon")"); fi
if [ -n "$side" ]; then defines+=(-DSIDE="$(realpath "$side")"); fi
if [ -n "${VZR40_NSIS_COMPRESSOR:-}" ]; then defines+=(-DCOMPRESSOR="$VZR40_NSIS_COMPRESSOR"); fi
if [ -n "${VZR40_SIGN_PFX:-}" ]; then defines+=(-DSIGN="bash \"$repo/scripts/windows/sign.sh\" \"%1\""); fi
rm -f "$setup"
makensis -V2 "${defines[@]}" dist/windows/installer.nsi
rm -f "$files"
