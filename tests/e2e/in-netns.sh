#!/bin/sh
# Runs a command in a network namespace of its own, where 127.0.0.1:47938 is free, when this user
# may make one; otherwise runs it as it is (CTest then makes such tests take turns).
# Inside, outgoing connections take their ports above 47938: a client whose own port happened to be
# 47938 would connect to itself, or hold the port the program is about to take.
if unshare -n true 2>/dev/null; then
  exec unshare -n sh -c 'ip link set lo up &&
    echo "48000 60999" > /proc/sys/net/ipv4/ip_local_port_range &&
    export PLIM_OWN_NETNS=1 &&
    exec "$@"' sh "$@"
fi
exec "$@"
