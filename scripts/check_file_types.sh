#!/usr/bin/env bash
# Checks what lets a file manager open device and access-card files with
# vzr40-config: the file types are valid shared-mime-info data naming both
# extensions, and the desktop entry lists both types and takes the file (%f).
# Needs no build; scripts/package.sh runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

mime=dist/org.vzr40.Config.mime.xml
desktop=dist/org.vzr40.Config.desktop
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# update-mime-database reports what breaks its schema.
mkdir -p "$work/mime/packages"
cp "$mime" "$work/mime/packages/"
# It reports errors on standard error only, and a folder outside the
# desktop's search path there too, so the folder is made part of it.
XDG_DATA_DIRS="$work" update-mime-database "$work/mime" 2>"$work/mime.log"
if [ -s "$work/mime.log" ]; then cat "$work/mime.log" >&2; exit 1; fi
for type in application/x-vzr40-device:ddx application/x-vzr40-cards:acd; do
  grep -q ":${type%%:*}:\*\.${type##*:}$" "$work/mime/globs2" \
    || { echo "$mime: no *.${type##*:} for ${type%%:*}" >&2; exit 1; }
done

grep -qx 'Exec=vzr40-config %f' "$desktop" || { echo "$desktop: Exec does not take the file (%f)" >&2; exit 1; }
grep -qx 'MimeType=application/x-vzr40-device;application/x-vzr40-cards;' "$desktop" \
  || { echo "$desktop: MimeType does not list both file types" >&2; exit 1; }
echo "file types: *.ddx and *.acd open with vzr40-config"
