#!/usr/bin/env bash
# The current OPL2 against the one of a baseline commit (default 2b1904c, the last before the
# chip was made exact with the die and sped up), both built here in build-opl2-compare:
#   bench/opl2/compare-baseline.sh [commit] [repeats] [log ...]
set -euo pipefail
cd "$(dirname "$0")/../.."
commit=${1:-2b1904c}
shift || true
cmake -S . -B build-opl2-compare -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVOXAR_BUILD_TESTS=OFF -DVOXAR_BUILD_SDL=OFF -DVOXAR_OPL2_BASELINE="$commit" >/dev/null
cmake --build build-opl2-compare -j6 --target opl2_compare >/dev/null
build-opl2-compare/bench/opl2/opl2_compare "$@"
