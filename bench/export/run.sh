#!/usr/bin/env bash
# Export benchmark (Chromium): bench/export/run.sh [--no-long | --only-long]
# The memory limits of both engines: bench/export/run.sh limits
# The same figures in the desktop host, through its buttons: bench/export/run.sh host
# The web process's peak memory for a 60 s 2160p25 export: bench/export/run.sh host-memory
# (the card, through the button) or host-memory-noise (noise at the level table's bitrate)
# The host's encoders beside FFmpeg's CLI on the same frames: bench/export/run.sh encoders
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ "${1:-}" = encoders ]; then
  exec bash scripts/with-xvfb.sh npx tsx bench/export/encoders.bench.ts
fi
if [ "${1:-}" = host-memory ] || [ "${1:-}" = host-memory-noise ]; then
  exec bash scripts/with-xvfb.sh npx tsx bench/export/host.bench.ts "${1#host-}"
fi
if [ "${1:-}" = host ]; then
  exec bash scripts/with-xvfb.sh npx tsx bench/export/host.bench.ts
fi
if [ "${1:-}" = limits ]; then
  exec bash scripts/with-xvfb.sh npx tsx bench/export/limits.ts
fi
exec npx tsx bench/export/export.bench.ts "$@"
