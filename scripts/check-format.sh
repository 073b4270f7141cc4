#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Fails when a C++ file of the project differs from the root .clang-format;
# names the files. Run clang-format -i on them to mend.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${files[@]}" 2>/dev/null; then
  echo "These files differ from .clang-format (mend with clang-format -i):"
  for file in "${files[@]}"; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || echo "  $file"
  done
  exit 1
fi

# Every source file names its licence in its first lines.
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*CMakeLists.txt' '*.cmake' '*.sh' .ci/run)
unlicensed=()
for file in "${sources[@]}"; do
  head -n 2 "$file" | grep -q 'SPDX-License-Identifier: Apache-2.0' || unlicensed+=("$file")
done
if ((${#unlicensed[@]})); then
  echo "These files lack the line 'SPDX-License-Identifier: Apache-2.0' at their top:"
  printf '  %s\n' "${unlicensed[@]}"
  exit 1
fi
