#!/bin/sh
# Builds everything with AddressSanitizer and UBSan and runs every test: the C++ units, the page
# scripts under Node, and the black-box tests of the real executable (each in a network namespace
# of its own when run as root, so they run in parallel; otherwise one at a time). Then builds
# Plim.exe for Windows and runs its tests under wine. Arguments go to both ctest runs.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
cmake --preset debug >/dev/null
cmake --build --preset debug -j"$(nproc)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"
# The long runs (label "long") only when asked for, as in scripts/test.sh -L long.
[ $# -eq 0 ] && set -- -LE long
status=0
ctest --preset debug -j"$(nproc)" "$@" || status=$?
ctest --preset windows -j"$(nproc)" "$@" || status=$?
exit $status
