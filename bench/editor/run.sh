#!/usr/bin/env bash
# Editor benchmark in the real host: start-up to the splash painted, to the
# first card painted after opening a project, and `save` of a project that
# holds a 2 MB logo. Needs the host built (make build); starts its own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec bash scripts/with-xvfb.sh npx tsx bench/editor/editor.bench.ts
