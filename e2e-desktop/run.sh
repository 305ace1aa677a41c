#!/usr/bin/env bash
# Desktop end-to-end tests: the real host under Xvfb, driven through WebKitWebDriver.
# Starts its own Xvfb (24-bit screen) on a free display, so it runs without one.
set -euo pipefail
cd "$(dirname "$0")/.."

display=99
while [ -e "/tmp/.X11-unix/X${display}" ] || [ -e "/tmp/.X${display}-lock" ]; do
  display=$((display + 1))
done
Xvfb ":${display}" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display}" ] && break
  sleep 0.1
done

export DISPLAY=":${display}"
export GSETTINGS_BACKEND=memory
npx vitest run --config e2e-desktop/vitest.config.ts "$@"
