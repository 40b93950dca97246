#!/bin/sh
# Runs a command with a wine prefix of its own: a copy (hard links) of the run's prefix. wine's
# server makes the sockets of every program in a prefix, in the network namespace it was started
# in, so a test file that has a namespace of its own needs a server, and so a prefix, of its own.
set -eu
base=$WINEPREFIX
own=$(mktemp -d "${TMPDIR:-/tmp}/plim-wine-XXXXXX")
cp -al "$base/." "$own/"
export WINEPREFIX="$own"
status=0
"$@" || status=$?
wineserver -k 2>/dev/null || true
rm -rf "$own"
exit $status
