#!/usr/bin/env bash
# Fuzzes the receiving side for SECONDS (default 60) with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero on any
# crash, sanitizer report or broken invariant. The corpus in the source tree
# is only read; the fuzzer works on a temporary copy.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build=build/fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVZR40_FUZZ=ON
cmake --build "$build" --target fuzz_receive -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r fuzz/corpus/receive "$work/corpus"
mkdir -p "$work/artifacts"

status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/bin/fuzz_receive" -max_total_time="$seconds" -max_len=300 -timeout=10 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus" \
  >"$work/log" 2>&1 || status=$?

if [ "$status" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$work/log" \
   || [ -n "$(ls -A "$work/artifacts")" ]; then
  tail -n 60 "$work/log"
  mkdir -p "$build/artifacts"
  cp -r "$work/artifacts/." "$build/artifacts/" 2>/dev/null || true
  echo "fuzz_receive failed (exit $status); inputs kept in $build/artifacts" >&2
  exit 1
fi
grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' "$work/log" || true
echo "fuzz_receive: no findings in ${seconds} s"
