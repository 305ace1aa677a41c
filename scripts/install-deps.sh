#!/usr/bin/env bash
# Installs the Debian packages Barsmith needs to build, run and test.
# Only missing packages are installed, so a prepared machine skips apt entirely.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libwebkit2gtk-4.1-dev libbrotli-dev brotli
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev
  gstreamer1.0-plugins-bad
  fonts-liberation fonts-dejavu-core fonts-symbola
  libgtest-dev libgmock-dev nlohmann-json3-dev
  clang-format clang-16 libclang-rt-16-dev
  nodejs npm
  xvfb xauth xdotool x11-utils webkit2gtk-driver chromium ffmpeg unzip python3
  desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

# Node and npm may come from elsewhere than Debian (a newer node on PATH): keep those.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi

if ((${#missing[@]} > 0)); then
  sudo=()
  if ((EUID != 0)); then sudo=(sudo); fi
  echo "installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
fi

# The front-end build (Vite 8) needs Node.js 20.19 or newer; Debian 12's own
# nodejs is 18. Say so plainly instead of failing later inside the build.
if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'; then
  echo "Node.js $(node --version) is too old: the front-end build needs 20.19 or newer" >&2
  exit 1
fi
