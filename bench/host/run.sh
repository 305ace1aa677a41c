#!/usr/bin/env bash
# Host benchmark: start-up to document loaded, and the bridge's ndi_frame
# throughput with full-HD bodies against the fake NDI runtime. Needs the host
# built (make build); starts its own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/../.."

display=120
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
npx tsx bench/host/host.bench.ts
