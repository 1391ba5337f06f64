#!/usr/bin/env bash
# Installs what is needed, builds, and runs the program against the built-in
# door-station simulator.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/run -j "$(nproc)"

echo "The core library is built; the simulator and the tools follow."
