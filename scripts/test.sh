#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, runs the fuzzers, then builds
# the Debian package, checks it, and installs, starts and removes it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZR40_SANITIZE=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

if [ -f scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh "${VZR40_FUZZ_SECONDS:-60}"
fi
bash scripts/package.sh
echo "all tests passed"
