#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# run_test.sh SOURCE: ./run.sh, on a copy of the source tree's scripts,
# builds every program and starts the window it built. A full build takes
# too long for a test: cmake and the package query stand in, and each writes
# down how it was called.
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/scripts" "$work/stand-ins" "$work/build" "$work/build/bin"
cp "$source/run.sh" "$work/"
cp "$source/scripts/dependencies.sh" "$source/scripts/demo.sh" "$work/scripts/"
calls="$work/calls"
# Every package is installed; cmake only says how it was called; the window
# only says it started.
cat >"$work/stand-ins/dpkg-query" <<'END'
#!/bin/sh
printf 'install ok installed'
END
cat >"$work/stand-ins/cmake" <<END
#!/bin/sh
echo "cmake \$*" >>"$calls"
END
cat >"$work/build/bin/e1logger" <<END
#!/bin/sh
echo "e1logger started" >>"$calls"
END
chmod +x "$work/stand-ins/dpkg-query" "$work/stand-ins/cmake" "$work/build/bin/e1logger"

PATH="$work/stand-ins:$PATH" DISPLAY=:0 "$work/run.sh"

builds=$(grep -c '^cmake --build build' "$calls" || true)
if [ "$builds" -ne 1 ] || grep -q -- '--target' "$calls" || [ "$(tail -n 1 "$calls")" != "e1logger started" ]; then
  echo "run.sh should build every target once, then start the window; it ran:"
  cat "$calls"
  exit 1
fi
echo "run.sh builds every program, then starts the window."
