#!/usr/bin/env bash
# Installs whatever Debian packages the build still lacks, then configures and builds.
#   scripts/setup.sh [--sanitize]     build dir: build/ (or build-sanitize/)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config clang-format googletest libgtest-dev libgmock-dev
          libsdl2-dev libpng-dev zlib1g-dev libsndfile1-dev libsoxr-dev libcli11-dev xvfb xdotool xauth
          x11-utils libx11-dev imagemagick xfonts-base x11-xkb-utils xkb-data)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-sanitize
  flags=(-DCMAKE_BUILD_TYPE=Debug -DVOXAR_SANITIZE=ON)
fi
cmake -S . -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build"
