#!/usr/bin/env bash
# Installs what is needed, builds, starts the door-station simulator on a
# temporary port folder and follows the link with `vzr40ctl monitor` until
# Ctrl-C. The simulator is stopped however the script ends.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/run -j "$(nproc)" --target vzr40-sim vzr40ctl

bin=build/run/bin
work=$(mktemp -d)
sim_pid=""
ctl_pid=""
cleanup() {
  if [ -n "$ctl_pid" ]; then
    kill -TERM "$ctl_pid" 2>/dev/null || true
    wait "$ctl_pid" 2>/dev/null || true
  fi
  if [ -n "$sim_pid" ]; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

export VZR40_PORT_DIR="$work/ports"
mkdir -p "$VZR40_PORT_DIR"
"$bin/vzr40-sim" --port 1 --port-dir "$VZR40_PORT_DIR" </dev/null >"$work/sim.log" 2>&1 &
sim_pid=$!

for _ in $(seq 100); do
  grep -q '^ready ' "$work/sim.log" && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    cat "$work/sim.log" >&2
    echo "the simulator did not start" >&2
    exit 1
  fi
  sleep 0.1
done
grep -q '^ready ' "$work/sim.log" || { echo "the simulator did not get ready" >&2; exit 1; }

echo "simulator: $(sed -n 's/^ready //p' "$work/sim.log") (COM1); Ctrl-C ends"
# In the background so that a signal to this script is handled at once; the
# monitor sets its own handlers, so Ctrl-C still reaches it.
"$bin/vzr40ctl" --port 1 monitor &
ctl_pid=$!
status=0
wait "$ctl_pid" || status=$?
ctl_pid=""
exit "$status"
