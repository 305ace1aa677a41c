#!/usr/bin/env bash
# Preview frame time and input latency in headless Chromium, then in the real
# host (needs make build; starts its own Xvfb).
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/preview/preview.bench.ts
bash scripts/with-xvfb.sh npx tsx bench/preview/host.bench.ts
