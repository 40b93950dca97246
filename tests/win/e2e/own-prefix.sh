#!/bin/sh
# Runs a command with a wine prefix of its own: a copy (hard links) of the run's prefix. wine's
# server makes the sockets of every program in a prefix, in the network namespace it was started
# in, so a test file that has a namespace of its own needs a server, and so a prefix, of its own.
# The server and what runs under it (Explorer windows the tests opened) end with the command.
set -eu
base=$WINEPREFIX
own=$(mktemp -d "${TMPDIR:-/tmp}/plim-wine-XXXXXX")
cp -al "$base/." "$own/"
export WINEPREFIX="$own"
cleanUp() {
  wineserver -k 2>/dev/null || true
  rm -rf "$own"
}
child=""
trap '[ -n "$child" ] && kill "$child" 2>/dev/null; cleanUp; exit 143' TERM INT HUP
"$@" &
child=$!
status=0
wait "$child" || status=$?
cleanUp
exit $status
