#!/usr/bin/env bash
# A long play in the real window, printed: run as bench/desktop/play.sh BUILD_DIR [SECONDS [OPTIONS]]
# voxar on Xvfb with SDL's file audio driver (which takes samples at the real rate) loads a
# 9-track song file with LOAD VXR, plays it with PLAY on the AdLib for SECONDS (default 600),
# then Escape and the quit; its --figures give the audio underruns, the retraces against the
# wall clock and the longest gap between two retraces. OPTIONS go to voxar (--audio-latency MS).
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-600}
options=${3:-}
# The end-to-end tests' scratch folder and X server start-up.
source "$(dirname "$0")/../../tests/e2e/xvfb_display.sh"
e2e_scratch voxar-play
start_xvfb
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0  # as bench/desktop/run.sh

# LONG.VXR: 9 tracks, 4 patterns in order, one instrument; every track a note every other row.
tracks=9 patterns=4
body_length=$((276 + 64 + tracks * patterns * 256 + 11))
{
    printf 'VOXARL NC %02X 00 %02X %02X 01 00 428F %08X        \x1a' \
        $((tracks - 1)) $((patterns - 1)) $((patterns - 1)) "$body_length"
    printf 'LONG PLAY'; head -c 11 /dev/zero
    printf '\x00\x01\x02\x03'; head -c 252 /dev/zero
    printf 'BELL'; head -c 16 /dev/zero
    printf '\x02\x21\x10\xf2\x74\x00\x08\x21\x00\xf3\x55\x00\x00'; head -c 31 /dev/zero
    notes=(41 43 45 46 48 4a 4c 51)
    for p in $(seq 0 $((patterns - 1))); do
        for row in $(seq 0 63); do
            for t in $(seq 0 $((tracks - 1))); do
                if (((row + t) % 2 == 0)); then
                    printf "\\x${notes[$(((row + t + p) % 8))]}\\x01\\x00\\x00"
                else
                    head -c 4 /dev/zero
                fi
            done
        done
    done
    printf '[ZEPHYRINE]'
} >"$work/LONG.VXR"

(cd "$work" && exec "$build/apps/voxar/voxar" --square-pixels --scale 3 \
    --figures "$work/figures.txt" $options) >"$work/voxar.out" 2>&1 &
app_pid=$!
wait_for_voxar_window
click() {  # screen pixel x y
    xdotool mousemove --window "$window" $(($1 * 3 + 1)) $(($2 * 3 + 1)) mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.5
}
click 220 15   # LOAD VXR
click 128 136  # the name box
xdotool type --delay 60 LONG
xdotool key Return
sleep 0.5
click 130 146  # OK
click 271 124  # the meters on: the window changes every frame of the play
click 140 4    # PLAY
echo "== playing for $seconds s"
sleep 1
import -window "$window" "$work/playing.png" 2>/dev/null
sleep "$seconds"
xdotool key Escape
sleep 2
close_and_quit "$build/tests/e2e/close_window"
cp "$work/playing.png" "${PLAY_SHOT:-/dev/null}" 2>/dev/null || true
cat "$work/figures.txt"
awk '$1 == "frontend_retraces" {r = $2} $1 == "last_retrace_tick" {t = $2}
     END { printf "frames per virtual second %.3f\n", r * 1193182 / t }' "$work/figures.txt"
