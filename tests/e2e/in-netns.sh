#!/bin/sh
# Runs a command in a network namespace of its own, where 127.0.0.1:47938 is free, when this user
# may make one; otherwise runs it as it is (CTest then makes such tests take turns).
if unshare -n true 2>/dev/null; then
  exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
exec "$@"
