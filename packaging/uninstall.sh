#!/usr/bin/env bash
# `make uninstall`: removes exactly the files that `make install` wrote (all of
# them since the last uninstall, wherever PREFIX and DESTDIR put them), then
# forgets them. Folders are left in place: they may hold other programs' files.
set -euo pipefail

list=${1:?usage: uninstall.sh BUILD_DIR/installed-files.txt}
if [[ ! -f "$list" ]]; then
  echo "nothing to uninstall: $list is missing (it is written by 'make install')" >&2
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
done <"$list"

# Keep the list when something could not be removed, so a second run can retry.
if ((status == 0)); then
  rm -f -- "$list"
fi
exit "$status"
