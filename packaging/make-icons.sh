#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Makes the square hicolor icons in packaging/icons/ from the logo
# (resources/logo.bmp, 156x80): its white surround made transparent, trimmed,
# centred on a square, then scaled. Run again after the logo changes; the icons are
# kept in git so that a build needs no ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
square=$(mktemp --suffix=.png)
trap 'rm -f "$square"' EXIT
convert resources/logo.bmp -alpha set -fuzz 3% -fill none -draw "color 0,0 floodfill" -trim +repage "$square"
side=$(identify -format '%[fx:max(w,h)]' "$square")
for size in 16 24 32 48 64 128 256; do
  convert "$square" -background none -gravity center -extent "${side}x${side}" \
    -filter Lanczos -resize "${size}x${size}" -strip "PNG32:packaging/icons/e1logger-${size}.png"
done
