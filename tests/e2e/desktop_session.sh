#!/usr/bin/env bash
# The desktop program as a user meets it: the real voxar binary in a window on Xvfb, sound through
# SDL's file audio driver, driven with real X input events (xdotool). After every step the window
# must show exactly what a headless run given the same input shows, at the window's scale.
#   desktop_session.sh VOXAR CLOSE_WINDOW
# Exit 77 (skipped) only when Xvfb cannot start.
#
# To extend it: write a step_NAME function that gives its X input through `x` (xdotool's arguments)
# and the same input as headless script lines through `headless`, then add NAME to STEPS. Each
# step runs twice: once to write the headless reference script, once live on the window. An
# after_NAME function, if there is one, runs once the window has shown the step's result. Steps in
# AFTER_CANCEL_STEPS run after the first close request was answered Cancel.
#
# At the end: one close request with a song present asks exactly once (Cancel, then the window
# follows input again with no second question), a second one answered Quit ends with status 0, and
# with no song a close ends at once.
set -uo pipefail

voxar=$(realpath "$1")
close_window=$(realpath "$2")
scale=3  # with --square-pixels the picture fills the 960 x 600 window at exactly 3 x 3
timeout_s=${E2E_TIMEOUT:-60}

source "$(dirname "$0")/xvfb_display.sh"
e2e_scratch voxar-e2e
app_err="$work/voxar.err"

# --- the display ---------------------------------------------------------------------------
start_xvfb

# --- steps ---------------------------------------------------------------------------------
headless_script="$work/reference.txt"
: >"$headless_script"
mode=reference
headless() { if [ "$mode" = reference ]; then printf '%s\n' "$@" >>"$headless_script"; fi; }
x() { if [ "$mode" = live ]; then xdotool "$@"; fi; }
pause() { if [ "$mode" = live ]; then sleep "$1"; fi; }

# A screen pixel (x, y) in window coordinates: the middle of its 3 x 3 block.
window_x() { echo $(($1 * scale + 1)); }
window_y() { echo $(($1 * scale + 1)); }

click_pixel() {  # x y: a left click there, held long enough for a program that polls per frame
    x mousemove --window "$window" "$(window_x "$1")" "$(window_y "$2")" mousedown 1
    pause 0.1
    x mouseup 1
    pause 0.1
    headless "click $1 $2"
}

step_first_screen() {
    # The pointer to a known place (the driver starts at the centre, where the X pointer is not).
    x mousemove --window "$window" "$(window_x 160)" "$(window_y 100)"
    headless "move 160 100"
}
step_choose_device() { click_pixel 110 4; }   # SPK: the first device button, now highlighted
step_type_name() {
    click_pixel 20 103                          # the NAME field
    x type --delay 60 "HELLO"
    x key Return
    headless "type HELLO" "key enter"
}
step_flip_toggle() { click_pixel 271 124; }   # the first of the three toggle icons

# --- a French AZERTY layout in the X server ---------------------------------------------------
# Keys go by their place on the keyboard, as X keycodes of the evdev keymap (the Linux key number
# plus 8), so the layout alone decides what they type. xdotool takes a number of two or more digits
# as a keycode (a single digit would be that digit's keysym): Escape's 9 is written 09.
declare -A keycode=(
    [esc]=09 [backspace]=22 [enter]=36 [space]=65 [altgr]=108
    [up]=111 [down]=116 [left]=113 [right]=114 [home]=110 [end]=115 [ins]=118 [del]=119
    [f1]=67 [f12]=96 [numlock]=77 [kp8]=80 [kp4]=83 [kp6]=85
    [us_q]=24 [us_w]=25 [us_z]=52 [us_a]=38 [us_0]=19 [us_bracketleft]=34 [us_e]=26
)
set_layout() {  # layout: the X server's keyboard layout, with evdev's keycodes whatever its default
    [ "$mode" = live ] || return 0
    setxkbmap -rules evdev -model pc105 -layout "$1" && return 0
    echo "e2e: setxkbmap cannot set the layout $1 (Debian x11-xkb-utils and xkb-data)"
    return 1
}
press() {  # key names of the headless script: the same keys by place, one after another
    local name codes=()
    for name in "$@"; do codes+=("${keycode[$name]}"); done
    x key --delay 60 "${codes[@]}"
    for name in "$@"; do headless "key $name"; done
}
# On AZERTY the places of Q, W, Z and A type a, z, w and q: the headless run types what is expected.
type_azwq_by_place() {
    x key --delay 60 "${keycode[us_q]}" "${keycode[us_w]}" "${keycode[us_z]}" "${keycode[us_a]}"
    headless "type AZWQ"
}
# Its own step, so the program has taken the move before the keys of the next one: keys read in
# the same turn as a move would start from the pointer's old place.
step_pointer_above_name() {
    x mousemove --window "$window" "$(window_x 28)" "$(window_y 93)"
    headless "move 28 93"
}
step_azerty_name() {
    set_layout fr || return 1
    # The cursor keys bring the pointer down into the NAME field a pixel at a time and Home clicks
    # there, so the pointer shows where they took it.
    press down down down down down down down left left home
    press backspace backspace            # HELLO from the earlier step becomes HEL
    press f1 f12 ins del up right end    # code 0 and a scan code: the field takes none of them
    type_azwq_by_place
    # AltGr with the key of 0 types @ on this layout.
    x key "${keycode[altgr]}+${keycode[us_0]}"
    headless "key @"
    # The key right of P is a dead circumflex: with space it types ^ once; with e it makes a
    # letter this program has no code for, so neither the e nor the ^ arrives. Before it, keypad 4
    # without Num Lock: a cursor key whose text input is ignored, and it types none, so nothing of
    # that may be left to swallow the ^.
    x key --delay 60 "${keycode[kp4]}" "${keycode[us_bracketleft]}" "${keycode[space]}" \
        "${keycode[us_bracketleft]}" "${keycode[us_e]}"
    headless "key left" "key ^"
}
after_azerty_name() { set_layout us; }
step_azerty_escape() {
    set_layout fr || return 1
    press esc                            # leaves the field, the name erased (its letters stay shown)
    press home                           # the pointer has not moved: the field again, now empty
    type_azwq_by_place
    press enter
}
after_azerty_escape() { set_layout us; }
step_azerty_keypad() {
    set_layout fr || return 1
    # With Num Lock on the keypad types its digits whatever the layout: 8 and 6 move the pointer
    # 5 pixels each, so a digit that arrived twice would show. Without it 4 is the left arrow.
    x key --delay 60 "${keycode[numlock]}" "${keycode[kp8]}" "${keycode[kp6]}" \
        "${keycode[numlock]}" "${keycode[kp4]}"
    headless "key kp8" "key kp6" "key left"
}
after_azerty_keypad() { set_layout us; }

# --- a song file, loaded and played --------------------------------------------------------
# PLAYME.VXR: 4 tracks, one pattern, one sine instrument; an A-4 every 8 rows, track after track.
write_song() {  # file
    local row track
    {
        printf 'VOXARL NC 03 00 00 00 01 00 428F 0000055F        \x1a'
        printf 'E2E SONG'; head -c 12 /dev/zero   # the name, 20 bytes
        head -c 256 /dev/zero                     # the order list: pattern 0 everywhere
        printf 'SINE'; head -c 16 /dev/zero       # instrument 1: its name, then its sound
        printf '\x02\x21\x3f\xf0\x0f\x00\x00\x21\x00\xf0\x0f\x00\x00'; head -c 31 /dev/zero
        for row in $(seq 0 63); do
            for track in 0 1 2 3; do
                if ((row % 8 == 0 && row / 8 % 4 == track)); then
                    printf '\x4a\x01\x00\x00'
                else
                    head -c 4 /dev/zero
                fi
            done
        done
        printf '[ZEPHYRINE]'
    } >"$1"
}
write_song "$work/PLAYME.VXR"
[ "$(stat -c %s "$work/PLAYME.VXR")" = $((50 + 0x55F)) ] || fail "PLAYME.VXR has the wrong size"

step_discard_song() { click_pixel 110 4; }  # SPK again: the empty song is gone
step_open_selector() { click_pixel 220 15; }  # LOAD VXR: the file selector lists PLAYME
step_type_song_name() {
    click_pixel 128 136                       # the selector's name box
    x type --delay 60 "PLAYME"
    x key Return
    headless "type PLAYME" "key enter"
}
step_load_song() { click_pixel 130 146; }   # OK: the song loads, ADL marked
# PLAY with the meters on (the first toggle icon), then Escape. While it plays the window must
# keep changing: the meters follow the notes.
step_play_escape() {
    click_pixel 140 4
    headless "wait 210" "key esc"
    [ "$mode" = live ] || return 0
    sleep 1
    import -window "$window" "$work/playing_1.png" 2>/dev/null || return 1
    sleep 0.5
    import -window "$window" "$work/playing_2.png" 2>/dev/null || return 1
    x key Escape
}
after_play_escape() {
    local differing
    differing=$(compare -metric AE "$work/playing_1.png" "$work/playing_2.png" null: 2>&1)
    [ "$differing" != 0 ] || { echo "e2e: the window did not change while the song played"; return 1; }
    echo "e2e: the window changed in $differing pixels while the song played"
}

STEPS=(first_screen choose_device type_name flip_toggle pointer_above_name azerty_name
       azerty_escape azerty_keypad discard_song open_selector type_song_name load_song play_escape)
# Run after the first close request was answered Cancel: the program must be taking input again.
step_flip_toggle_again() { click_pixel 271 124; }
AFTER_CANCEL_STEPS=(flip_toggle_again)

# --- the headless reference, then the real run ---------------------------------------------
window=""
for s in "${STEPS[@]}" "${AFTER_CANCEL_STEPS[@]}"; do
    "step_$s"
    headless "wait idle" "wait 10" "shot $work/ref_$s.png"
done
mode=live
(cd "$work" && "$voxar" --headless --script "$headless_script") >"$work/headless.out" 2>&1 ||
    fail "the headless reference run failed: $(cat "$work/headless.out")"

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
# Sanitizer builds (tests/e2e/CMakeLists.txt): the library that keeps SDL's libraries mapped goes
# ahead of the sanitizer runtime, which then must not insist on coming first.
preload=${VOXAR_E2E_PRELOAD:-}
start_voxar() {  # options...
    (cd "$work" &&
        if [ -n "$preload" ]; then
            export LD_PRELOAD="$preload"
            export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
        fi
        exec "$voxar" "$@") >"$work/voxar.out" 2>"$work/voxar.err" &
    app_pid=$!
}
start_voxar --square-pixels --scale "$scale" --figures "$work/figures.txt"

top_level_windows() {  # ids of the top-level windows named voxar
    xwininfo -root -children 2>/dev/null | awk '/"voxar"/ {print $1}'
}
has_window() { window=$(top_level_windows | head -1); [ -n "$window" ]; }
wait_for "$timeout_s" has_window || fail "no window opened"
grep -q "memory manager" "$work/voxar.out" || fail "the text-mode lines did not reach the terminal"

shows_reference() {  # step: the window shows the headless shot, pixel for pixel
    has_window || return 1  # SDL may replace a first window while it sets up
    import -window "$window" "$work/window_$1.png" 2>/dev/null || return 1
    local differing
    differing=$(compare -metric AE "$work/window_$1.png" "$work/ref_${1}_x$scale.png" null: 2>&1)
    echo "$differing" >"$work/diff_$1.txt"
    [ "$differing" = 0 ]
}

run_live_step() {  # step: its X input, then the window must show the headless shot
    local s=$1
    convert "$work/ref_$s.png" -sample "$((320 * scale))x$((200 * scale))" "$work/ref_${s}_x$scale.png"
    "step_$s" || fail "step $s: its X input failed"
    wait_for "$timeout_s" shows_reference "$s" ||
        fail "step $s: the window differs from the headless shot in $(cat "$work/diff_$s.txt") pixels"
    # Only once the window shows the step's result were all its keys read with the step's layout.
    if declare -F "after_$s" >/dev/null; then "after_$s" || fail "step $s: cannot restore"; fi
    echo "e2e: $s ok"
}
for s in "${STEPS[@]}"; do run_live_step "$s"; done

# --- one close request with a song present asks once; Cancel goes back to the song ----------
questions() { top_level_windows | grep -v "^$window\$"; }
has_question() { question=$(questions | head -1); [ -n "$question" ]; }
"$close_window" "$window" || fail "cannot send the close request"
wait_for "$timeout_s" has_question || fail "closing the window asked nothing"
import -window "$question" "$work/question.png" 2>/dev/null
echo "e2e: the close asks first"
first_question=$question
xdotool windowfocus --sync "$question" key Escape 2>/dev/null
first_question_gone() { ! questions | grep -qx "$first_question"; }
wait_for "$timeout_s" first_question_gone || fail "Cancel did not close the question"
# A second question would hold the program: the window would not follow the next input.
for s in "${AFTER_CANCEL_STEPS[@]}"; do run_live_step "$s"; done
asked_again=$(questions | wc -l)
[ "$asked_again" = 0 ] || fail "one close request asked $((asked_again + 1)) times"
echo "e2e: one close request, one question; Cancel goes back to the song"

# --- closing again and answering Quit ends with status 0 ------------------------------------
"$close_window" "$window" || fail "cannot send the close request"
wait_for "$timeout_s" has_question || fail "the second close asked nothing"
end_status() {  # waits for the program to end; its exit status in $status
    for _ in $(seq $((timeout_s * 5))); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.2
    done
    kill -0 "$app_pid" 2>/dev/null && return 1
    wait "$app_pid"
    status=$?
    app_pid=""
}
xdotool windowfocus --sync "$question" key Return 2>/dev/null
end_status || fail "answering Quit did not end the program"
[ "$status" = 0 ] || fail "the program ended with status $status"
[ -s "$work/audio.raw" ] || fail "nothing reached the audio device"
echo "e2e: quit ends with status 0"

# --- the frame rate: every retrace of virtual time reached the window -----------------------
figure() { awk -v name="$1" '$1 == name {print $2}' "$work/figures.txt"; }
[ -s "$work/figures.txt" ] || fail "no figures written"
[ "$(figure frontend_retraces)" = "$(figure retraces)" ] ||
    fail "the window saw $(figure frontend_retraces) of $(figure retraces) retraces"
rate=$(awk -v r="$(figure frontend_retraces)" -v t="$(figure last_retrace_tick)" \
    'BEGIN { printf "%.3f", r * 1193182 / t }')
[ "$rate" = 70.086 ] || fail "$rate frames per second of virtual time, not 70.086"
echo "e2e: $rate frames per second of virtual time, all $(figure retraces) shown; underruns" \
    "$(figure underruns), longest gap $(figure longest_retrace_gap_us) us (not asserted)"

# --- with no song, closing the window ends the program at once, as QUIT does ----------------
# This time with the default window: 4:3 at 960 x 720.
start_voxar
wait_for "$timeout_s" has_window || fail "no window opened the second time"
default_size() {  # the window found now (a first one may be replaced while SDL sets up) is 960 x 720
    has_window || return 1
    size=$(xwininfo -id "$window" 2>/dev/null |
        awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
    [ "$size" = 960x720 ]
}
wait_for "$timeout_s" default_size || fail "the default window is $size, not 960x720"
"$close_window" "$window" || fail "cannot send the close request"
end_status || fail "closing the window with no song did not end the program"
[ "$status" = 0 ] || fail "closing with no song ended with status $status"
echo "e2e: with no song the close ends at once with status 0"
echo "e2e: 1 passed, 0 failed"
