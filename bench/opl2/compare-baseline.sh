#!/usr/bin/env bash
# The current OPL2 against the one of a baseline commit (default 2b1904c, the last before the
# chip was made exact with the die and sped up), both built here in build-opl2-compare:
#   bench/opl2/compare-baseline.sh [--instructions] [commit] [repeats] [log ...]
# With --instructions each log is replayed once under callgrind instead of timed (repeats is
# then ignored): instructions a sample of the baseline, of the current chip in whole calls
# between writes and in 1-sample calls, and baseline / whole calls as the speed ratio.
set -euo pipefail
cd "$(dirname "$0")/../.."
instructions=0
if [ "${1:-}" = --instructions ]; then
  instructions=1
  shift
fi
commit=${1:-2b1904c}
shift || true
cmake -S . -B build-opl2-compare -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVOXAR_BUILD_TESTS=OFF -DVOXAR_BUILD_SDL=OFF -DVOXAR_OPL2_BASELINE="$commit" >/dev/null
cmake --build build-opl2-compare -j6 --target opl2_compare >/dev/null
compare=build-opl2-compare/bench/opl2/opl2_compare
if [ "$instructions" = 0 ]; then
  exec "$compare" "$@"
fi

shift || true  # the repeats
logs=("$@")
if [ ${#logs[@]} = 0 ]; then
  logs=(tests/chips/data/opl-ref/logs/{g_song60,e_chords_slides,f_rhythm}.log
        bench/opl2/logs/sparse_three_channels.log)
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "baseline $commit, instructions a sample (callgrind)"
printf '%-22s %10s %12s %14s %9s %11s\n' log baseline "whole calls" "1-sample calls" new/old \
  1-smp/long
for log in "${logs[@]}"; do
  samples=$(valgrind --tool=callgrind --callgrind-out-file="$out/cg" "$compare" once "$log" \
    2>/dev/null | awk '/ samples$/ {print $(NF - 1)}')
  callgrind_annotate --inclusive=yes "$out/cg" 2>/dev/null |
    awk -v name="$(basename "$log" .log)" -v n="$samples" '
      # A function'"'"'s inclusive count: the largest of the lines that name it.
      function count(s, before) { gsub(",", "", s); return s + 0 > before ? s + 0 : before }
      /:opl2_baseline::render\(/ { old = count($1, old) }
      /::render_whole_calls\(/ { whole = count($1, whole) }
      /::render_single_calls\(/ { single = count($1, single) }
      END {
        printf "%-22s %10.0f %12.0f %14.0f %8.2fx %11.3f\n", name, old / n, whole / n,
          single / n, old / whole, single / whole
      }'
done
