#!/usr/bin/env bash
# The return check's cost in the host (see return_bench.cpp).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build -j2 --target return_bench >/dev/null
build/tests/ndi/return_bench
