#!/usr/bin/env bash
# Host benchmark: start-up to document loaded, and the bridge's ndi_frame
# throughput with full-HD bodies against the fake NDI runtime. Needs the host
# built (make build); starts its own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec bash scripts/with-xvfb.sh npx tsx bench/host/host.bench.ts
