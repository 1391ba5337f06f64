#!/usr/bin/env bash
# Makes the pictures of the user manual anew: runs the window tests that take
# screenshots (offscreen, against the simulator) in English, and copies the
# pages and dialogs the manual shows into docs/images/, with the first page
# of the printed online check. The pictures are kept in the repository, so
# typesetting the manual needs neither a display nor these tests; run this
# after a change to a window, look at the pictures, and commit them.
#
#   bash scripts/manual_images.sh [BUILD]
#
# BUILD: a configured build with the tests (build/dev by default); the test
# programs are brought up to date there first.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/dev}
images=docs/images
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  echo "no configured build in $build (see README.md)" >&2
  exit 1
fi
suites=(tst_gui_page_screens tst_access_screens tst_gui_screens tst_page_debug tst_page_trace tst_main_form)
cmake --build "$build" -j 2 --target "${suites[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0

# Each suite into a folder of its own (two of them name a shot alike), and
# only the English cases with their pictures.
shoot() {
  local suite=$1
  shift
  local exe
  exe=$(find "$build" -type f -name "$suite" -perm -u+x | head -1)
  [ -n "$exe" ] || { echo "no $suite in $build" >&2; exit 1; }
  mkdir -p "$work/$suite"
  echo "$suite $*"
  VZR40_SCREENSHOT_DIR="$work/$suite" "$exe" "$@" >"$work/$suite.log" 2>&1 \
    || { cat "$work/$suite.log" >&2; echo "$suite failed" >&2; exit 1; }
}
shoot tst_gui_page_screens pagesFit:English
shoot tst_access_screens subPages:English dialogs:English
shoot tst_gui_screens everyLanguage:English portGone logAndSplash
shoot tst_page_debug fitsInEveryLanguage voltageColumnsFollowTheLastRun
shoot tst_page_trace fitsInEveryLanguage:ENU
shoot tst_main_form demo

# manual picture <- suite/shot
pictures=(
  window_info:tst_gui_page_screens/info_ENU
  window_param:tst_gui_page_screens/param_ENU
  window_advance1:tst_gui_page_screens/advparam1_ENU
  window_advance2:tst_gui_page_screens/advparam2_ENU
  window_access_device:tst_access_screens/access_device_ENU
  window_access_file:tst_access_screens/access_file_ENU
  window_roomtable:tst_gui_page_screens/roomtable_ENU
  window_debug:tst_page_debug/debug_english_Diagnose
  window_trace:tst_page_trace/trace_ENU
  window_unplugged:tst_gui_screens/main_unplugged
  dialog_com_setting:tst_gui_screens/com_setting_ENU
  dialog_com_setting_network:tst_gui_screens/com_setting_network_ENU
  window_demo:tst_main_form/main_demo_ENU
  dialog_card_input:tst_access_screens/card_input_ENU
  dialog_master_card:tst_access_screens/master_card_ENU
  dialog_card_view:tst_access_screens/card_view_ENU
  dialog_card_delete:tst_gui_screens/card_view_1_ENU
  dialog_card_restore:tst_gui_screens/card_view_2_ENU
  dialog_view_log:tst_gui_screens/view_log
)
for entry in "${pictures[@]}"; do
  name=${entry%%:*}
  shot=$work/${entry#*:}.png
  [ -f "$shot" ] || { echo "the tests made no ${entry#*:}.png" >&2; exit 1; }
  cp "$shot" "$images/$name.png"
done
# The top of the printed report's first page, where its lines are.
pdftoppm -png -r 110 -f 1 -l 1 -x 0 -y 0 -W 910 -H 330 -singlefile \
  "$work/tst_page_debug/debug_online.pdf" "$images/report_online"

echo "pictures in $images:"
ls -l "$images"
