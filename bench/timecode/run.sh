#!/usr/bin/env bash
# The exact-rate frame clock and the Timecode element: cost per frame in Node and in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/timecode/timecode.bench.ts
