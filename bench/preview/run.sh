#!/usr/bin/env bash
# Preview frame time and input latency in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/preview/preview.bench.ts
