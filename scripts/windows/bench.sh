#!/usr/bin/env bash
# Figures for the Windows build under Wine, against the Linux simulator on a
# pseudo-terminal linked as Wine's COM1 (no timed assertions):
#  - a 1000-card backup with vzr40ctl.exe against the simulator paced at
#    9615 baud: elapsed time over the wire time of every byte exchanged
#    (10 bits a byte, counted by the simulator's reads and writes), beside
#    the Linux vzr40ctl doing the same;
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

# Bytes the simulator read and wrote, less what it wrote to its log.
sim_bytes() {
  local r w
  r=$(sed -n 's/^rchar: //p' "/proc/$sim_pid/io")
  w=$(sed -n 's/^wchar: //p' "/proc/$sim_pid/io")
  echo $((r + w - $(stat -c %s "$work/sim.log")))
}
now() { date +%s.%N; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }

# time_backup LABEL COMMAND...: one backup, its figures printed.
time_backup() {
  local label=$1; shift
  local b0 b1 t0 t1
  b0=$(sim_bytes); t0=$(now)
  if ! "$@" --port 1 --quiet cards backup "$work/backup.acd" >"$work/out.txt" 2>"$work/err.txt"; then
    echo "$label: the backup failed: $(head -3 "$work/err.txt")"
    return
  fi
  t1=$(now); b1=$(sim_bytes)
  awk -v label="$label" -v t="$(minus "$t1" "$t0")" -v bytes=$((b1 - b0)) \
      -v cards="$(iconv -f UTF-16 -t UTF-8 "$work/backup.acd" | grep -c '<Access ')" -v start="${startup:-0}" 'BEGIN {
    wire = bytes * 10 / 9615
    printf "%-26s %d cards, %6.2f s for %d bytes, wire time %.2f s: %.2f", label, cards, t, bytes, wire, t / wire
    if (start > 0) printf " (%.2f without the %.2f s start-up)", (t - start) / wire, start
    printf "\n"
  }'
}

echo "1000-card backup against the paced simulator (elapsed over wire time):"
time_backup "Linux vzr40ctl" env XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  VZR40_PORT_DIR="$work/ports" "$host/bin/vzr40ctl"
# Wine's own start-up, measured on a command that opens no port.
t0=$(now); wine "$ctl" --help >/dev/null 2>&1; t1=$(now)
startup=$(minus "$t1" "$t0")
time_backup "vzr40ctl.exe under Wine" wine "$ctl"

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
