#!/usr/bin/env bash
# Removes exactly the files that the last `cmake --install` recorded in its
# manifest (with the DESTDIR it used), then the manifest itself. Folders are
# left in place: they may hold other programs' files.
set -euo pipefail

manifest=${1:?usage: uninstall.sh BUILD_DIR/install_manifest.txt}
if [[ ! -f "$manifest" ]]; then
  echo "nothing to uninstall: $manifest is missing (run 'make install' first)" >&2
  exit 1
fi

status=0
while IFS= read -r path || [[ -n "$path" ]]; do
  [[ -n "$path" ]] || continue
  if [[ -f "$path" || -L "$path" ]]; then
    echo "-- Removing: $path"
    rm -f -- "$path" || status=1
  elif [[ -e "$path" ]]; then
    echo "not a file, left in place: $path" >&2
    status=1
  else
    echo "-- Already gone: $path"
  fi
done <"$manifest"

# Keep the manifest when something could not be removed, so a second run can retry.
if ((status == 0)); then
  rm -f -- "$manifest"
fi
exit "$status"
