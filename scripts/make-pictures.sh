#!/bin/sh
# Draws the PNG pictures that the executable carries from their SVG sources in web/.
# Needs rsvg-convert (Debian: librsvg2-bin). The PNGs are committed; run this after editing an SVG.
set -eu
cd "$(dirname "$0")/../web"
rsvg-convert -w 256 -h 256 logo.svg -o logo.png
rsvg-convert -w 192 -h 192 emblem.svg -o emblem.png
