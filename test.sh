#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Checks the code's formatting, builds everything with warnings as errors and
# runs the whole test suite, then again under AddressSanitizer and
# UndefinedBehaviorSanitizer; last builds the Debian package and checks it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/dependencies.sh
install_dependencies build test
install_test_modules

scripts/check-format.sh

export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DE1LOGGER_WERROR=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build -j2 --output-on-failure

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DE1LOGGER_WERROR=ON \
  -DE1LOGGER_SANITIZE=ON -DE1LOGGER_BENCHMARKS=OFF
cmake --build build-sanitize -j"$(nproc)"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1" \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-sanitize -j2 --output-on-failure

scripts/check-package.sh
