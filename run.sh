#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds every program (the window, e1decode, e1calls, e1archive and the
# board library) and starts the window on the simulated boards. Without a
# display it runs a demonstration on a virtual one.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/dependencies.sh
install_dependencies build demo

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j"$(nproc)"
bin="$PWD/build/bin"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/e1logger"
fi

echo "No display is available: starting the program on a virtual display (Xvfb)."
source scripts/demo.sh
run_demo
