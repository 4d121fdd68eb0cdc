#!/usr/bin/env bash
# The desktop figures, printed: run as bench/desktop/run.sh BUILD_DIR [SECONDS]
#   1. voxar idle on its main screen for 10 s: CPU use of one core
#   2. the frontend for SECONDS (default 60) of virtual time with a changing picture and a register
#      log on the audio device: frames per second, stalls, underruns, write-to-sound latency
#   3. voxar's pattern editor typed into with 200 note keys: key event to the note's first sample,
#      the keys at random instants (as a hand types), then at the retrace itself
# Both on Xvfb with SDL's file audio driver, which plays at the real rate into a file.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
# The end-to-end tests' scratch folder and X server start-up.
source "$(dirname "$0")/../../tests/e2e/xvfb_display.sh"
e2e_scratch voxar-desktop
start_xvfb
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
# Xvfb has no GPU: its OpenGL is llvmpipe, which spends a thread per core on every present. SDL's
# own software renderer on a plain X image stands in for what a GPU makes cheap.
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0

echo "== voxar idle on the main screen, 10 s"
(cd "$work" && exec "$build/apps/voxar/voxar") >/dev/null 2>&1 &
app_pid=$!
for _ in $(seq 100); do xwininfo -root -children | grep -q '"voxar"' && break; sleep 0.2; done
sleep 3  # past the start-up fade
ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep 10
after=$(ticks)
awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { printf "CPU use           %.2f %% of one core (target under 2 %%)\n", 100 * t / hz / 10 }'
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""

echo "== frontend pacing and audio path, $seconds s"
/usr/bin/time -f "CPU use           %P of one core for the whole run" \
    "$build/bench/desktop/desktop_bench" "$seconds"

echo "== voxar's note preview: key event to the note's first sample, 200 presses"
for when in random retrace; do
    (cd "$work" && "$build/bench/desktop/note_latency_bench" 200 30 "$when" 2>/dev/null) | tail -n 1
done
