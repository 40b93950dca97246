#!/bin/sh
# Builds everything with AddressSanitizer and UBSan and runs every test: the C++ units, the page
# scripts under Node, and the black-box tests of the real executable (each in a network namespace
# of its own when run as root, so they run in parallel; otherwise one at a time). Builds Plim.exe
# for Windows and runs its tests under wine, alongside as root, else afterwards. Arguments go to
# both ctest runs.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
cmake --preset debug >/dev/null
cmake --build --preset debug -j"$(nproc)"
cmake --preset windows >/dev/null
# The long runs (label "long") only when asked for, as in scripts/test.sh -L long.
[ $# -eq 0 ] && set -- -LE long
status=0
if unshare -n true 2>/dev/null; then
  # Every black-box test has the port to itself in a network namespace of its own, so the Windows
  # build and its tests go alongside the Linux tests, most of which wait on a browser or the
  # clock; the build at a lower priority. Their report follows the Linux one.
  log=build/windows/test.log
  (nice cmake --build --preset windows -j"$(nproc)" && ctest --preset windows -j"$(nproc)" "$@") \
    >"$log" 2>&1 &
  windows=$!
  ctest --preset debug -j"$(nproc)" "$@" || status=$?
  wait "$windows" || status=$?
  cat "$log"
else
  cmake --build --preset windows -j"$(nproc)"
  ctest --preset debug -j"$(nproc)" "$@" || status=$?
  ctest --preset windows -j"$(nproc)" "$@" || status=$?
fi
exit $status
