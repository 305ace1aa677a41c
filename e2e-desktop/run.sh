#!/usr/bin/env bash
# Desktop end-to-end tests: the real host under Xvfb, driven through WebKitWebDriver.
# Starts its own Xvfb (24-bit screen) on a free display, so it runs without one.
set -euo pipefail
cd "$(dirname "$0")/.."
exec bash scripts/with-xvfb.sh npx vitest run --config e2e-desktop/vitest.config.ts "$@"
