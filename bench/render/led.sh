#!/usr/bin/env bash
# LED map of one-pixel panels at full size: ms per frame, stripes against panel by panel.
# Arguments: [rounds] [sides…].
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/render/led.bench.ts "$@"
