#!/usr/bin/env bash
# Static card elements, layer by layer, on an eight-card output map in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/elements/elements.bench.ts
