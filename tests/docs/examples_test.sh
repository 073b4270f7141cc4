#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# examples_test.sh SOURCE: the pages show the examples of docs/examples as
# they are. A fenced block whose opening names a file of docs/examples after
# its language (```json docs/examples/calls.json) must be that file, byte for
# byte, once the block's indentation is taken off; and every file there is
# shown or named by some page (as docs/examples/NAME or, installed,
# examples/NAME).
set -euo pipefail
cd "$1"
pages=(README.md docs/*.md)
shown=$(mktemp -d)
trap 'rm -rf "$shown"' EXIT
failed=0

# Each block that names a file, into $shown/<n> with its name in $shown/<n>.name.
awk -v out="$shown" '
  match($0, /^ *```[a-z]+ docs\/examples\/[^ ]+$/) {
    indent = index($0, "`") - 1
    name = $0; sub(/^ *```[a-z]+ /, "", name)
    n++; file = out "/" n; print name > (file ".name"); close(file ".name")
    printf "" > file
    inside = 1; next
  }
  inside && $0 ~ /^ *```$/ { inside = 0; close(file); next }
  inside { print substr($0, indent + 1) >> file }
' "${pages[@]}"

for name_file in "$shown"/*.name; do
  [ -e "$name_file" ] || break
  name=$(cat "$name_file")
  block=${name_file%.name}
  if [ ! -f "$name" ]; then
    echo "A page shows $name, which docs/examples does not have."
    failed=1
  elif ! diff -u "$name" "$block" >/dev/null; then
    echo "A page shows $name otherwise than the file is:"
    diff -u "$name" "$block" | sed 's/^/  /' || true
    failed=1
  fi
done

for example in docs/examples/*; do
  if ! grep -q "examples/$(basename "$example")" "${pages[@]}"; then
    echo "No page shows or names $example."
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "Every example in docs/examples is shown as it is, and named."
exit "$failed"
