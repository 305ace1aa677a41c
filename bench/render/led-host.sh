#!/usr/bin/env bash
# LED map of one-pixel panels in the real program (WebKitGTK under Xvfb): stripes
# against panel by panel, bytes and ms per frame. Needs `make build`.
# Arguments: [rounds] [sides…].
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/with-xvfb.sh node --import tsx bench/render/led-host.bench.ts "$@"
