#!/usr/bin/env bash
# Installs the packages, builds Norvak and starts it. Without arguments it starts the device
# simulator and opens the demo panel connected to it, so the panel is live at once. Without a
# display it runs under a virtual X server, takes a screenshot of the window
# (norvak-screenshot.png) and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVAK_GUI=ON
cmake --build build --target norvak norvak-devsim

sim_pid=""
if [ $# -eq 0 ]; then
    echo "Starting the device simulator for the demo panel (UDP 127.0.0.1:4211 -> 4210)."
    ./build/tools/norvak-devsim/norvak-devsim --project resources/demo/demo.nork &
    sim_pid=$!
    trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
    set -- resources/demo/demo.nork -connect
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    ./build/src/norvak "$@"
    exit $?
fi
echo "No display found: starting Norvak under a virtual X server for 6 seconds."
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    ./build/src/norvak "$@" &
    pid=$!
    sleep 6
    import -window root norvak-screenshot.png
    kill $pid
' _ "$@"
echo "Screenshot of the running window: $(pwd)/norvak-screenshot.png"
