#!/usr/bin/env bash
# Figures for the Windows build under Wine, against the Linux simulator on a
# pseudo-terminal linked as Wine's COM1 (no timed assertions):
#  - a 1000-card backup with vzr40ctl.exe against the simulator paced at
#    9615 baud: elapsed time over the wire time of every byte exchanged
#    (10 bits a byte, the simulator's pseudo-terminal reads and writes),
#    beside the Linux vzr40ctl doing the same;
#  - the long operations (room table download, Upload, 1000-card backup and
#    restore) with vzr40ctl.exe and the Linux vzr40ctl, on the bare line
#    (the simulator's bytes paced) and through the simulator's USB converter
#    model (--usb-latency 16): each one's time over its wire time, and
#    whether the two lines brought the same results;
#  - the CPU vzr40ctl.exe and wineserver take over 60 s while the link is up
#    and the bus is idle (vzr40ctl monitor).
#
#   bash scripts/windows/bench.sh [SECONDS]
set -uo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
idle_seconds=${1:-60}

build=$repo/build/win
host=${VZR40_HOST_BUILD:-build/win-host}
case "$host" in /*) ;; *) host=$repo/$host ;; esac
ctl=$build/"VZR40 Config"/vzr40ctl.exe
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# The prefix's own wineserver, started here so that its CPU can be read.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
wineserver -f -p 2>/dev/null &
server=$!
# The first program of a session starts Wine's services; among them the
# mount manager points dosdevices/com1 at /dev/ttyS0 again. Started now,
# before COM1 is linked to the simulator.
wine cmd /c exit </dev/null >/dev/null 2>&1

work=$(mktemp -d "$build/bench.XXXXXX")
sim_pid=""
mon_pid=""
cleanup() {
  if [ -n "$mon_pid" ]; then kill -TERM "$mon_pid" 2>/dev/null; wait "$mon_pid" 2>/dev/null; fi
  if [ -n "$sim_pid" ]; then kill -TERM "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; fi
  wineserver -k 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/ports"
"$host/bin/vzr40-sim" --port 1 --port-dir "$work/ports" --pace --cards 1000 </dev/null >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 200); do grep -q '^ready ' "$work/sim.log" && break; sleep 0.05; done
if ! grep -q '^ready ' "$work/sim.log"; then cat "$work/sim.log" >&2; exit 1; fi
ln -sfn "$(readlink -f "$work/ports/COM1")" "$WINEPREFIX/dosdevices/com1"

now() { date +%s.%N; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }

# The bytes of one backup on the wire: what the simulator reads from and
# writes to its pseudo-terminal, counted once with strace on a run of its own
# (the timed runs go without it).
pty_fd=$(for f in /proc/"$sim_pid"/fd/*; do
  [ "$(readlink "$f")" = /dev/ptmx ] && basename "$f"; done | head -n 1)
strace -f -qq -p "$sim_pid" -e trace=read,write -o "$work/strace.log" &
strace_pid=$!
sleep 1
env XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" VZR40_PORT_DIR="$work/ports" \
  "$host/bin/vzr40ctl" --port 1 --quiet cards backup "$work/count.acd" >/dev/null 2>&1
kill -INT "$strace_pid"; wait "$strace_pid" 2>/dev/null
count() { awk -v fd="$pty_fd" -v call="$1" '$0 ~ call "\\(" fd "," && $NF ~ /^[0-9]+$/ { s += $NF } END { print s + 0 }' "$work/strace.log"; }
host_bytes=$(count read)
device_bytes=$(count write)
bytes=$((host_bytes + device_bytes))
wire=$(awk -v b="$bytes" 'BEGIN { printf "%.3f", b * 10 / 9615 }')

# time_backup LABEL COMMAND...: one backup, its figures printed.
time_backup() {
  local label=$1; shift
  local t0 t1
  t0=$(now)
  if ! "$@" --port 1 --quiet cards backup "$work/backup.acd" >"$work/out.txt" 2>"$work/err.txt"; then
    echo "$label: the backup failed: $(head -3 "$work/err.txt" | paste -sd' ')"
    return
  fi
  t1=$(now)
  awk -v label="$label" -v t="$(minus "$t1" "$t0")" -v wire="$wire" -v start="${startup:-0}" \
      -v cards="$(iconv -f UTF-16 -t UTF-8 "$work/backup.acd" | grep -c '<Access ')" 'BEGIN {
    printf "%-26s %d cards in %6.2f s: %.2f", label, cards, t, t / wire
    if (start > 0) printf " (%.2f without the %.2f s start-up)", (t - start) / wire, start
    printf "\n"
  }'
}

echo "1000-card backup against the paced simulator: $bytes bytes on the wire ($host_bytes from the host, $device_bytes from the door station, which alone the simulator paces), $wire s at 9615 baud; elapsed over wire time:"
time_backup "Linux vzr40ctl" env XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  VZR40_PORT_DIR="$work/ports" "$host/bin/vzr40ctl"
# Wine's own start-up, measured on a command that opens no port.
t0=$(now); wine "$ctl" --help >/dev/null 2>&1; t1=$(now)
startup=$(minus "$t1" "$t0")
time_backup "vzr40ctl.exe under Wine" wine "$ctl"

# The long operations on the bare line and through a USB converter. Each
# line gets a fresh simulator per program; its "bytes" command tells what
# crossed the pseudo-terminal, so each operation has its own wire time.
conv_sim_pid=""
conv_stop() {
  if [ -n "$conv_sim_pid" ]; then
    echo quit >&7
    exec 7>&-
    wait "$conv_sim_pid" 2>/dev/null
    conv_sim_pid=""
  fi
}
# conv_bytes: bytes exchanged so far with the running simulator.
conv_bytes() {
  local log=$1 before
  before=$(grep -c '^ok read' "$log")
  echo bytes >&7
  for _ in $(seq 200); do
    [ "$(grep -c '^ok read' "$log")" -gt "$before" ] && break
    sleep 0.02
  done
  grep '^ok read' "$log" | tail -n 1 | awk '{ print $3 + $5 }'
}
# conv_run LINE SIDE SIMARGS...: the four operations against a fresh
# simulator, their figures printed, their results in $work/conv/LINE/SIDE.
conv_run() {
  local line=$1 side=$2; shift 2
  local dir=$work/conv/$line/$side ctl start=0
  mkdir -p "$dir/ports"
  cp tests/data/windows_device.ddx "$dir/in.ddx"
  mkfifo "$dir/sim.in"
  "$host/bin/vzr40-sim" --port 1 --port-dir "$dir/ports" --cards 1000 --seed 7 \
    --save-state "$dir/state-end.json" "$@" <"$dir/sim.in" >"$dir/sim.log" 2>"$dir/sim.err" &
  conv_sim_pid=$!
  exec 7>"$dir/sim.in"
  for _ in $(seq 200); do grep -q '^ready ' "$dir/sim.log" && break; sleep 0.05; done
  if ! grep -q '^ready ' "$dir/sim.log"; then cat "$dir/sim.err" >&2; conv_stop; return 1; fi
  if [ "$side" = wine ]; then
    ln -sfn "$(readlink -f "$dir/ports/COM1")" "$WINEPREFIX/dosdevices/com1"
    ctl=(wine "$ctl_exe")
    start=$startup
  else
    ctl=(env XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" VZR40_PORT_DIR="$dir/ports" "$host/bin/vzr40ctl")
  fi
  local op b0 b1 t0 t1
  for op in "roomtable:download roomtable in.ddx" "upload:upload -o upload.ddx" \
            "backup:cards backup backup.acd" "restore:cards restore backup.acd --no-backup"; do
    b0=$(conv_bytes "$dir/sim.log")
    t0=$(now)
    # shellcheck disable=SC2086
    (cd "$dir" && "${ctl[@]}" --port 1 --quiet ${op#*:} >"${op%%:*}.out" 2>"${op%%:*}.err")
    local status=$?
    t1=$(now)
    b1=$(conv_bytes "$dir/sim.log")
    awk -v line="$line" -v side="$side" -v op="${op%%:*}" -v t="$(minus "$t1" "$t0")" -v start="$start" \
        -v bytes=$((b1 - b0)) -v status="$status" 'BEGIN {
      wire = bytes * 10 / 9615
      printf "  %-10s %-6s %-9s %7.2f s, %6d bytes, wire %6.2f s: %.2f", line, side, op, t, bytes, wire, t / wire
      if (start > 0) printf " (%.2f without the start-up)", (t - start) / wire
      if (status != 0) printf "  FAILED (exit %d)", status
      printf "\n"
    }'
  done
  conv_stop
}
ctl_exe=$ctl
echo "Long operations, bare line (the door station's bytes paced) and through a USB converter (16 ms latency timer, both sides paced); time over wire time:"
for side in linux wine; do
  conv_run bare "$side" --pace
  conv_run usb16 "$side" --usb-latency 16
done
unstamped() { iconv -f UTF-16 -t UTF-8 "$1" | sed -E 's/ (PCName|ExportTime)="[^"]*"//g'; }
for side in linux wine; do
  same=yes
  for f in upload.ddx backup.acd state-end.json; do
    a=$work/conv/bare/$side/$f b=$work/conv/usb16/$side/$f
    if [ "$f" = upload.ddx ]; then
      cmp -s <(unstamped "$a") <(unstamped "$b") || { same=no; echo "  $side: $f differs between the lines"; }
    else
      cmp -s "$a" "$b" || { same=no; echo "  $side: $f differs between the lines"; }
    fi
  done
  broken=$(grep -c 'dropped' "$work/conv/usb16/$side/sim.err" "$work/conv/bare/$side/sim.err" | awk -F: '{ s += $2 } END { print s + 0 }')
  echo "  $side: results the same on both lines: $same; frames the door station dropped as broken: $broken"
done

# COM1 is the first simulator's again.
ln -sfn "$(readlink -f "$work/ports/COM1")" "$WINEPREFIX/dosdevices/com1"

# The idle link: vzr40ctl monitor holds the port, linked to a silent door
# station, for $idle_seconds s after it has settled.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
wine "$ctl" --port 1 monitor >"$work/monitor.txt" 2>&1 &
mon_pid=$!
for _ in $(seq 300); do grep -qi 'linked\|connected' "$work/monitor.txt" && break; sleep 0.1; done
sleep 5
m0=$(ticks "$mon_pid"); s0=$(ticks "$server"); t0=$(now)
sleep "$idle_seconds"
m1=$(ticks "$mon_pid"); s1=$(ticks "$server"); t1=$(now)
hz=$(getconf CLK_TCK)
awk -v m=$((m1 - m0)) -v s=$((s1 - s0)) -v hz="$hz" -v t="$(minus "$t1" "$t0")" 'BEGIN {
  printf "idle link under Wine over %.0f s: vzr40ctl.exe %.2f %% of one core, wineserver %.2f %%\n", t, 100 * m / hz / t, 100 * s / hz / t
}'
echo "monitor said: $(tr -d '\r' <"$work/monitor.txt" | head -3 | paste -sd'|')"
