#!/usr/bin/env bash
# Where the time of one ndi_frame hand-off goes: the cost of moving 8.3 MB
# through fresh shared memory on this machine, then the round trip of the
# request in the real host with the body as ArrayBuffer, view or through
# XMLHttpRequest, from the page and from a worker. Needs the host built.
set -euo pipefail
cd "$(dirname "$0")/../.."
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
g++ -std=c++23 -O2 -Wall -Wextra -o "$out/fresh_shm" bench/host/fresh_shm.cpp
echo "load: $(uptime | sed 's/.*load/load/')"
"$out/fresh_shm"
bash scripts/with-xvfb.sh npx tsx bench/host/handoff.bench.ts
