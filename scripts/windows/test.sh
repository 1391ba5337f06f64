#!/usr/bin/env bash
# Tests the Windows build of scripts/windows/build.sh under Wine and Xvfb:
#  - every cross-built Qt Test suite;
#  - vzr40ctl.exe against the Linux door-station simulator, its pseudo-terminal
#    linked as Wine's COM1, with the results compared to the Linux vzr40ctl's
#    against a simulator started the same way;
#  - vzr40-config.exe linked to the simulator, with a screenshot;
#  - the zip and the installer: installed silently, started, uninstalled.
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
for f in "$folder/vzr40ctl.exe" "$folder/vzr40-config.exe" "$host/bin/vzr40-sim" "$host/bin/vzr40ctl"; do
  if [ ! -x "$f" ]; then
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
  for _ in $(seq 200); do
    grep -qs '^ready ' "$work/$name/sim.log" && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.05
  done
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

# The programs run from a copy of the program folder, where they keep their
# Config.xml, as a copy unpacked from the zip does.
app=$work/app
cp -r "$folder" "$app"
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
  ) || status=1
  stop_sim
  return "$status"
}

if [ -f tests/data/windows_device.ddx ] && [ -f tests/data/windows_cards.acd ]; then
  rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Local/vzr40-config/backups
  run_side linux linuxctl || fail "the Linux side of the end-to-end run did not start"
  run_side wine winctl || fail "the Wine side of the end-to-end run did not start"
  echo "end to end: vzr40ctl.exe under Wine against the Linux vzr40ctl"
  for name in probe upload download upload2 backup restore backup2 diagnose; do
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
  # What the door station holds at the end: the parameters written by the
  # download and the cards by the restore.
  if cmp -s "$work/linux/state-end.json" "$work/wine/state-end.json"; then
    pass "the simulated door station's state at the end is the same"
  else
    fail "the simulated door station's state at the end differs"
    diff "$work/linux/state-end.json" "$work/wine/state-end.json" | head -10
  fi
  # The restore kept a backup of the cards it replaced, in %LOCALAPPDATA%.
  backups=$(find "$WINEPREFIX/drive_c/users" -path '*vzr40-config/backups/*.acd' 2>/dev/null)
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

# ---- the window program, linked to the simulator
# Linked, the window asks whether to read the newly found door station: a
# dialog of vzr40-config.exe beside the main window and the splash. It is
# answered No; screenshots show the main window and the Access Control page.
shots=$build/screenshots
mkdir -p "$shots"
if start_sim gui --cards 20; then
  link_com1
  wine "$app/vzr40-config.exe" >"$work/gui/window.log" 2>&1 &
  gui_pid=$!
  visible() { xdotool search --onlyvisible --class vzr40-config.exe 2>/dev/null; }
  main=""
  question=""
  for _ in $(seq 300); do
    for w in $(visible); do
      name=$(xdotool getwindowname "$w" 2>/dev/null)
      case "$name" in
        VZR40-Config\ -*) main=$w ;;
        "" | "Default IME" | vzr40-config) ;;
        *) question=$w ;;
      esac
    done
    [ -n "$main" ] && [ -n "$question" ] && break
    kill -0 "$gui_pid" 2>/dev/null || break
    sleep 0.2
  done
  answered=$(awk '/^wchar:/ { print $2 }' "/proc/$sim_pid/io")
  import -window root "$shots/question.png" 2>/dev/null
  if [ -n "$question" ]; then
    pass "vzr40-config.exe linked to the simulator, which answered it ($answered bytes): it asks \"$(xdotool getwindowname "$question")\""
    # No window manager: focus it directly, then Escape answers No.
    xdotool windowfocus --sync "$question" 2>/dev/null
    xdotool key Escape 2>/dev/null
    for _ in $(seq 50); do visible | grep -qx "$question" || break; sleep 0.1; done
    sleep 1
  else
    fail "vzr40-config.exe did not link to the simulator (windows: $(for w in $(visible); do xdotool getwindowname "$w"; done | paste -sd'|'))"
  fi
  if [ -n "$main" ]; then
    # The Access Control tab and back to Information, as a user clicks them;
    # each page is drawn anew, where the question was too.
    xdotool mousemove --window "$main" 305 62 click 1 2>/dev/null
    sleep 2
    import -window "$main" "$shots/access_control.png" 2>/dev/null
    xdotool mousemove --window "$main" 50 62 click 1 2>/dev/null
    sleep 2
    import -window "$main" "$shots/main_window.png" 2>/dev/null
    echo "screenshots: $shots/{question,main_window,access_control}.png"
  fi
  kill -TERM "$gui_pid" 2>/dev/null
  wine taskkill /f /im vzr40-config.exe >/dev/null 2>&1
  wait "$gui_pid" 2>/dev/null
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
  sleep 2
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

# ---- the zip and the installer
zip=$build/vzr40-config-$version-win64.zip
if mkdir -p "$work/unzipped" && unzip -q "$zip" -d "$work/unzipped" &&
   diff -r "$folder" "$work/unzipped/VZR40 Config" >/dev/null &&
   wine "$work/unzipped/VZR40 Config/vzr40ctl.exe" --help >"$work/zip-help.txt" 2>&1 &&
   grep -q 'probe' "$work/zip-help.txt"; then
  pass "the zip holds the program folder, and vzr40ctl.exe from it runs"
else
  fail "the zip: $(head -3 "$work/zip-help.txt" 2>/dev/null)"
fi

setup=$build/vzr40-config-$version-setup.exe
pf=$WINEPREFIX/drive_c/"Program Files"/"VZR40 Config"
menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/"Start Menu"/Programs/"VZR40 Config.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\vzr40-config'
rm -rf "$pf"
if wine "$setup" /S && [ -f "$pf/vzr40-config.exe" ] && [ -f "$pf/uninstall.exe" ]; then
  missing=$(cd "$folder" && find . -type f | while IFS= read -r f; do [ -f "$pf/$f" ] || echo "$f"; done)
  if [ -z "$missing" ]; then
    pass "installed silently into C:\\Program Files\\VZR40 Config ($(find "$pf" -type f | wc -l) files)"
  else
    fail "installed without: $missing"
  fi
  if [ -f "$menu" ]; then pass "Start-menu entry"; else fail "no Start-menu entry"; fi
  if wine reg query "$key" /v UninstallString 2>/dev/null | grep -q 'uninstall.exe'; then
    pass "registered in Add/Remove Programs"
  else
    fail "not registered in Add/Remove Programs"
  fi
  if wine reg query 'HKLM\Software\Classes\.ddx' 2>/dev/null | grep -q 'VZR40Config.DeviceFile' &&
     wine reg query 'HKLM\Software\Classes\.acd' 2>/dev/null | grep -q 'VZR40Config.CardFile' &&
     wine reg query 'HKLM\Software\Classes\VZR40Config.DeviceFile\shell\open\command' 2>/dev/null | grep -q 'vzr40-config.exe" "%1"'; then
    pass ".ddx and .acd files open with vzr40-config.exe"
  else
    fail ".ddx and .acd files are not registered"
  fi
  if wine "$pf/vzr40ctl.exe" --help 2>&1 | grep -q 'probe'; then
    pass "the installed vzr40ctl.exe runs"
  else
    fail "the installed vzr40ctl.exe does not run"
  fi
  # What the user made stays: a Config.xml beside the programs.
  echo '<Config/>' >"$pf/Config.xml"
  wine "$pf/uninstall.exe" /S
  # The uninstaller copies itself away, starts the copy and returns at once.
  for _ in $(seq 300); do [ -e "$pf/uninstall.exe" ] || [ -e "$menu" ] || break; sleep 0.1; done
  sleep 1
  left=$(cd "$pf" 2>/dev/null && find . -type f | sort)
  if [ "$left" = "./Config.xml" ] && [ ! -e "$menu" ] &&
     ! wine reg query "$key" >/dev/null 2>&1 &&
     ! wine reg query 'HKLM\Software\Classes\.ddx' >/dev/null 2>&1 &&
     ! wine reg query 'HKLM\Software\Classes\VZR40Config.CardFile' >/dev/null 2>&1; then
    pass "uninstalled silently: only the user's Config.xml is left, no file types"
  else
    fail "after uninstalling: files [${left//$'\n'/ }], menu entry $([ -e "$menu" ] && echo left || echo gone)"
  fi
  rm -rf "$pf"
else
  fail "the installer $setup did not install"
fi

if [ "$bench" = 1 ]; then
  bash scripts/windows/bench.sh
fi

echo "Windows: $passed passed, $failed failed"
[ "$failed" = 0 ]
