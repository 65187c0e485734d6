# Sourced by scripts that need real windows. start_xsession WIDTHxHEIGHT starts a virtual X server
# with the openbox window manager, so that windows are placed and maximised as on a desktop, and
# exports DISPLAY. The caller kills the processes listed in xsession_pids when it is done.
xsession_pids=()
start_xsession() {
    local fifo_dir
    fifo_dir=$(mktemp -d)
    exec 3>"$fifo_dir/display"
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
    xsession_pids+=($!)
    for _ in $(seq 50); do [ -s "$fifo_dir/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(head -1 "$fifo_dir/display")
    exec 3>&-
    rm -rf "$fifo_dir"
    openbox --sm-disable >/dev/null 2>&1 &
    xsession_pids+=($!)
    sleep 1
}
stop_xsession() {
    local pid
    for pid in "${xsession_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    xsession_pids=()
}
