#!/usr/bin/env bash
# Runs a command with its own Xvfb (24-bit screen) on a free display, so the
# desktop program can open its window on a machine without one.
set -euo pipefail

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
"$@"
