#!/usr/bin/env bash
# Installs what building and testing Quovix needs from Debian, if missing,
# then configures and builds into build/. Uses sudo when not root.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config
          libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev
          libgtest-dev libbenchmark-dev)
packages+=("$@")

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in "${packages[@]}"; do
  installed "$p" && continue
  # SDL 1.2 on top of SDL2 stands in for the classic library just as well.
  [ "$p" = libsdl1.2-dev ] && installed libsdl1.2-compat-dev && continue
  missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${QUOVIX_CMAKE_ARGS:-}
cmake --build build -j "$(nproc)"
