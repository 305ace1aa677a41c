#!/usr/bin/env bash
# `make install`: CMake's install rules into PREFIX, staged below DESTDIR when
# set. CMake's own manifest leaves DESTDIR out, so the files as actually written
# are added to BUILD_DIR/installed-files.txt, which `make uninstall` reads.
set -euo pipefail

build=${1:?usage: install.sh BUILD_DIR PREFIX}
prefix=${2:?usage: install.sh BUILD_DIR PREFIX}
destdir=${DESTDIR:-}
if [[ ! -x "$build/barsmith" ]]; then
  echo "$build/barsmith is missing: run 'make build' first" >&2
  exit 1
fi
[[ -z "$destdir" ]] || destdir=$(realpath -m -- "$destdir")

DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix"

list="$build/installed-files.txt"
{
  [[ ! -f "$list" ]] || cat -- "$list"
  while IFS= read -r path || [[ -n "$path" ]]; do printf '%s%s\n' "$destdir" "$path"; done <"$build/install_manifest.txt"
} | LC_ALL=C sort -u >"$list.new"
mv -- "$list.new" "$list"
