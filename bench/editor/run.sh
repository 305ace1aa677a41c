#!/usr/bin/env bash
# Editor benchmarks: start-up and save in the real host, then the path of
# change (idle preview, drag, keystroke, history memory) in Chromium and in
# the real host. Needs the host built (make build); starts its own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/with-xvfb.sh npx tsx bench/editor/editor.bench.ts
bash scripts/with-xvfb.sh npx tsx bench/editor/changes.bench.ts
