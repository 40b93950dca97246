#!/bin/sh
# Draws the pictures that the executable carries from their SVG sources in web/: the two PNGs the
# pages show and the Windows icon (six sizes, each a 32-bit PNG inside the .ico).
# Needs rsvg-convert (Debian: librsvg2-bin) and icotool (icoutils). The results are committed; run
# this after editing an SVG.
set -eu
cd "$(dirname "$0")/.."
rsvg-convert -w 256 -h 256 web/logo.svg -o web/logo.png
rsvg-convert -w 192 -h 192 web/emblem.svg -o web/emblem.png

sizes="256 64 48 32 24 16"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
set --
for size in $sizes; do
  rsvg-convert -w "$size" -h "$size" web/logo.svg -o "$work/logo-$size.png"
  set -- "$@" --raw="$work/logo-$size.png"
done
icotool --create --output=app/plim.ico "$@"
