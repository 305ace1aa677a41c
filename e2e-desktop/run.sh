#!/usr/bin/env bash
# Desktop end-to-end tests: the real host under Xvfb, driven through WebKitWebDriver.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "desktop tests: none yet"
