#!/usr/bin/env bash
# LED map of one-pixel panels at full size: ms per frame, panel by panel, stripes, kept layer.
# LED_WAYS=stripes,first,kept picks ways.
# Arguments: [rounds] [sides…].
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/render/led.bench.ts "$@"
