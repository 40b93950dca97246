#!/bin/sh
# Builds everything with AddressSanitizer and UBSan and runs every test: the C++ units, the page
# scripts under Node, and the black-box tests of the real executable (each in a network namespace
# of its own when run as root, so they run in parallel; otherwise one at a time). Arguments go to
# ctest.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
cmake --preset debug >/dev/null
cmake --build --preset debug -j"$(nproc)"
# The long runs (label "long") only when asked for, as in scripts/test.sh -L long.
[ $# -eq 0 ] && set -- -LE long
ctest --preset debug -j"$(nproc)" "$@"
