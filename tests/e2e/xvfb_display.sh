# Sourced by the end-to-end scripts and the desktop benches: a scratch folder with its clean-up,
# and an X server of their own on a free display number.
#   e2e_scratch NAME   makes $work and stops $app_pid (the program under test, when set) and the
#                      X server at exit; $work is removed then, or kept (and named) when $keep is 1
#   fail MESSAGE       reports a failure with the program's stderr ($app_err, when set), keeps
#                      $work and exits 1
#   wait_for S CMD...  retries CMD until it succeeds, for at most S seconds while $app_pid runs
#   start_xvfb         starts the X server and exports DISPLAY; exits 77 (ctest's skip) when
#                      Xvfb cannot start here
e2e_scratch() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    xvfb_pid="" app_pid="" app_err="" keep=0
    trap e2e_cleanup EXIT
}
e2e_cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    if [ "$keep" = 1 ]; then echo "e2e: files kept in $work"; else rm -rf "$work"; fi
}
fail() {
    echo "e2e FAILED: $*"
    [ -n "$app_err" ] && [ -f "$app_err" ] && sed "s/^/$(basename "$app_err" .err) stderr: /" "$app_err"
    keep=1
    exit 1
}

wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        kill -0 "$app_pid" 2>/dev/null || return 1
        sleep 0.2
    done
}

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

# Closes voxar's $window with the close tool given and answers the question a song in memory
# asks with Quit (Enter), then waits for voxar to end.
close_and_quit() {
    "$1" "$window"
    sleep 1
    local question
    question=$(xwininfo -root -children 2>/dev/null | awk '/"voxar"/ {print $1}' | grep -v "^$window\$" | head -1)
    [ -n "$question" ] && xdotool windowfocus --sync "$question" key Return 2>/dev/null
    wait "$app_pid" || true
    app_pid=""
}
