# bench/xvfb_lib.sh — sourced by the benchmark scripts that drive the real binary: a private X server and stopping a process.
#
# start_xvfb needs WIDTH, HEIGHT and TMP set, and sets XVFB_PID and DISPLAY.

# Asks a process to end, and kills it after 3 s.
stop_pid() {
  local pid=$1 i
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for i in $(seq 1 30); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
}

# A private X server, a little larger than the window, on the first free display from :1xx.
start_xvfb() {
  local base=$(( 100 + $$ % 100 )) i n t
  for i in $(seq 0 99); do
    n=$(( 100 + (base - 100 + i) % 100 ))
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 "$((WIDTH + 100))x$((HEIGHT + 100))x24" -nolisten tcp >"$TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for t in $(seq 1 100); do
      xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    stop_pid "$XVFB_PID"
    XVFB_PID=""
  done
  echo "no X display could be started" >&2
  exit 1
}
