#!/bin/sh
# Builds the register and starts it: it opens its window in a Chromium-family browser.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release -DPLIM_TESTS=OFF >/dev/null
cmake --build --preset release --target plim -j"$(nproc)"
exec build/release/plim
