#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs clang-tidy with the root .clang-tidy over the project's own sources
# (not the files Qt generates), on a configured build folder.
# Usage: scripts/tidy.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/compile_commands.json" ] || {
  echo "No $build/compile_commands.json: configure the build first (cmake -S . -B $build)."
  exit 2
}
git ls-files '*.cpp' | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null
