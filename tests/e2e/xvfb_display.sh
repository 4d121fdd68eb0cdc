# Sourced by the end-to-end scripts: starts an X server of their own on a free display number and
# exports DISPLAY. Needs $work (a scratch folder); sets $xvfb_pid, which the caller's clean-up
# kills. Exits 77 (ctest's skip) when Xvfb cannot start here.
start_xvfb() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$work/display" ]; then
        echo "e2e: Xvfb cannot start here, skipped"
        cat "$work/xvfb.log"
        exit 77
    fi
    export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
    unset WAYLAND_DISPLAY
}

# Waits up to 20 s for voxar's window and sets $window to its id; exits 1 without one. Then
# waits out the start-up (its first frames), so that input reaches the main screen.
wait_for_voxar_window() {
    window=""
    for _ in $(seq 100); do
        window=$(xwininfo -root -children 2>/dev/null | awk '/"voxar"/ {print $1}' | head -1)
        [ -n "$window" ] && break
        sleep 0.2
    done
    [ -n "$window" ] || { echo "no window"; exit 1; }
    sleep 4
}
