#!/usr/bin/env bash
# Tests the Windows build of scripts/windows/build.sh under Wine and Xvfb:
#  - every cross-built Qt Test suite;
#  - the programs' files: vzr40-config.exe a window (GUI) program and
#    vzr40ctl.exe a console one, each with its manifest and version;
#  - vzr40ctl.exe from the zip against the Linux door-station simulator, its
#    pseudo-terminal linked as Wine's COM1, with the results compared to the
#    Linux vzr40ctl's against a simulator started the same way; its text on
#    a terminal; Ctrl-C, and Ctrl-C held while a restore writes;
#  - vzr40-config.exe from the zip started as Explorer starts it (no console
#    window), linked to the simulator, its pages switched by keyboard, with
#    screenshots; its Config.xml beside it (a portable copy);
#  - the installer: an older version (its number faked) installed for all
#    users through its pages into a folder of its own, the program started
#    from the last page, a PDF from the installed vzr40ctl.exe, an upgrade
#    refused while the program runs and then made in place, uninstalled; an
#    install and uninstall for one user through its pages, with screenshots;
#    the signatures of a throw-away certificate checked;
#    a file type another program has stays its own.
# Windows' console windows, elevation, rights and registry views are not
# Wine's to show: they are checked by what the files say (the PE subsystem,
# the manifests, the registry files the installers write).
# Ends with "N passed, N failed".
#
#   bash scripts/windows/test.sh [--bench]
#
# --bench adds figures: a 1000-card backup against the paced simulator (time
# over wire time) and the CPU the idle link takes under Wine over 60 s.
set -uo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD

bench=0
if [ "${1:-}" = "--bench" ]; then bench=1; fi

# One X server for everything Wine shows.
if [ -z "${VZR40_UNDER_XVFB:-}" ]; then
  exec env VZR40_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

build=$repo/build/win
host=${VZR40_HOST_BUILD:-build/win-host}
case "$host" in /*) ;; *) host=$repo/$host ;; esac
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
folder=$build/"VZR40 Config"
zip=$build/vzr40-config-$version-win64.zip
setup=$build/vzr40-config-$version-setup.exe
for f in "$folder/vzr40ctl.exe" "$folder/vzr40-config.exe" "$zip" "$setup" "$host/bin/vzr40-sim" "$host/bin/vzr40ctl"; do
  if [ ! -f "$f" ]; then
    echo "missing $f: run scripts/windows/build.sh first" >&2
    exit 1
  fi
done

# A Wine of our own, made once; no Mono or Gecko installers, no menu
# entries of its programs on this desktop.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "making the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
wineserver -p 2>/dev/null
# The first program of a Wine session starts Wine's own services
# (services.exe, rpcss.exe, winedevice.exe, ...), which outlive it holding
# its standard output and error. Started by the first suite under ctest, they
# would keep that suite's output pipe open, and ctest would wait on it until
# the suite's time-out; started here, they hold nothing of ours. Their mount
# manager also points COM1 back at /dev/ttyS0 when it starts, so COM1 is
# linked to a simulator only after this.
wine cmd /c exit </dev/null >/dev/null 2>&1

work=$(mktemp -d "$build/test.XXXXXX")
sims=()
passed=0
failed=0
cleanup() {
  for pid in "${sims[@]}"; do
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

pass() { passed=$((passed + 1)); echo "PASS $*"; }
fail() { failed=$((failed + 1)); echo "FAIL $*"; }
# check DESCRIPTION COMMAND...: PASS when COMMAND succeeds, else FAIL.
check() {
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# wait_until SECONDS COMMAND...: true as soon as COMMAND succeeds, false when
# it has not within SECONDS. Every wait below is on such a condition.
wait_until() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    if [ "$SECONDS" -ge "$end" ]; then return 1; fi
    sleep 0.1
  done
}

# ---- X windows
# visible_windows: "ID<TAB>CLASS<TAB>TITLE" of each visible top-level window.
visible_windows() {
  local w
  for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    printf '%s\t%s\t%s\n' "$w" "$(xprop -id "$w" WM_CLASS 2>/dev/null | sed -n 's/.*= //p')" \
      "$(xdotool getwindowname "$w" 2>/dev/null)"
  done
}
# window_titled REGEX: the id of a visible window whose whole title matches.
window_titled() {
  visible_windows | awk -F'\t' -v re="^($1)\$" '$3 ~ re { print $1; found = 1; exit } END { exit !found }'
}
# found_window VAR REGEX: sets VAR to such a window's id; false when none.
found_window() {
  local id
  id=$(window_titled "$2") || return 1
  printf -v "$1" '%s' "$id"
}
# Wine's console windows: the conhost that a console program gets when it
# is started without one.
console_windows() {
  visible_windows | awk -F'\t' 'tolower($2) ~ /conhost|wineconsole|console/'
}
# picture WINDOW: a checksum of what the window shows now.
picture() { import -window "$1" png:- 2>/dev/null | md5sum | cut -d' ' -f1; }
# new_picture WINDOW OLD: true once the window shows something other than
# OLD (a checksum of picture) and has kept it for two looks: the new page
# has been drawn. OLD "" waits only for the two looks to agree.
new_picture() {
  local now again
  now=$(picture "$1")
  [ "$now" != "$2" ] || return 1
  sleep 0.2
  again=$(picture "$1")
  [ "$again" = "$now" ]
}
reg_value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v v="$2" '$1 == v { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }
reg_default() { wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | awk '/\(Default\)/ { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }
# For the conditions run as bash -c.
export -f visible_windows window_titled console_windows picture new_picture reg_value reg_default
# end_process PID SECONDS: waits for the process to end, and ends it when it
# has not within SECONDS.
end_process() {
  wait_until "$2" bash -c '! kill -0 "$1" 2>/dev/null' _ "$1" || kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
# in_background COMMAND...: COMMAND in the background, Ctrl-C (SIGINT) able
# to reach it as at a terminal (a script's background jobs ignore it).
in_background() {
  (exec env --default-signal=INT "$@" </dev/null) &
}
# key WINDOW KEYS...: keys into that window (no window manager: it gets the
# focus directly).
key() {
  local w=$1; shift
  xdotool windowfocus --sync "$w" 2>/dev/null || return 1
  xdotool key --clearmodifiers "$@" 2>/dev/null
}
# press_until SECONDS WINDOW KEY COMMAND...: presses KEY in WINDOW until
# COMMAND succeeds, as a user presses again a key that came before the page
# took keys; false when COMMAND has not succeeded within SECONDS.
press_until() {
  local limit=$1 w=$2 k=$3; shift 3
  local end=$((SECONDS + limit))
  until "$@"; do
    if [ "$SECONDS" -ge "$end" ]; then return 1; fi
    key "$w" "$k"
    wait_until 5 "$@" && return 0
  done
}
# close_program: asks vzr40-config.exe to close, as Windows does when the
# user logs off; true once its window is gone.
close_program() {
  wine taskkill /im vzr40-config.exe >/dev/null 2>&1
  wait_until 30 bash -c '! window_titled "VZR40-Config - .*" >/dev/null'
}
shots=$build/screenshots
mkdir -p "$shots"

# ---- Qt Test suites
# Under ctest each suite runs through wine (the build's cross-compiling
# emulator).
if [ -f "$build/CTestTestfile.cmake" ]; then
  ctest --test-dir "$build" --output-on-failure -j 1 >"$work/ctest.log" 2>&1
  grep -E '^ *[0-9]+/[0-9]+ Test' "$work/ctest.log" | sed 's/^ */  /'
  suites_passed=$(grep -cE '^ *[0-9]+/[0-9]+ Test .* Passed' "$work/ctest.log")
  suites_failed=$(grep -cE '^ *[0-9]+/[0-9]+ Test .*(\*\*\*|Failed|Timeout|Not Run)' "$work/ctest.log")
  passed=$((passed + suites_passed))
  failed=$((failed + suites_failed))
  if [ "$suites_failed" -gt 0 ]; then
    sed -n '/The following tests FAILED/,$p' "$work/ctest.log"
    grep -E '^(FAIL!|QWARN|   Loc)' "$work/ctest.log" | head -40
  fi
  echo "Qt Test suites under Wine: $suites_passed passed, $suites_failed failed"
fi

# ---- the programs' files
subsystem() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^Subsystem[[:space:]]*[0-9a-f]*[[:space:]]*//p'; }
gui_subsystem=$(subsystem "$folder/vzr40-config.exe")
cui_subsystem=$(subsystem "$folder/vzr40ctl.exe")
check "vzr40-config.exe is a window program (subsystem: $gui_subsystem)" [ "$gui_subsystem" = "(Windows GUI)" ]
check "vzr40ctl.exe is a console program (subsystem: $cui_subsystem)" [ "$cui_subsystem" = "(Windows CUI)" ]
# The manifest is UTF-8 text in the resources, the version information
# UTF-16 strings.
manifest_ok() {
  grep -aq 'requestedExecutionLevel level="asInvoker"' "$1" &&
    grep -aq '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true' "$1" &&
    grep -aq 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' "$1"
}
for exe in vzr40-config.exe vzr40ctl.exe; do
  check "$exe: manifest (asInvoker, Windows 10 and 11, long paths)" manifest_ok "$folder/$exe"
  check "$exe: version information (VZR40 Config $version)" \
    bash -c 'strings -n 3 -el "$1" | grep -qx "VZR40 Config" && strings -n 3 -el "$1" | grep -qx "$2"' _ "$folder/$exe" "$version"
done
check "the installer runs with the user's own rights (asInvoker)" grep -aq 'level="asInvoker"' "$setup"
check "the installer: version information" bash -c 'strings -el "$1" | grep -qx "VZR40 Config setup"' _ "$setup"

# ---- the simulator on a pseudo-terminal
# start_sim NAME ARGS...: starts vzr40-sim as COM1 in $work/NAME/ports and
# sets sim_pid and sim_tty.
start_sim() {
  local name=$1; shift
  mkdir -p "$work/$name/ports"
  "$host/bin/vzr40-sim" --port 1 --port-dir "$work/$name/ports" "$@" \
    </dev/null >"$work/$name/sim.log" 2>&1 &
  sim_pid=$!
  sims+=("$sim_pid")
  wait_until 10 grep -qs '^ready ' "$work/$name/sim.log"
  if ! grep -q '^ready ' "$work/$name/sim.log"; then
    cat "$work/$name/sim.log" >&2
    return 1
  fi
  sim_tty=$(readlink -f "$work/$name/ports/COM1")
}
# stop_sim: ends the simulator of start_sim, which saves its state.
stop_sim() {
  kill -TERM "$sim_pid" 2>/dev/null
  wait "$sim_pid" 2>/dev/null
}
# Wine's COM1 is the simulator's pseudo-terminal.
link_com1() {
  ln -sfn "$sim_tty" "$WINEPREFIX/dosdevices/com1"
}

# The programs run from the zip, unpacked as a user unpacks it: a portable
# copy, which keeps its Config.xml beside the programs.
mkdir -p "$work/unzipped"
unzip -q "$zip" -d "$work/unzipped"
app=$work/unzipped/"VZR40 Config"
check "the zip holds the program folder and the portable marker" \
  bash -c 'diff -r -x portable.txt "$1" "$2" >/dev/null && [ -f "$2/portable.txt" ]' _ "$folder" "$app"
appdata=$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming
localappdata=$WINEPREFIX/drive_c/users/$(whoami)/AppData/Local
settings=$appdata/vzr40-config
rm -rf "$settings" "$localappdata/vzr40-config"

winctl() { wine "$app/vzr40ctl.exe" "$@"; }
linuxctl() {
  env XDG_CONFIG_HOME="$work/linux/config" XDG_DATA_HOME="$work/linux/data" \
    VZR40_PORT_DIR="$work/linux/ports" "$host/bin/vzr40ctl" "$@"
}

# run_side SIDE CTL: the same commands against a fresh simulator, results in
# $work/SIDE/out. Files are named as Windows shows them.
sim_args=(--cards 300 --seed 7 --online 1-4,9)
run_side() {
  local side=$1 ctl=$2 out=$work/$1/out
  mkdir -p "$out"
  start_sim "$side" "${sim_args[@]}" --save-state "$work/$side/state-end.json" || return 1
  if [ "$side" = wine ]; then link_com1; fi
  cp tests/data/windows_device.ddx "$out/in.ddx"
  cp tests/data/windows_cards.acd "$out/in.acd"
  local status=0
  (
    cd "$out" || exit 1
    step() { local name=$1; shift; "$ctl" --port 1 --quiet "$@" >"$name.out" 2>"$name.err"; echo "$?" >"$name.status"; }
    step probe probe
    step upload upload -o upload.ddx
    step download download params in.ddx
    step upload2 upload -o after-download.ddx
    step backup cards backup backup.acd
    step restore cards restore in.acd
    step backup2 cards backup after-restore.acd
    step diagnose check diagnose 1-12 -o diagnose.txt
    step diagnose-pdf check diagnose 1-6 -o diagnose.pdf
  ) || status=1
  stop_sim
  return "$status"
}
# The words of a report in the order they are drawn, but for the date and
# time of the run; the fonts, and so the spaces between them, are the
# system's.
pdf_text() { pdftotext -raw -enc UTF-8 "$1" - 2>/dev/null | grep -v '[0-9][0-9]:[0-9][0-9]' | tr -s '[:space:]' '\n'; }

if [ -f tests/data/windows_device.ddx ] && [ -f tests/data/windows_cards.acd ]; then
  run_side linux linuxctl || fail "the Linux side of the end-to-end run did not start"
  run_side wine winctl || fail "the Wine side of the end-to-end run did not start"
  echo "end to end: vzr40ctl.exe under Wine against the Linux vzr40ctl"
  for name in probe upload download upload2 backup restore backup2 diagnose diagnose-pdf; do
    l=$(cat "$work/linux/out/$name.status" 2>/dev/null) w=$(cat "$work/wine/out/$name.status" 2>/dev/null)
    # Text on standard output may end its lines with CR LF on Windows.
    if [ "$l" = "$w" ] && [ "$l" = 0 ] &&
       cmp -s <(tr -d '\r' <"$work/linux/out/$name.out") <(tr -d '\r' <"$work/wine/out/$name.out"); then
      pass "$name: exit status $l, same standard output ($(wc -l <"$work/linux/out/$name.out") lines)"
    else
      fail "$name: Linux exit status $l, Wine $w"
      diff <(tr -d '\r' <"$work/linux/out/$name.out") <(tr -d '\r' <"$work/wine/out/$name.out") | head -10
      head -5 "$work/wine/out/$name.err"
    fi
  done
  # A device file names the computer that saved it and when.
  unstamped() { iconv -f UTF-16 -t UTF-8 "$1" | sed -E 's/ (PCName|ExportTime)="[^"]*"//g'; }
  for file in upload.ddx after-download.ddx backup.acd after-restore.acd diagnose.txt; do
    if [ -f "$work/linux/out/$file" ] && cmp -s "$work/linux/out/$file" "$work/wine/out/$file"; then
      pass "$file: byte for byte the same ($(stat -c %s "$work/linux/out/$file") bytes)"
    elif [ "${file##*.}" = ddx ] && [ -f "$work/wine/out/$file" ] &&
         cmp -s <(unstamped "$work/linux/out/$file") <(unstamped "$work/wine/out/$file"); then
      pass "$file: byte for byte the same but for the computer's name and the time it was saved"
    else
      fail "$file differs"
      if [ -f "$work/wine/out/$file" ]; then cmp "$work/linux/out/$file" "$work/wine/out/$file" | head -3; fi
    fi
  done
  if [ -s "$work/wine/out/diagnose.pdf" ] &&
     cmp -s <(pdf_text "$work/linux/out/diagnose.pdf") <(pdf_text "$work/wine/out/diagnose.pdf"); then
    pass "diagnose.pdf from the zip's vzr40ctl.exe: the same text as the Linux one's ($(pdf_text "$work/wine/out/diagnose.pdf" | grep -c .) lines)"
  else
    fail "diagnose.pdf from the zip's vzr40ctl.exe differs from the Linux one's"
    diff <(pdf_text "$work/linux/out/diagnose.pdf") <(pdf_text "$work/wine/out/diagnose.pdf") | head -10
  fi
  # What the door station holds at the end: the parameters written by the
  # download and the cards by the restore.
  if cmp -s "$work/linux/state-end.json" "$work/wine/state-end.json"; then
    pass "the simulated door station's state at the end is the same"
  else
    fail "the simulated door station's state at the end differs"
    diff "$work/linux/state-end.json" "$work/wine/state-end.json" | head -10
  fi
  # The restore kept a backup of the cards it replaced, in %LOCALAPPDATA%.
  backups=$(find "$localappdata/vzr40-config/backups" -name '*.acd' 2>/dev/null)
  linux_backup=$(find "$work/linux/data/vzr40-config/backups" -name '*.acd' 2>/dev/null | head -n 1)
  if [ -n "$backups" ] && [ -n "$linux_backup" ] && cmp -s "$linux_backup" "$(head -n 1 <<<"$backups")"; then
    pass "cards restore kept the replaced cards in $(sed "s|$WINEPREFIX/drive_c/|C:/|" <<<"$backups" | head -n 1), the same as on Linux"
  else
    fail "no backup of the replaced cards under %LOCALAPPDATA%\\vzr40-config\\backups ($backups)"
  fi
fi

# ---- a line the Linux program used before: it leaves the pseudo-terminal
# at 9615 baud, a speed Wine cannot read back
if start_sim handover --cards 5; then
  link_com1
  mkdir -p "$work/handover/linux" "$work/handover/wine"
  (cd "$work/handover/linux" && env XDG_CONFIG_HOME="$work/linux/config" XDG_DATA_HOME="$work/linux/data" \
    VZR40_PORT_DIR="$work/handover/ports" "$host/bin/vzr40ctl" --port 1 --quiet probe >probe.out 2>&1)
  (cd "$work/handover/wine" && winctl --port 1 --quiet probe >probe.out 2>&1)
  if grep -q '^model:' "$work/handover/linux/probe.out" &&
     cmp -s <(tr -d '\r' <"$work/handover/linux/probe.out") <(tr -d '\r' <"$work/handover/wine/probe.out"); then
    pass "vzr40ctl.exe probes a line the Linux vzr40ctl left at 9615 baud"
  else
    fail "vzr40ctl.exe on a line the Linux vzr40ctl used: $(tr -d '\r' <"$work/handover/wine/probe.out" | head -2 | paste -sd' ')"
  fi
  stop_sim
else
  fail "the simulator for the line handed over did not start"
fi

# ---- vzr40ctl.exe's text: a name with letters of no one code page, on a
# terminal (Wine's console, shown in the terminal's UTF-8) and into a file
# (UTF-8)
name="Dvořák Иван 王"
missing="$work/$name.acd"
(cd "$work" && script -qec "wine '$app/vzr40ctl.exe' cards export '$missing' out.csv" /dev/null \
  >"$work/console.txt" 2>&1)
winctl cards export "$missing" "$work/out.csv" >"$work/redirected.out" 2>"$work/redirected.err"
check "vzr40ctl.exe on a console shows \"$name\" as typed" grep -q "$name" "$work/console.txt"
check "vzr40ctl.exe into a file writes \"$name\" in UTF-8" grep -q "$name" "$work/redirected.err"

# ---- Ctrl-C under Wine
# The link monitor ends at the first Ctrl-C.
if start_sim ctrlc --cards 5; then
  link_com1
  in_background wine "$app/vzr40ctl.exe" --port 1 monitor >"$work/ctrlc/monitor.out" 2>"$work/ctrlc/monitor.err"
  mon=$!
  if wait_until 30 grep -q 'device linked' "$work/ctrlc/monitor.out"; then
    kill -INT "$mon"
    wait_until 20 bash -c '! kill -0 "$1" 2>/dev/null' _ "$mon"
    if ! kill -0 "$mon" 2>/dev/null; then
      wait "$mon"
      check "Ctrl-C ends vzr40ctl.exe monitor" [ "$?" = 0 ]
    else
      fail "Ctrl-C did not end vzr40ctl.exe monitor"
      kill -KILL "$mon" 2>/dev/null
    fi
  else
    fail "vzr40ctl.exe monitor did not see the door station: $(head -3 "$work/ctrlc/monitor.out" "$work/ctrlc/monitor.err")"
    kill -KILL "$mon" 2>/dev/null
  fi
  stop_sim
else
  fail "the simulator for Ctrl-C did not start"
fi
# From the clear of the door station's cards to the last write, Ctrl-C is
# held until the writes are done.
restore_cards=300
if start_sim held --cards "$restore_cards" --seed 11; then
  link_com1
  (cd "$work/held" && winctl --port 1 --quiet cards backup cards.acd >backup.out 2>&1)
  stop_sim
  start_sim held --pace --save-state "$work/held/state-end.json" || true
  link_com1
  (cd "$work/held" && exec env --default-signal=INT wine "$app/vzr40ctl.exe" --port 1 cards restore \
    --no-backup cards.acd </dev/null >restore.out 2>restore.err) &
  restore=$!
  if wait_until 120 grep -q 'Downloading 5/' "$work/held/restore.err"; then
    kill -INT "$restore"
    held_said=$(wait_until 20 grep -q 'finishing the writes first' "$work/held/restore.err" && echo yes)
    wait "$restore"
    rc=$?
    stop_sim
    kept=$(grep -o '"CardNo"' "$work/held/state-end.json" | wc -l)
    if [ "$held_said" = yes ] && [ "$rc" = 0 ] && [ "$kept" = "$restore_cards" ]; then
      pass "Ctrl-C during cards restore under Wine: held until all $kept cards were written"
    else
      fail "Ctrl-C during cards restore: exit $rc, held: ${held_said:-no}, the door station holds $kept of $restore_cards cards"
      tail -3 "$work/held/restore.err"
    fi
  else
    fail "cards restore under Wine did not start writing: $(tail -2 "$work/held/restore.err")"
    kill -KILL "$restore" 2>/dev/null
    stop_sim
  fi
else
  fail "the simulator for the held restore did not start"
fi

# ---- the window program from the zip, started as Explorer starts it
# (wine start), linked to the simulator
# Linked, the window asks whether to read the newly found door station: it
# is answered No; the Access Control page and back by keyboard.
wine start /unix "$app/vzr40ctl.exe" monitor
if wait_until 30 bash -c '[ -n "$(console_windows)" ]'; then
  pass "a console program started that way gets a console window ($(console_windows | cut -f2 | head -n 1)): the check below sees one"
else
  fail "a console program started by wine start shows no console window that could be found: $(visible_windows | cut -f2,3 | paste -sd'|')"
fi
wine taskkill /f /im vzr40ctl.exe >/dev/null 2>&1
wait_until 20 bash -c '[ -z "$(console_windows)" ]'

rm -f "$app/Config.xml"
rm -rf "$settings"
if start_sim gui --cards 20; then
  link_com1
  wine start /unix "$app/vzr40-config.exe"
  main=""
  question=""
  wait_until 60 found_window main 'VZR40-Config - .*'
  wait_until 30 found_window question 'Confirm'
  import -window root "$shots/explorer_start.png" 2>/dev/null
  consoles=$(console_windows)
  if [ -n "$main" ] && [ -z "$consoles" ]; then
    pass "vzr40-config.exe started as Explorer starts it: its window and no console window"
  else
    fail "vzr40-config.exe started as Explorer starts it: window ${main:-none}, console windows: ${consoles:-none}"
  fi
  if [ -n "$question" ]; then
    pass "vzr40-config.exe linked to the simulator, which answered it: it asks \"$(xdotool getwindowname "$question")\""
    cp "$shots/explorer_start.png" "$shots/question.png"
    key "$question" Escape
    wait_until 20 bash -c '! xdotool search --onlyvisible --name "" 2>/dev/null | grep -qx "$1"' _ "$question"
  else
    fail "vzr40-config.exe did not link to the simulator (windows: $(visible_windows | cut -f3 | paste -sd'|'))"
  fi
  if [ -n "$main" ]; then
    # Information is page 1 of 7, Access Control page 4.
    before=$(picture "$main")
    key "$main" ctrl+Tab ctrl+Tab ctrl+Tab
    if wait_until 20 new_picture "$main" "$before"; then
      import -window "$main" "$shots/access_control.png" 2>/dev/null
      before=$(picture "$main")
      key "$main" ctrl+shift+Tab ctrl+shift+Tab ctrl+shift+Tab
      wait_until 20 new_picture "$main" "$before"
      import -window "$main" "$shots/main_window.png" 2>/dev/null
      pass "the pages switch by keyboard (Ctrl+Tab, Ctrl+Shift+Tab)"
    else
      fail "Ctrl+Tab did not switch the page"
    fi
    echo "screenshots: $shots/{explorer_start,question,main_window,access_control}.png"
  fi
  if close_program; then
    pass "vzr40-config.exe closes when Windows asks it to"
  else
    fail "vzr40-config.exe did not close when asked"
    wine taskkill /f /im vzr40-config.exe >/dev/null 2>&1
  fi
  check "the zip's copy keeps Config.xml beside the program, none in %APPDATA%" \
    bash -c '[ -f "$1/Config.xml" ] && [ ! -e "$2/Config.xml" ]' _ "$app" "$settings"
  stop_sim
else
  fail "the simulator for the window did not start"
fi

# ---- device servers on the network and the demo
# vzr40ctl.exe reaches the Linux simulator listening on the loopback as a
# device server in raw mode, with the Linux vzr40ctl's results; the
# simulator built for Windows serves TCP the same way; vzr40-config.exe
# --demo starts it, links and says so, and the simulator ends with the
# window.
# listen_sim LOG PROGRAM ARGS...: starts a simulator on a free loopback
# port; sets net_pid and net_url.
listen_sim() {
  local log=$1; shift
  "$@" --listen 0 </dev/null >"$log" 2>&1 &
  net_pid=$!
  sims+=("$net_pid")
  net_url=""
  for _ in $(seq 300); do
    net_url=$(sed -n 's/^ready \(socket:[^\r]*\).*$/\1/p' "$log")
    [ -n "$net_url" ] && break
    kill -0 "$net_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$net_url" ] || { cat "$log" >&2; return 1; }
}
mkdir -p "$work/net/linux" "$work/net/wine"
if listen_sim "$work/net/sim.log" "$host/bin/vzr40-sim" --cards 40 --seed 7; then
  for side in linux wine; do
    ctl=linuxctl; [ "$side" = wine ] && ctl=winctl
    (cd "$work/net/$side" &&
      "$ctl" --port "$net_url" --quiet probe >probe.out 2>probe.err
      "$ctl" --port "$net_url" --quiet cards backup backup.acd >backup.out 2>backup.err
      "$ctl" --port "$net_url" --quiet upload -o upload.ddx >upload.out 2>upload.err)
  done
  if grep -q '^model:' "$work/net/linux/probe.out" &&
     cmp -s <(tr -d '\r' <"$work/net/linux/probe.out") <(tr -d '\r' <"$work/net/wine/probe.out"); then
    pass "vzr40ctl.exe probes over $net_url as the Linux vzr40ctl does"
  else
    fail "vzr40ctl.exe over $net_url: $(tr -d '\r' <"$work/net/wine/probe.err" | head -3 | paste -sd' ')"
  fi
  unstamped() { iconv -f UTF-16 -t UTF-8 "$1" | sed -E 's/ (PCName|ExportTime)="[^"]*"//g'; }
  if [ -s "$work/net/linux/backup.acd" ] && cmp -s "$work/net/linux/backup.acd" "$work/net/wine/backup.acd" &&
     [ -s "$work/net/wine/upload.ddx" ] &&
     cmp -s <(unstamped "$work/net/linux/upload.ddx") <(unstamped "$work/net/wine/upload.ddx"); then
    pass "over the network: the card backup byte for byte and the upload the same as on Linux"
  else
    fail "over the network the Wine side's backup or upload differs: $(head -2 "$work/net/wine/backup.err" "$work/net/wine/upload.err" | paste -sd' ')"
  fi
  kill -TERM "$net_pid" 2>/dev/null; wait "$net_pid" 2>/dev/null
else
  fail "the simulator did not listen on the loopback"
fi
if listen_sim "$work/net/winsim.log" wine "$app/vzr40-sim.exe" --cards 5; then
  if linuxctl --port "$net_url" --quiet probe >"$work/net/winsim-probe.out" 2>&1 &&
     grep -q '^card-count: 5' "$work/net/winsim-probe.out"; then
    pass "vzr40-sim.exe serves $net_url, probed by the Linux vzr40ctl"
  else
    fail "vzr40-sim.exe on $net_url: $(head -2 "$work/net/winsim-probe.out" | paste -sd' ')"
  fi
  kill -TERM "$net_pid" 2>/dev/null
  wine taskkill /f /im vzr40-sim.exe >/dev/null 2>&1
  wait "$net_pid" 2>/dev/null
else
  fail "vzr40-sim.exe did not listen: $(head -2 "$work/net/winsim.log" | paste -sd' ')"
fi
shots=${shots:-$build/screenshots}
mkdir -p "$shots" "$work/demo"
wine "$app/vzr40-config.exe" --demo >"$work/demo/window.log" 2>&1 &
demo_pid=$!
demo_main=""
demo_question=""
for _ in $(seq 300); do
  for w in $(xdotool search --onlyvisible --class vzr40-config.exe 2>/dev/null); do
    name=$(xdotool getwindowname "$w" 2>/dev/null)
    case "$name" in
      *"[demo]") demo_main=$w ;;
      "" | "Default IME" | vzr40-config | VZR40-Config\ -*) ;;
      *) demo_question=$w ;;
    esac
  done
  [ -n "$demo_main" ] && [ -n "$demo_question" ] && break
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.2
done
if [ -n "$demo_main" ] && [ -n "$demo_question" ]; then
  pass "vzr40-config.exe --demo linked to its simulator: \"$(xdotool getwindowname "$demo_main")\" asks \"$(xdotool getwindowname "$demo_question")\""
  xdotool windowfocus --sync "$demo_question" 2>/dev/null
  xdotool key Escape 2>/dev/null
  for _ in $(seq 100); do
    xdotool search --onlyvisible --class vzr40-config.exe 2>/dev/null | grep -qx "$demo_question" || break
    sleep 0.1
  done
  # The window paints where the question was only after it has gone.
  sleep 1
  import -window "$demo_main" "$shots/demo.png" 2>/dev/null
  echo "screenshot: $shots/demo.png"
else
  fail "vzr40-config.exe --demo did not link (log: $(head -3 "$work/demo/window.log" | paste -sd' '))"
fi
# A hard end of the window: the simulator sees its input end and goes.
wine taskkill /f /im vzr40-config.exe >/dev/null 2>&1
wait "$demo_pid" 2>/dev/null
for _ in $(seq 100); do pgrep -f 'vzr40-sim\.exe' >/dev/null || break; sleep 0.1; done
if pgrep -f 'vzr40-sim\.exe' >/dev/null; then
  fail "the demo's vzr40-sim.exe outlived the window"
  wine taskkill /f /im vzr40-sim.exe >/dev/null 2>&1
else
  pass "the demo's vzr40-sim.exe ended with the window"
fi

# ---- the installer
# A throw-away certificate signs an older version's programs, installer and
# uninstaller; the version is faked, and the older version ships a file the
# newer no longer does.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=VZR40 Config test signing" \
  -keyout "$work/sign.key" -out "$work/sign.pem" >/dev/null 2>&1
openssl pkcs12 -export -inkey "$work/sign.key" -in "$work/sign.pem" -passout pass:test \
  -out "$work/sign.pfx" >/dev/null 2>&1
older_version=0.0.9
older=$work/older/"VZR40 Config"
mkdir -p "$work/older"
cp -r "$folder" "$older"
echo "a file of the older version" >"$older/obsolete.txt"
export VZR40_SIGN_PFX=$work/sign.pfx VZR40_SIGN_PASSWORD=test
older_setup=$work/older/vzr40-config-$older_version-setup.exe
if bash scripts/windows/sign.sh "$older/vzr40-config.exe" "$older/vzr40ctl.exe" &&
   VZR40_NSIS_COMPRESSOR=zlib bash scripts/windows/installer.sh "$older" "$older_version" "$older_setup" >/dev/null; then
  pass "an installer of version $older_version made and signed with a throw-away certificate"
else
  fail "the installer of version $older_version could not be made"
fi
unset VZR40_SIGN_PFX VZR40_SIGN_PASSWORD
signed() { osslsigncode verify -CAfile "$work/sign.pem" -in "$1" 2>&1 | grep -q 'Signature verification: ok'; }
check "the signed installer verifies" signed "$older_setup"

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\vzr40-config'
# settings_only_in_appdata FOLDER: Config.xml is in %APPDATA%\vzr40-config and
# nowhere in the program's FOLDER.
settings_only_in_appdata() { [ -f "$settings/Config.xml" ] && [ -z "$(find "$1" -iname config.xml)" ]; }
first=C:\\Tools\\VZR40
first_unix=$WINEPREFIX/drive_c/Tools/VZR40
pf_unix=$WINEPREFIX/drive_c/"Program Files"/"VZR40 Config"
menu_all=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/"Start Menu"/Programs/"VZR40 Config"
# Nothing of an earlier run of these tests in the prefix.
rm -rf "$first_unix" "$pf_unix" "$menu_all" "$settings"
for root in HKLM HKCU; do
  for entry in "$uninstall_key" 'Software\Classes\.ddx' 'Software\Classes\.acd' \
               'Software\Classes\VZR40Config.DeviceFile' 'Software\Classes\VZR40Config.CardFile'; do
    wine reg delete "$root\\$entry" /f >/dev/null 2>&1
  done
done

# Another program has .ddx files already.
wine reg add 'HKLM\Software\Classes\.ddx' /ve /d OtherTool.Drawing /f >/dev/null 2>&1
wine reg add 'HKLM\Software\Classes\OtherTool.Drawing\shell\open\command' /ve /d 'other.exe "%1"' /f >/dev/null 2>&1

# The older version for all users through its pages, into a folder of its
# own; its last page starts the program.
wine "$older_setup" /AllUsers "/D=$first" >/dev/null 2>&1 &
setup_pid=$!
step="VZR40 Config $older_version Setup"
installer=""
started=""
# The folder page (the mode is given), Install, then Finish with "Start" ticked.
if wait_until 60 found_window installer "$step: Installation Folder"; then
  press_until 30 "$installer" Return found_window installer "$step: (Installing|Completed)"
  if wait_until 180 found_window installer "$step: Completed"; then
    press_until 60 "$installer" Return found_window started 'VZR40-Config - .*'
  fi
fi
end_process "$setup_pid" 60
check "version $older_version installed for all users into $first through its pages" \
  bash -c '[ -f "$1/vzr40-config.exe" ] && [ "$(reg_value "HKLM\\$2" DisplayVersion)" = "$3" ]' _ "$first_unix" "$uninstall_key" "$older_version"
if [ -n "$started" ]; then
  pass "the installer's last page started the program"
  close_program
  # A normal start, as the Start menu starts it.
  wine start /unix "$first_unix/vzr40-config.exe"
  wait_until 60 found_window started 'VZR40-Config - .*'
  close_program
  check "after a start from the installer and a normal one, Config.xml is in %APPDATA% only" \
    settings_only_in_appdata "$first_unix"
else
  fail "the installer's last page did not start the program (windows: $(visible_windows | cut -f3 | paste -sd'|'))"
fi
for exe in vzr40-config.exe vzr40ctl.exe uninstall.exe; do
  check "the installed $exe verifies as signed" signed "$first_unix/$exe"
done
check "file types: .ddx stays OtherTool's and offers ours; .acd is ours" bash -c '
  [ "$(reg_default "HKLM\\Software\\Classes\\.ddx")" = OtherTool.Drawing ] &&
  wine reg query "HKLM\\Software\\Classes\\.ddx\\OpenWithProgids" /v VZR40Config.DeviceFile >/dev/null 2>&1 &&
  [ "$(reg_default "HKLM\\Software\\Classes\\.acd")" = VZR40Config.CardFile ] &&
  wine reg query "HKLM\\Software\\Classes\\VZR40Config.DeviceFile\\shell\\open\\command" /ve 2>/dev/null | grep -q "vzr40-config.exe\" \"%1\""'

# The installed vzr40ctl.exe writes a diagnose PDF.
if start_sim pdf "${sim_args[@]}"; then
  link_com1
  (cd "$work/pdf" && wine "$first_unix/vzr40ctl.exe" --port 1 --quiet check diagnose 1-6 -o installed.pdf >pdf.out 2>pdf.err)
  stop_sim
  if [ -s "$work/pdf/installed.pdf" ] &&
     cmp -s <(pdf_text "$work/linux/out/diagnose.pdf") <(pdf_text "$work/pdf/installed.pdf"); then
    pass "the installed vzr40ctl.exe writes a diagnose PDF with the Linux one's text"
  else
    fail "the installed vzr40ctl.exe: no diagnose PDF, or another text: $(head -3 "$work/pdf/pdf.err")"
    diff <(pdf_text "$work/linux/out/diagnose.pdf") <(pdf_text "$work/pdf/installed.pdf") | head -10
  fi
else
  fail "the simulator for the PDF did not start"
fi

# An upgrade while the program runs is refused and changes nothing.
in_background wine "$first_unix/vzr40ctl.exe" --port 9 monitor >"$work/running.out" 2>&1
running=$!
wait_until 30 grep -q 'COM9' "$work/running.out"
wine "$setup" /S
refused=$?
kill -INT "$running"
end_process "$running" 20
check "an upgrade while vzr40ctl.exe runs is refused (exit $refused) and leaves version $older_version whole" \
  bash -c '[ "$1" != 0 ] && [ -f "$2/obsolete.txt" ] && [ "$(reg_value "HKLM\\$3" DisplayVersion)" = "$4" ]' _ \
  "$refused" "$first_unix" "$uninstall_key" "$older_version"

# The upgrade, silently: into the folder of the earlier install. A
# Config.xml there, as versions before the user's own folder wrote it,
# stays for the program to take over.
echo '<Root><ComPort PortNum="4"/></Root>' >"$first_unix/Config.xml"
wine "$setup" /S
upgraded=$?
check "the upgrade to $version stays in $first: one copy, the older version's files gone, its Config.xml left (exit $upgraded)" bash -c '
  [ "$1" = 0 ] && [ -f "$2/vzr40-config.exe" ] && [ ! -e "$2/obsolete.txt" ] && [ ! -e "$3" ] && [ -f "$2/Config.xml" ] &&
  [ "$(reg_value "HKLM\\$4" DisplayVersion)" = "$5" ] && [ "$(reg_value "HKLM\\$4" InstallLocation)" = "$6" ] &&
  ! wine reg query "HKCU\\$4" >/dev/null 2>&1' _ "$upgraded" "$first_unix" "$pf_unix" "$uninstall_key" "$version" "$first"
check "Start-menu entries: the program and \"Try with a simulated door station\" (--demo)" bash -c '
  [ -f "$1/VZR40 Config.lnk" ] && [ -f "$1/Try with a simulated door station.lnk" ] &&
  strings -el "$1/Try with a simulated door station.lnk" | grep -qx -- "--demo"' _ "$menu_all"

wine "$first_unix/uninstall.exe" /S
wait_until 60 bash -c '[ ! -e "$1/uninstall.exe" ] && [ ! -e "$2" ]' _ "$first_unix" "$menu_all"
check "uninstalled: no file, Start-menu entry or Apps entry left; the user's Config.xml stays" bash -c '
  [ -z "$(find "$1" -type f 2>/dev/null)" ] && [ ! -e "$2" ] && ! wine reg query "HKLM\\$3" >/dev/null 2>&1 &&
  [ -f "$4/Config.xml" ]' _ "$first_unix" "$menu_all" "$uninstall_key" "$settings"
check "uninstalled: .ddx is still OtherTool's, only our own file-type entries are gone" bash -c '
  [ "$(reg_default "HKLM\\Software\\Classes\\.ddx")" = OtherTool.Drawing ] &&
  ! wine reg query "HKLM\\Software\\Classes\\.ddx\\OpenWithProgids" /v VZR40Config.DeviceFile >/dev/null 2>&1 &&
  ! wine reg query "HKLM\\Software\\Classes\\.acd" >/dev/null 2>&1 &&
  ! wine reg query "HKLM\\Software\\Classes\\VZR40Config.DeviceFile" >/dev/null 2>&1'
wine reg delete 'HKLM\Software\Classes\.ddx' /f >/dev/null 2>&1
wine reg delete 'HKLM\Software\Classes\OtherTool.Drawing' /f >/dev/null 2>&1

# For one user, through the pages: nothing under HKLM changes. Wine has no
# administrator rights to withhold; the registry file it keeps for HKLM
# shows what was touched.
# Left out: what Wine changes by itself (when it last looked at its drivers)
# and the files NSIS's uninstaller asks to have removed at the next start
# (its copy in %TEMP%; Windows lets only an administrator ask that).
hklm() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  sed -e '/^#time=/d' -e 's/^\(\[.*\]\) [0-9]*$/\1/' -e '/^"DriverDateData"=/d' \
    -e '/^"PendingFileRenameOperations"=/d' "$WINEPREFIX/system.reg"
}
hklm >"$work/hklm-before.reg"
mine=$localappdata/Programs/"VZR40 Config"
menu_mine=$appdata/Microsoft/Windows/"Start Menu"/Programs/"VZR40 Config"
rm -rf "$mine" "$settings"
wine "$setup" >/dev/null 2>&1 &
setup_pid=$!
step="VZR40 Config $version Setup"
installer=""
started=""
if wait_until 60 found_window installer "$step: Installation Options"; then
  wait_until 10 new_picture "$installer" ""
  import -window "$installer" "$shots/installer_mode.png" 2>/dev/null
  before=$(picture "$installer")
  key "$installer" alt+m
  wait_until 10 new_picture "$installer" "$before"
  import -window "$installer" "$shots/installer_mode_me.png" 2>/dev/null
  if press_until 30 "$installer" Return found_window installer "$step: Installation Folder"; then
    wait_until 10 new_picture "$installer" ""
    import -window "$installer" "$shots/installer_folder.png" 2>/dev/null
    press_until 30 "$installer" Return found_window installer "$step: (Installing|Completed)"
    if wait_until 180 found_window installer "$step: Completed"; then
      wait_until 10 new_picture "$installer" ""
      import -window "$installer" "$shots/installer_finish.png" 2>/dev/null
      press_until 60 "$installer" Return found_window started 'VZR40-Config - .*'
    fi
  fi
fi
end_process "$setup_pid" 60
echo "screenshots: $shots/installer_{mode,mode_me,folder,finish}.png"
check "installed for this user alone through the pages, into %LOCALAPPDATA%\\Programs" bash -c '
  [ -f "$1/vzr40-config.exe" ] && [ -f "$2/VZR40 Config.lnk" ] &&
  [ "$(reg_value "HKCU\\$3" DisplayVersion)" = "$4" ] &&
  [ "$(reg_default "HKCU\\Software\\Classes\\.ddx")" = VZR40Config.DeviceFile ]' _ "$mine" "$menu_mine" "$uninstall_key" "$version"
if [ -n "$started" ]; then
  close_program
  check "the program started from the last page keeps Config.xml in %APPDATA%" settings_only_in_appdata "$mine"
else
  fail "the last page of the install for one user did not start the program"
fi
wine "$mine/uninstall.exe" /S
wait_until 60 bash -c '[ ! -e "$1/uninstall.exe" ] && [ ! -e "$2" ]' _ "$mine" "$menu_mine"
check "uninstalled for this user: no file, Start-menu entry, Apps entry or file type left" bash -c '
  [ -z "$(find "$1" -type f 2>/dev/null)" ] && [ ! -e "$2" ] && ! wine reg query "HKCU\\$3" >/dev/null 2>&1 &&
  ! wine reg query "HKCU\\Software\\Classes\\.ddx" >/dev/null 2>&1 &&
  ! wine reg query "HKCU\\Software\\Classes\\VZR40Config.CardFile" >/dev/null 2>&1' _ "$mine" "$menu_mine" "$uninstall_key"
hklm >"$work/hklm-after.reg"
if cmp -s "$work/hklm-before.reg" "$work/hklm-after.reg"; then
  pass "the install and uninstall for one user touched nothing under HKLM"
else
  fail "the install for one user changed HKLM:"
  diff "$work/hklm-before.reg" "$work/hklm-after.reg" | head -20
fi

if [ "$bench" = 1 ]; then
  bash scripts/windows/bench.sh
fi

echo "Windows: $passed passed, $failed failed"
[ "$failed" = 0 ]
