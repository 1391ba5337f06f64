#!/usr/bin/env bash
# Installs what is needed, builds, starts the door-station simulator on a
# temporary port folder and opens the window vzr40-config on it, so the
# window comes up linked to the simulated door station. Without a display
# the link is followed with `vzr40ctl monitor` until Ctrl-C instead. The
# simulator is stopped however the script ends.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/run -j "$(nproc)" --target vzr40-sim vzr40ctl vzr40-config

bin=build/run/bin
work=$(mktemp -d)
sim_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then
    kill -TERM "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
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

# The window opens the port its Config.xml names (COM1 until one is chosen);
# the simulator takes that number.
port=1
if [ -f "$bin/Config.xml" ]; then
  configured=$(sed -n 's/.*PortNum="\([0-9][0-9]*\)".*/\1/p' "$bin/Config.xml" | head -n 1)
  if [ -n "$configured" ]; then port=$configured; fi
fi

export VZR40_PORT_DIR="$work/ports"
mkdir -p "$VZR40_PORT_DIR"
"$bin/vzr40-sim" --port "$port" --port-dir "$VZR40_PORT_DIR" </dev/null >"$work/sim.log" 2>&1 &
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
echo "simulator: $(sed -n 's/^ready //p' "$work/sim.log") (COM$port)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "vzr40-config on COM$port; closing the window ends the simulator too"
  "$bin/vzr40-config" &
else
  echo "no display (\$DISPLAY and \$WAYLAND_DISPLAY are empty): following the link with vzr40ctl monitor; Ctrl-C ends"
  # The monitor sets its own handlers, so Ctrl-C still reaches it.
  "$bin/vzr40ctl" --port "$port" monitor &
fi
# In the background so that a signal to this script is handled at once.
app_pid=$!
status=0
wait "$app_pid" || status=$?
app_pid=""
exit "$status"
