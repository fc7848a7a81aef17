#!/usr/bin/env bash
# bench/idle_cpu.sh — the real binary under Xvfb, left alone on a screen: the share of one core it keeps busy.
#
# usage: bench/idle_cpu.sh [BINARY [SECONDS [WIDTH HEIGHT]]]   (from the repository root)
#   BINARY defaults to build-bench/kanvel-boxing, SECONDS to 8, the window to 800 x 640.
#   SDL_RENDER_DRIVER=software in the environment times the software renderer as
#   on a machine without GL: the window's pixels are then shown by X itself.
# The game starts in a network namespace of its own; once its menu shows it is
# left alone for a second, then its CPU time (all its threads, from
# /proc/PID/stat) is read over SECONDS on the main menu, on the options screen,
# in a two-player bout nobody touches and in that bout paused. In the bout the
# clock ticks and the boxers flex now and then; nothing else moves. The game
# is then closed.
set -u

BIN=$(readlink -f "${1:-build-bench/kanvel-boxing}")
SECONDS_IDLE=${2:-8}
WIDTH=${3:-800}
HEIGHT=${4:-640}
ROOT=$(pwd)
MENU_GREEN="srgb(20,170,40)"

if [ ! -x "$BIN" ] || [ ! -d "$ROOT/assets" ]; then
  echo "usage: $0 [BINARY [SECONDS [WIDTH HEIGHT]]], run from the repository root" >&2
  exit 2
fi
for tool in Xvfb xdotool import pgrep bc; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

TMP=$(mktemp -d /tmp/kvIdle.XXXXXX)
XVFB_PID=""
RUN_PID=""

source "$(dirname "$0")/xvfb_lib.sh"

cleanup() {
  [ -n "${GAME_PID:-}" ] && stop_pid "$GAME_PID"
  stop_pid "$RUN_PID"
  stop_pid "$XVFB_PID"
  rm -rf "$TMP"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The game among the descendants of the namespace's runner (several runs may share the binary).
find_game() {
  local pids=$RUN_PID level pid
  for level in 1 2 3 4 5; do
    for pid in $pids; do
      [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$BIN" ] && { echo "$pid"; return 0; }
    done
    pids=$(for pid in $pids; do pgrep -P "$pid"; done)
  done
  return 1
}

# CPU time of the process so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# The share of one core the game used over SECONDS_IDLE seconds.
measure() {
  local name=$1 before after ticks
  sleep 1
  before=$(cpu_ticks "$GAME_PID") || return 1
  sleep "$SECONDS_IDLE"
  after=$(cpu_ticks "$GAME_PID") || return 1
  ticks=$(getconf CLK_TCK)
  printf '  %-22s %6.1f %% of one core\n' "$name" \
    "$(echo "($after - $before) * 100 / $ticks / $SECONDS_IDLE" | bc -l)"
}

press() {
  xdotool windowfocus --sync "$WID" 2>/dev/null
  xdotool key --delay 150 "$@"
}

start_xvfb
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
[ "${SDL_RENDER_DRIVER:-}" = software ] && export SDL_FRAMEBUFFER_ACCELERATION=0
"$ROOT/tests/support/netns_run.sh" "$BIN" "$WIDTH" "$HEIGHT" >"$TMP/out" 2>&1 &
RUN_PID=$!
WID=$(timeout 20 xdotool search --sync --onlyvisible --name '^Kanvel Boxing$' 2>/dev/null | head -n 1)
GAME_PID=$(find_game || true)
if [ -z "$WID" ] || [ -z "$GAME_PID" ]; then
  echo "the game did not open its window; it said:" >&2
  cat "$TMP/out" >&2
  exit 1
fi
for i in $(seq 1 100); do
  import -window "$WID" -crop 1x1+5+5 txt:- 2>/dev/null | grep -qF "$MENU_GREEN" && break
  sleep 0.1
done
echo "idle_cpu: $BIN ${WIDTH}x${HEIGHT}, renderer ${SDL_RENDER_DRIVER:-default}, ${SECONDS_IDLE} s a screen"
measure "main menu"
press Down Down Down Return
measure "options"
press Escape Down Return
measure "bout"
press Escape
measure "paused bout"
press Escape Escape
stop_pid "$GAME_PID"
