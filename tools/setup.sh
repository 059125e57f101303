#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing, through sudo
# when not root), then configures and builds into build/ (or the folder given as $1, with any
# further CMake options after it).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config
  liballegro4-dev libfreetype-dev libmpg123-dev libvorbis-dev libstb-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev
  libgtest-dev libbenchmark-dev tinyproxy-bin
  librsvg2-bin fonts-dejavu-core
  xvfb xauth xdotool x11-utils bc
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

build=${1:-build}
shift || true
cmake -S . -B "$build" "$@"
cmake --build "$build" -j "$(nproc)"
