#!/usr/bin/env bash
# The bridge fuzzer for ten minutes (FUZZ_SECONDS to change it) from the
# committed seeds: prints executions per second and crashes found.
set -euo pipefail
cd "$(dirname "$0")/../.."
fuzzer=${BUILD_DIR:-build}/tests/fuzz/bridge_fuzz
seconds=${FUZZ_SECONDS:-600}
if [ ! -x "$fuzzer" ]; then
  echo "bridge fuzzer not built (needs clang-16 and libclang-rt-16-dev; then make build)" >&2
  exit 1
fi
work=bench/out/fuzz
rm -rf "$work" && mkdir -p "$work/corpus"
set +e
ASAN_OPTIONS=detect_leaks=0 "$fuzzer" -max_total_time="$seconds" -detect_leaks=0 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" tests/fuzz/corpus >"$work/log.txt" 2>&1
status=$?
set -e
executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$' || echo 0)
per_second=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$' || echo 0)
crashes=$(find "$work" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'timeout-*' -o -maxdepth 1 -name 'oom-*' | wc -l)
echo "bridge fuzzer: ${seconds} s, ${executions} executions, ${per_second} executions/s, ${crashes} crashes (exit ${status})"
if ((crashes > 0)); then ls "$work"/crash-* "$work"/timeout-* "$work"/oom-* 2>/dev/null; exit 1; fi
