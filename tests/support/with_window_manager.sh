#!/usr/bin/env bash
# Runs a test on a virtual X display under a real window manager (openbox),
# where windows get frames, the focus moves as on a desktop and a window is
# placed by the window manager; the offscreen platform shows none of that.
#   with_window_manager.sh COMMAND [ARGS...]
set -euo pipefail
display=""
for n in $(seq 80 160); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=$n
        break
    fi
done
if [ -z "$display" ]; then
    echo "no free X display number" >&2
    exit 1
fi
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
openbox_pid=""
cleanup() {
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.05
done
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!
sleep 1 # the window manager takes over the screen
"$@"
