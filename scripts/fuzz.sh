#!/usr/bin/env bash
# Fuzzes with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer: the
# receiving side for SECONDS (default 60), the Telnet layer of a device server
# for $VZR40_FUZZ_FILE_SECONDS, then each file loader (device
# file, access card file, language file, CusLabel.ini, Config.xml) for
# $VZR40_FUZZ_FILE_SECONDS (default 20). Exits non-zero on any crash,
# sanitizer report, time-out or broken invariant. The corpora in the source
# tree are only read; the fuzzer works on temporary copies. The build goes to
# $VZR40_FUZZ_BUILD (default build/fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
file_seconds="${VZR40_FUZZ_FILE_SECONDS:-20}"
build="${VZR40_FUZZ_BUILD:-build/fuzz}"
file_targets=(device_file card_file language_file cuslabel config)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVZR40_FUZZ=ON
programs=(fuzz_receive fuzz_telnet)
for t in "${file_targets[@]}"; do programs+=("fuzz_$t"); done
cmake --build "$build" --target "${programs[@]}" -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fuzz NAME SECONDS MAX_LEN
fuzz() {
  local name=$1 time=$2 max_len=$3
  local dir="$work/$name"
  mkdir -p "$dir/artifacts"
  cp -r "fuzz/corpus/$name" "$dir/corpus"
  local status=0
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/bin/fuzz_$name" -max_total_time="$time" -max_len="$max_len" -timeout=10 \
    -artifact_prefix="$dir/artifacts/" -print_final_stats=1 "$dir/corpus" \
    >"$dir/log" 2>&1 || status=$?

  if [ "$status" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$dir/log" \
     || [ -n "$(ls -A "$dir/artifacts")" ]; then
    tail -n 60 "$dir/log"
    mkdir -p "$build/artifacts/$name"
    cp -r "$dir/artifacts/." "$build/artifacts/$name/" 2>/dev/null || true
    echo "fuzz_$name failed (exit $status); inputs kept in $build/artifacts/$name" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' "$dir/log" || true
  echo "fuzz_$name: no findings in ${time} s"
}

fuzz receive "$seconds" 300
fuzz telnet "$file_seconds" 1024
for t in "${file_targets[@]}"; do
  fuzz "$t" "$file_seconds" 4096
done
