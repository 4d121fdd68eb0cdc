#!/usr/bin/env bash
# A long session in the real window, printed: bench/longrun/long_session.sh BUILD_DIR [MINUTES]
# voxar on Xvfb with SDL's file audio driver (samples taken at the real rate, written to
# /dev/null) in a copy of demo/: LOAD VXR of the demo song, then for MINUTES (default 30) rounds
# of editing (the song name typed, the panel's arrows), SAVE VXR under one of four names and
# PLAY for 30 s. After every save the file must be a whole song file with the typed name, and the
# STATUS line empty (no message a user should not see); at the end the RSS at the start and the
# end, the CPU used, and the underruns and retraces of --figures. Exits 1 on a failed check.
set -euo pipefail
build=$(cd "$1" && pwd)
minutes=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/e2e/xvfb_display.sh"
e2e_scratch voxar-session
start_xvfb
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0

cp -r "$here/../../demo" "$work/songs"
(cd "$work/songs" && exec "$build/apps/voxar/voxar" --square-pixels --scale 3 \
    --figures "$work/figures.txt") >"$work/voxar.out" 2>&1 &
app_pid=$!
wait_for_voxar_window

failures=0
check() {  # what, condition
    if ! eval "$2"; then
        echo "FAILED: $1"
        failures=$((failures + 1))
    fi
}
click() {  # screen pixel x y
    xdotool mousemove --window "$window" $(($1 * 3 + 1)) $(($2 * 3 + 1)) mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.5
}
in_selector() {  # name typed into the file selector's name box, then OK
    click 128 136
    xdotool type --delay 60 "$1"
    xdotool key Return
    sleep 0.5
    click 130 146
}
# The STATUS line's text area (59, 111, 260 x 5) in the 3 x 3 window: one colour when empty.
status_colours() {
    import -window "$window" png:- 2>/dev/null |
        /usr/bin/convert png:- -crop 780x15+177+333 -format %k info:
}
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$app_pid/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }

click 220 15  # LOAD VXR
in_selector ZUZOVIZ
sleep 1
rss_start=$(rss_kb)
cpu_start=$(cpu_ticks)
start=$(date +%s)
round=0
names=(TAKEA TAKEB TAKEC TAKED)
while (($(date +%s) - start < minutes * 60)); do
    round=$((round + 1))
    name=${names[$((round % 4))]}
    click 20 103  # the NAME field: the song's name, emptied from its end, then typed
    xdotool key --delay 40 --repeat 20 BackSpace
    xdotool type --delay 60 "ROUND $round"
    xdotool key Return
    sleep 0.5
    # POSITION up and down, RESTART up and down: the panel's arrows (values back as they were).
    click 91 5; click 99 5; click 91 49; click 99 49
    click 260 15  # SAVE VXR
    in_selector "$name"
    sleep 1
    file="$work/songs/$name.VXR"
    check "round $round: $name.VXR saved" "[ -f '$file' ]"
    if [ -f "$file" ]; then
        length=$((16#$(head -c 41 "$file" | tail -c 8)))
        check "round $round: a whole song file" "[ $(stat -c %s "$file") -eq $((length + 50)) ]"
        check "round $round: the typed name" \
            "[ \"\$(tail -c +51 '$file' | head -c 20 | tr -d '\\0')\" = 'ROUND $round' ]"
    fi
    check "round $round: the STATUS line empty" "[ \"\$(status_colours)\" = 1 ]"
    click 140 4  # PLAY
    sleep 30
    xdotool key Escape
    sleep 1
done
rss_end=$(rss_kb)
cpu_end=$(cpu_ticks)
wall=$(($(date +%s) - start))
xdotool key Escape
close_and_quit "$build/tests/e2e/close_window"
echo "rounds $round in $wall s"
echo "rss_kb_start $rss_start rss_kb_end $rss_end"
awk -v t="$((cpu_end - cpu_start))" -v w="$wall" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "cpu %.1f %% of one core\n", 100 * t / hz / w }'
cat "$work/figures.txt"
echo "voxar's output:"
cat "$work/voxar.out"
echo "failed checks: $failures"
((failures == 0))
