#!/usr/bin/env bash
# Output map and project canvas drawing speed in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/project/frames.bench.ts
