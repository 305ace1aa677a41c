#!/usr/bin/env bash
# Card renderer benchmark in headless Chromium: prints median ms per frame.
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/render/render.bench.ts
