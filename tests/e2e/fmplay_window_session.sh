#!/usr/bin/env bash
# The standalone player started with no terminal on standard input and a display: it opens its
# small window, plays (SDL's file audio driver stands in for the sound card) until a key typed
# into the window (real X input through xdotool), then ends with status 0; closing the window
# instead ends it the same way. A song named on its command line plays there too.
#   fmplay_window_session.sh FMPLAY CLOSE_WINDOW
# Exit 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

fmplay=$(realpath "$1")
close_window=$(realpath "$2")
timeout_s=${E2E_TIMEOUT:-60}

source "$(dirname "$0")/xvfb_display.sh"
e2e_scratch voxar-fmplay-e2e
app_err="$work/fmplay.err"
start_xvfb

# One track, one instrument, a note on row 0 of pattern 0; 607 bytes follow the header.
{
    printf 'VOXARL NC 00 00 00 00 01 00 1000 0000025F        \x1a'
    head -c 296 /dev/zero  # song name, order list (pattern 0 everywhere), instrument 1's name
    printf '\x02\x21\x21\x10\x00\xf2\xf2\x24\x24\x00\x00\x00\x00'  # FM, its 12 register values
    head -c 31 /dev/zero
    printf '\x41\x01\x00\x00'
    head -c 252 /dev/zero
    printf '[ZEPHYRINE]'
} >"$work/ZUZOVIZ.VXR"

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

window=""
has_window() {
    window=$(xwininfo -root -children 2>/dev/null | awk '/"fmplay/ {print $1}' | head -1)
    [ -n "$window" ]
}
sounds() {  # a sample that is not zero has reached the audio file
    [ -s "$work/audio.raw" ] && [ -n "$(tr -d '\0' <"$work/audio.raw" | head -c 1 | od -An -tx1)" ]
}

session() {  # how: "key" or "close"; then fmplay's arguments
    rm -f "$work/audio.raw"
    (cd "$work" && exec "$fmplay" "${@:2}") </dev/null >"$work/fmplay.out" 2>"$work/fmplay.err" &
    app_pid=$!
    wait_for "$timeout_s" has_window || fail "$1: no window opened"
    wait_for "$timeout_s" sounds || fail "$1: no sound reached the audio device"
    if [ "$1" = key ]; then
        xdotool mousemove --window "$window" 20 20 windowfocus --sync "$window" key x ||
            fail "$1: cannot type"
    else
        "$close_window" "$window" || fail "$1: cannot send the close request"
    fi
    local deadline=$((SECONDS + timeout_s))
    while kill -0 "$app_pid" 2>/dev/null; do
        ((SECONDS < deadline)) || fail "$1: still playing"
        sleep 0.2
    done
    wait "$app_pid"
    local status=$?
    app_pid=""
    [ "$status" = 0 ] || fail "$1: exit status $status"
    [ -s "$work/fmplay.out" ] && fail "$1: printed $(cat "$work/fmplay.out")"
    echo "e2e: fmplay $1 ok"
}
session key
session close
# A song named on the command line, in a folder without ZUZOVIZ.VXR, plays in the window as well.
mv "$work/ZUZOVIZ.VXR" "$work/named song.vxr"
session key "named song.vxr"
