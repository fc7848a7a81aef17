#!/usr/bin/env bash
# Resident memory stays flat through a minute of a busy two-player bout with restarts: under 1 MiB of growth from 20 s to 60 s.
if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 <path-to-kanvel-boxing>" >&2
  exit 2
fi
exec env KANVEL_BIN="$(readlink -f "$1")" RSS_SECONDS=60 RSS_BASELINE_SECONDS=20 RSS_LIMIT_KIB=1024 \
  bash "$(dirname "$0")/../../tools/rss_soak.sh"
