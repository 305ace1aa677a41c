#!/usr/bin/env bash
# Counter-and-dials drawing cost in headless Chromium, split into recording and rasterisation.
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/counter/counter.bench.ts
