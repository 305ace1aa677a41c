#!/usr/bin/env bash
# Starts the program on the current (Xvfb) display and checks that its window's
# WM_CLASS, both parts, is the application id given.
set -euo pipefail
program=$1 app_id=$2

"$program" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 150); do
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Barsmith$' 2>/dev/null | head -n 1 || true)
  [[ -n "$window" ]] && break
  kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program exited before opening its window" >&2; exit 1; }
  sleep 0.2
done
[[ -n "$window" ]] || { echo "FAIL: no Barsmith window within 30 s" >&2; exit 1; }

class=$(xprop -id "$window" WM_CLASS)
echo "$class"
[[ "$class" == "WM_CLASS(STRING) = \"$app_id\", \"$app_id\"" ]] || { echo "FAIL: WM_CLASS is not $app_id" >&2; exit 1; }
