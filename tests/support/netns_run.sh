#!/usr/bin/env bash
# Runs a command inside a fresh network namespace with loopback up and a
# multicast route through a private veth pair, so no test traffic can reach
# the machine's real interfaces.
set -euo pipefail
if [ "${KANVEL_IN_NETNS:-}" = 1 ]; then
  exec "$@"
fi
if [ "$(id -u)" = 0 ]; then
  flags=(-n)
else
  flags=(-rn)
fi
export KANVEL_IN_NETNS=1
exec unshare "${flags[@]}" bash -c '
  set -e
  ip link set lo up
  ip link add kvtest0 type veth peer name kvtest1
  ip addr add 10.231.0.1/24 dev kvtest0
  ip link set kvtest0 up
  ip link set kvtest1 up
  ip route add 224.0.0.0/4 dev kvtest0
  exec "$@"
' netns_run "$@"
