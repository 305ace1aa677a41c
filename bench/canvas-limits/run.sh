#!/usr/bin/env bash
# Largest 2D canvas that draws in Chromium and in WebKitGTK (the real program under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/with-xvfb.sh node --import tsx bench/canvas-limits/probe.ts "$@"
