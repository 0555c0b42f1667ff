#!/usr/bin/env bash
# Installs the packages, builds Norvak and starts it. Without a display it runs under a virtual
# X server, takes a screenshot of the window (norvak-screenshot.png) and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVAK_GUI=ON
cmake --build build --target norvak
# Without arguments the example panel opens in run mode.
if [ $# -eq 0 ]; then
    set -- resources/examples/first-panel.nork -runmode
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec ./build/src/norvak "$@"
fi
echo "No display found: starting Norvak under a virtual X server for 5 seconds."
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    ./build/src/norvak "$@" &
    pid=$!
    sleep 5
    import -window root norvak-screenshot.png
    kill $pid
' _ "$@"
echo "Screenshot of the running window: $(pwd)/norvak-screenshot.png"
