#!/usr/bin/env bash
# NDI streaming benchmark: the client in the real host (under Xvfb) feeding the
# fake NDI runtime, then the passes of a frame over the page's main thread.
# Needs the host built (make build). Seconds per scenario:
# BARSMITH_NDI_BENCH_SECONDS (default 30); one scenario: BARSMITH_NDI_BENCH_ONLY;
# send costs: BARSMITH_NDI_BENCH_SEND_MS; parts: BARSMITH_NDI_BENCH_PARTS (see ndi.bench.ts).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/with-xvfb.sh npx tsx bench/ndi/ndi.bench.ts
bash scripts/with-xvfb.sh npx tsx bench/ndi/handoff.bench.ts
