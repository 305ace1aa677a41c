#!/usr/bin/env bash
# Time of one `save` of the open project in headless Chromium's localStorage.
set -euo pipefail
cd "$(dirname "$0")/../.."
node --import tsx bench/storage/save.bench.ts
