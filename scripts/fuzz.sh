#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a bounded time from its seed
# corpus. Not run by test.sh.
#
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
#
# Without targets it runs every one fuzz/CMakeLists.txt declares. The build
# goes to build-fuzz/ (FUZZ_BUILD_DIR to change it); inputs found to be
# interesting collect in <build>/corpus/<target>/, and findings (crashes,
# leaks, timeouts) in <build>/findings/<target>/. Fails when a target found
# something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${FUZZ_BUILD_JOBS:-2}

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_targets

if (($# > 0)); then
  targets=("$@")
else
  mapfile -t targets < "$build/targets.txt"
fi

failed=()
for target in "${targets[@]}"; do
  [[ -n "$target" ]] || continue
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
           -artifact_prefix="$findings/" -print_final_stats=1)
  [[ -f "fuzz/$target.dict" ]] && options+=(-dict="fuzz/$target.dict")
  echo "== $target: $seconds s"
  # New inputs go to the first folder; the seeds in fuzz/corpus stay as they are.
  if ! "$build/${target}_fuzz" "${options[@]}" "$corpus" "fuzz/corpus/$target"; then
    failed+=("$target")
  fi
done

if ((${#failed[@]} > 0)); then
  echo "Findings in: ${failed[*]} (see $build/findings/)"
  exit 1
fi
echo "No findings."
