#!/bin/sh
# Builds everything with AddressSanitizer and UBSan and runs every test: the C++ units, the page
# scripts under Node, and the black-box tests of the real executable (each in a network namespace
# of its own when run as root, so they run in parallel; otherwise one at a time). Meanwhile builds
# Plim.exe for Windows, and then runs its tests under wine. Arguments go to both ctest runs.
#   scripts/test.sh [--linux] [ctest arguments]
# --linux: the Linux build and its tests alone, without Plim.exe and wine (the quick loop).
set -eu
cd "$(dirname "$0")/.."
windows=yes
[ "${1:-}" = "--linux" ] && windows=no && shift
scripts/setup.sh --tests
cmake --preset debug >/dev/null
cmake --build --preset debug -j"$(nproc)"
# The optimised program, for the tests that run once more against it (e2e-release.*).
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target plim
# The long runs (label "long") and the ThreadSanitizer runs (label "tsan", which make their own
# build first) only when asked for, as in scripts/test.sh -L long.
[ $# -eq 0 ] && set -- -LE 'long|tsan'
[ $windows = yes ] || exec ctest --preset debug -j"$(nproc)" "$@"
cmake --preset windows >/dev/null
# The Windows build goes alongside the Linux tests, most of which wait on a browser or the clock;
# at a lower priority, and its report follows theirs. So do its tests under wine where each test
# file gets a network namespace of its own (as root); otherwise they wait for the port.
beside=false
unshare -n true 2>/dev/null && beside=true
log=build/windows/build.log
(nice cmake --build --preset windows -j"$(nproc)" && { ! $beside || ctest --preset windows -j"$(nproc)" "$@"; }) \
  >"$log" 2>&1 &
windows_build=$!
status=0
ctest --preset debug -j"$(nproc)" "$@" || status=$?
built=0
wait "$windows_build" || built=$?
cat "$log"
[ $built -eq 0 ] || exit $built
$beside || ctest --preset windows -j"$(nproc)" "$@" || status=$?
exit $status
