#!/usr/bin/env bash
# bench/startup.sh — the real binary under Xvfb: time from start to its window and to the first drawn main menu, and its peak memory.
#
# usage: bench/startup.sh [BINARY [RUNS [WIDTH HEIGHT]]]   (from the repository root)
#   BINARY defaults to build-bench/kanvel-boxing, RUNS to 5, the window to 800 x 640.
# Each run starts the game in a network namespace of its own, waits for its
# window (xdotool search --sync) and then for the menu's green to show in it
# (one-pixel screenshots, polled as fast as they come, so the menu time is
# late by at most one poll), then chooses "Exit" and reads the peak resident
# memory from /usr/bin/time -v. The medians of the runs are printed last.
set -u

BIN=$(readlink -f "${1:-build-bench/kanvel-boxing}")
RUNS=${2:-5}
WIDTH=${3:-800}
HEIGHT=${4:-640}
ROOT=$(pwd)
MENU_GREEN="srgb(20,170,40)"

if [ ! -x "$BIN" ] || [ ! -d "$ROOT/assets" ]; then
  echo "usage: $0 [BINARY [RUNS [WIDTH HEIGHT]]], run from the repository root" >&2
  exit 2
fi
for tool in Xvfb xdotool import /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

TMP=$(mktemp -d /tmp/kvStartup.XXXXXX)
XVFB_PID=""
GAME_PID=""

source "$(dirname "$0")/xvfb_lib.sh"

cleanup() {
  stop_pid "$GAME_PID"
  stop_pid "$XVFB_PID"
  rm -rf "$TMP"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

now_ns() { date +%s%N; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

start_xvfb
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
echo "startup: $BIN ${WIDTH}x${HEIGHT}, $RUNS runs on $DISPLAY"
printf '  %-4s %12s %12s %14s\n' run window menu "peak memory"
: >"$TMP/window.ms"
: >"$TMP/menu.ms"
: >"$TMP/rss.kb"
for run in $(seq 1 "$RUNS"); do
  # The clock starts inside the namespace, right before the game is started.
  "$ROOT/tests/support/netns_run.sh" bash -c 'date +%s%N >"$1"; shift; exec /usr/bin/time -v -o "$@"' _ \
    "$TMP/start.$run" "$TMP/time.$run" "$BIN" "$WIDTH" "$HEIGHT" >"$TMP/out.$run" 2>&1 &
  GAME_PID=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Kanvel Boxing$' 2>/dev/null | head -n 1)
  window_at=$(now_ns)
  menu_at=""
  if [ -n "$wid" ]; then
    give_up=$(( $(now_ns) + 20000000000 ))
    while [ "$(now_ns)" -lt "$give_up" ]; do
      if import -window "$wid" -crop 1x1+5+5 txt:- 2>/dev/null | grep -qF "$MENU_GREEN"; then
        menu_at=$(now_ns)
        break
      fi
    done
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key Up
    xdotool key Return
  fi
  for i in $(seq 1 100); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  stop_pid "$GAME_PID"
  wait "$GAME_PID" 2>/dev/null
  GAME_PID=""
  start=$(cat "$TMP/start.$run" 2>/dev/null)
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$TMP/time.$run" 2>/dev/null)
  if [ -z "$wid" ] || [ -z "$menu_at" ] || [ -z "$start" ] || [ -z "$rss" ]; then
    echo "  run $run failed; the game said:"
    cat "$TMP/out.$run"
    continue
  fi
  window_ms=$(( (window_at - start) / 1000000 ))
  menu_ms=$(( (menu_at - start) / 1000000 ))
  echo "$window_ms" >>"$TMP/window.ms"
  echo "$menu_ms" >>"$TMP/menu.ms"
  echo "$rss" >>"$TMP/rss.kb"
  printf '  %-4s %9s ms %9s ms %11s KB\n' "$run" "$window_ms" "$menu_ms" "$rss"
done
[ -s "$TMP/menu.ms" ] || exit 1
printf '  %-4s %9s ms %9s ms %11s KB\n' median "$(median <"$TMP/window.ms")" "$(median <"$TMP/menu.ms")" \
  "$(median <"$TMP/rss.kb")"
