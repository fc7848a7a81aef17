#!/usr/bin/env bash
# Runs a command inside a fresh network namespace with loopback up and a
# multicast route through a private veth pair, so no test traffic can reach
# the machine's real interfaces; and with HOME and XDG_CONFIG_HOME in a fresh
# temporary folder, so no test reads or writes the user's settings or those
# another test left.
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
  settings_home=$(mktemp -d /tmp/kvHome.XXXXXX)
  export HOME="$settings_home/home" XDG_CONFIG_HOME="$settings_home/config"
  mkdir "$HOME"
  status=0
  "$@" || status=$?
  rm -rf "$settings_home"
  exit "$status"
' netns_run "$@"
