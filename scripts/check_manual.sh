#!/usr/bin/env bash
# Checks that the typeset manual shows the window: every picture that
# scripts/manual_images.sh makes is in docs/images/ and used by a page of
# the manual, every picture a page uses is there, and the PDF holds them all.
#
#   bash scripts/check_manual.sh KZConfig_VZR40.pdf
set -euo pipefail
pdf=$(realpath "$1")
cd "$(dirname "$0")/.."
failed=0

made=$(sed -n 's/^  \([a-z0-9_]*\):tst_.*$/\1/p' scripts/manual_images.sh)
made+=$'\nreport_online'
used=$(grep -ho '](\.\./images/[^)]*\.png)' docs/manual/*.md | sed 's|](\.\./images/\(.*\)\.png)|\1|')
for name in $made; do
  [ -f "docs/images/$name.png" ] || { echo "docs/images/$name.png is missing: run scripts/manual_images.sh" >&2; failed=1; }
  grep -qx "$name" <<<"$used" || { echo "no page of the manual shows $name.png" >&2; failed=1; }
done
for name in $used; do
  [ -f "docs/images/$name.png" ] || { echo "the manual shows docs/images/$name.png, which is not there" >&2; failed=1; }
done
# pdfimages lists each picture drawn, with its page.
drawn=$(pdfimages -list "$pdf" | tail -n +3 | wc -l)
wanted=$(wc -l <<<"$used")
if [ "$drawn" -ne "$wanted" ]; then
  echo "$pdf draws $drawn pictures, the pages show $wanted" >&2
  failed=1
fi
[ "$failed" = 0 ] && echo "the manual shows $wanted pictures of the window"
exit "$failed"
