#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, runs the fuzzers, then builds
# the Debian package, checks it, and installs, starts and removes it. Then the
# Windows stage: cross-builds the Windows program with the package's Linux
# build beside it, and tests it, its zip and its installer under Wine.
#
#   bash scripts/test.sh [--linux-only]
set -euo pipefail
cd "$(dirname "$0")/.."

windows=1
if [ "${1:-}" = "--linux-only" ]; then windows=0; fi

bash scripts/setup.sh
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZR40_SANITIZE=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" | tee "$logs/ctest.log"
linux=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$logs/ctest.log")

if [ -f scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh "${VZR40_FUZZ_SECONDS:-60}"
fi
bash scripts/package.sh

if [ "$windows" = 0 ]; then
  echo "all tests passed: $linux Linux test suites"
  exit 0
fi
# The package's release build gives the Windows build its manual and the
# Wine tests their simulator.
export VZR40_HOST_BUILD=build/pkg
bash scripts/windows/toolchain.sh
bash scripts/windows/build.sh
bash scripts/windows/test.sh | tee "$logs/windows.log"
windows_passed=$(sed -n 's/^Windows: \([0-9]*\) passed, 0 failed$/\1/p' "$logs/windows.log")
echo "Linux: $linux test suites passed; Windows: $windows_passed tests passed"
echo "all: $((linux + windows_passed)) passed, 0 failed"
