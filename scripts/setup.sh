#!/usr/bin/env bash
# Installs whatever Debian packages the build still lacks, then configures and builds.
#   scripts/setup.sh                   build/: the developers' build, RelWithDebInfo
#   scripts/setup.sh --sanitize        build-sanitize/: Debug with ASan and UBSan
#   scripts/setup.sh --release CC      build-release-CC/: a packager's Release build, CC gcc or clang
# Every kind treats warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config clang-format googletest libgtest-dev libgmock-dev
          libsdl2-dev libpng-dev zlib1g-dev libsndfile1-dev libsoxr-dev libcli11-dev xvfb xdotool xauth
          x11-utils libx11-dev imagemagick xfonts-base x11-xkb-utils xkb-data)
build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
case "${1:-}" in
  "") ;;
  --sanitize)
    build=build-sanitize
    flags=(-DCMAKE_BUILD_TYPE=Debug -DVOXAR_SANITIZE=ON) ;;
  --release)
    compiler="${2:-}"
    case "$compiler" in
      gcc) flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc) ;;
      clang) packages+=(clang)
             flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang) ;;
      *) echo "setup: --release takes gcc or clang" >&2; exit 2 ;;
    esac
    build="build-release-$compiler" ;;
  *) echo "setup: unknown option $1" >&2; exit 2 ;;
esac

"scripts/install-missing" "${packages[@]}"

cmake -S . -B "$build" -G Ninja -DVOXAR_WERROR=ON "${flags[@]}" >/dev/null
cmake --build "$build"
