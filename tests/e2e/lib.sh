# Shared helpers of the end-to-end scripts: a private Xvfb, the game started in the background, keys, screenshots, bounded waits.
# Source it with the game binary as $1 and the repository root as the working directory.

set -u

if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 <path-to-kanvel-boxing>" >&2
  exit 2
fi

E2E_BIN=$(readlink -f "$1")
E2E_ROOT=$(pwd)
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_PY=/usr/bin/python3
E2E_TMP=$(mktemp -d /tmp/kvE2E.XXXXXX)
E2E_NAME=$(basename "$0" .sh)
E2E_XVFB_PID=""
E2E_STATUS=""
declare -A E2E_PIDS=()
declare -a E2E_NAMES=()
E2E_WID=""
declare -a E2E_CLEANUP_HOOKS=()
# A prefix for the game's command line, e.g. (ip netns exec A) to run it in another namespace.
declare -a E2E_LAUNCH_PREFIX=()

# The sanitizers print their reports on stderr; leaks are checked elsewhere.
export ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0
export UBSAN_OPTIONS=print_stacktrace=1
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER

e2e_log() {
  echo "[$E2E_NAME $(date +%T)] $*"
}

e2e_dump_logs() {
  local name
  for name in "${E2E_NAMES[@]}"; do
    echo "----- stdout of game '$name' -----"
    cat "$E2E_TMP/$name.out" 2>/dev/null
    echo "----- stderr of game '$name' -----"
    tail -n 60 "$E2E_TMP/$name.err" 2>/dev/null
  done
}

e2e_fail() {
  echo "FAIL [$E2E_NAME]: $*"
  e2e_dump_logs
  exit 1
}

e2e_stop_pid() {
  local pid=$1 i
  e2e_not_running "$pid" && return 0
  # A stopped process only sees the TERM once it runs again.
  kill -CONT "$pid" 2>/dev/null
  kill -TERM "$pid" 2>/dev/null
  for i in $(seq 1 30); do
    e2e_not_running "$pid" && return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
}

e2e_cleanup() {
  local status=$? name hook
  trap - EXIT
  for name in "${!E2E_PIDS[@]}"; do
    e2e_stop_pid "${E2E_PIDS[$name]}"
  done
  for hook in "${E2E_CLEANUP_HOOKS[@]}"; do
    eval "$hook" >/dev/null 2>&1
  done
  if [ -n "$E2E_XVFB_PID" ]; then
    e2e_stop_pid "$E2E_XVFB_PID"
  fi
  # E2E_KEEP=1 keeps the screenshots and logs of a failed run, E2E_KEEP=all of every run.
  if { [ "$status" -ne 0 ] && [ -n "${E2E_KEEP:-}" ]; } || [ "${E2E_KEEP:-}" = all ]; then
    echo "keeping $E2E_TMP"
  else
    rm -rf "$E2E_TMP"
  fi
  exit "$status"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

# e2e_wait_until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds; fails after SECONDS.
e2e_wait_until() {
  local limit=$1 end
  shift
  end=$(( $(date +%s%N) + limit * 1000000000 ))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# Starts a private X server on the first free display from :1xx and waits until it answers.
e2e_start_xvfb() {
  local base=$(( 100 + $$ % 100 )) i n
  for i in $(seq 0 99); do
    n=$(( 100 + (base - 100 + i) % 100 ))
    [ -e "/tmp/.X$n-lock" ] && continue
    [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1700x900x24 -nolisten tcp >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    export DISPLAY=":$n"
    if e2e_xvfb_wait "$n"; then
      e2e_log "Xvfb up on $DISPLAY"
      return 0
    fi
    # Lost the race for this display to another test's server, or it never came up.
    e2e_stop_pid "$E2E_XVFB_PID"
    E2E_XVFB_PID=""
  done
  cat "$E2E_TMP/xvfb.log"
  e2e_fail "no X display could be started"
}

# e2e_xvfb_wait N: true once our server holds the lock of display N and answers there. A server that
# lost the lock exits, and the socket of that display then belongs to another test's server.
e2e_xvfb_wait() {
  local n=$1 owner end
  end=$(( $(date +%s%N) + 10000000000 ))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    e2e_not_running "$E2E_XVFB_PID" && return 1
    owner=$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)
    if [ -n "$owner" ] && [ "$owner" != "$E2E_XVFB_PID" ]; then
      return 1
    fi
    if [ "$owner" = "$E2E_XVFB_PID" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# e2e_settings_file NAME: the settings file of the game NAME. Each name has a
# settings folder of its own in E2E_TMP, kept across restarts under that name.
e2e_settings_file() {
  echo "$E2E_TMP/config-$1/kanvel-boxing/settings.conf"
}

# e2e_start_game NAME DIR [ARGS...]: starts the game from the working directory DIR; its stdout goes to NAME.out, line-buffered.
e2e_start_game() {
  local name=$1 dir=$2
  shift 2
  mkdir -p "$E2E_TMP/home-$name"
  (
    cd "$dir" || exit 1
    export HOME="$E2E_TMP/home-$name" XDG_CONFIG_HOME="$E2E_TMP/config-$name"
    exec "${E2E_LAUNCH_PREFIX[@]}" stdbuf -oL "$E2E_BIN" "$@"
  ) >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" &
  E2E_PIDS[$name]=$!
  E2E_NAMES+=("$name")
  e2e_log "started game '$name' (pid ${E2E_PIDS[$name]}) in $dir with args: $*"
}

e2e_pid() {
  echo "${E2E_PIDS[$1]}"
}

e2e_out() {
  echo "$E2E_TMP/$1.out"
}

# e2e_find_window NAME: leaves the id of the game's window in E2E_WID once it is mapped and drawn.
e2e_find_window() {
  local name=$1 pid
  pid=${E2E_PIDS[$name]}
  E2E_WID=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
  [ -n "$E2E_WID" ] || e2e_fail "no window of game '$name' (pid $pid) appeared within 20 s"
  # A few frames for the first screen to be drawn.
  sleep 0.5
}

e2e_window_name() {
  xdotool getwindowname "$1"
}

# Prints WIDTHxHEIGHT of the window.
e2e_window_size() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "${WIDTH}x${HEIGHT}"
}

e2e_focus() {
  timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  sleep 0.1
}

# e2e_press KEY...: taps each key, holding it long enough for a frame of ~33 ms to see it.
e2e_press() {
  local key
  for key in "$@"; do
    xdotool keydown "$key"
    sleep 0.1
    xdotool keyup "$key"
    sleep 0.15
  done
}

# e2e_hold SECONDS KEY...: holds the keys together for SECONDS.
e2e_hold() {
  local seconds=$1 key
  shift
  for key in "$@"; do xdotool keydown "$key"; done
  sleep "$seconds"
  for key in "$@"; do xdotool keyup "$key"; done
  sleep 0.1
}

e2e_type() {
  xdotool type --delay 120 "$1"
  sleep 0.2
}

# e2e_shot WINDOW FILE: a screenshot of one window.
e2e_shot() {
  timeout 10 import -window "$1" "png:$2" 2>>"$E2E_TMP/import.log" || e2e_fail "screenshot of window $1 failed"
}

e2e_pixel() {
  "$E2E_PY" "$E2E_DIR/pixels.py" at "$1" "$2" "$3"
}

# e2e_count FILE X0 Y0 X1 Y1 R G B [TOLERANCE]: pixels of that colour in the box.
e2e_count() {
  "$E2E_PY" "$E2E_DIR/pixels.py" count "$@"
}

# e2e_rows FILE X0 Y0 X1 Y1 R G B [TOLERANCE]: "first last" row holding that colour, or "none".
e2e_rows() {
  "$E2E_PY" "$E2E_DIR/pixels.py" rows "$@"
}

# e2e_cols FILE X0 Y0 X1 Y1 R G B [TOLERANCE]: "first last" column holding that colour, or "none".
e2e_cols() {
  "$E2E_PY" "$E2E_DIR/pixels.py" cols "$@"
}

# e2e_bbox FILE X0 Y0 X1 Y1 R G B [TOLERANCE]: "left top right bottom" of that colour, or "none".
e2e_bbox() {
  "$E2E_PY" "$E2E_DIR/pixels.py" bbox "$@"
}

# e2e_diff FILE1 FILE2 X0 Y0 X1 Y1: pixels that differ inside the box.
e2e_diff() {
  "$E2E_PY" "$E2E_DIR/pixels.py" diff "$@"
}

# e2e_expect_pixel FILE X Y R,G,B WHAT
e2e_expect_pixel() {
  local got
  got=$(e2e_pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || e2e_fail "$5: pixel ($2,$3) is $got, expected $4"
}

# e2e_expect_some FILE X0 Y0 X1 Y1 R G B MIN WHAT: at least MIN pixels of the colour in the box.
e2e_expect_some() {
  local got
  got=$(e2e_count "$1" "$2" "$3" "$4" "$5" "$6" "$7" "$8")
  [ "$got" -ge "$9" ] || e2e_fail "${10}: $got pixels of ($6,$7,$8) in ($2,$3)-($4,$5), expected at least $9"
}

# e2e_expect_none FILE X0 Y0 X1 Y1 R G B WHAT
e2e_expect_none() {
  local got
  got=$(e2e_count "$1" "$2" "$3" "$4" "$5" "$6" "$7" "$8")
  [ "$got" -eq 0 ] || e2e_fail "$9: $got pixels of ($6,$7,$8) in ($2,$3)-($4,$5), expected none"
}

# e2e_wait_shot SECONDS WINDOW FILE CHECK...: takes screenshots until CHECK FILE succeeds.
e2e_wait_shot() {
  local limit=$1 wid=$2 file=$3 end
  shift 3
  end=$(( $(date +%s%N) + limit * 1000000000 ))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    e2e_shot "$wid" "$file"
    "$@" "$file" && return 0
    sleep 0.2
  done
  return 1
}

# e2e_wait_log NAME PATTERN SECONDS: waits for a line matching the fixed string PATTERN in the game's stdout.
e2e_wait_log() {
  e2e_wait_until "$3" grep -qF -- "$2" "$E2E_TMP/$1.out" \
    || e2e_fail "game '$1' did not print \"$2\" within $3 s"
}

# e2e_wait_exit NAME SECONDS: waits for the game to end and leaves its exit status in E2E_STATUS.
e2e_wait_exit() {
  local name=$1 pid
  pid=${E2E_PIDS[$name]}
  e2e_wait_until "$2" e2e_not_running "$pid" \
    || e2e_fail "game '$name' (pid $pid) still running after $2 s"
  wait "$pid"
  E2E_STATUS=$?
  unset "E2E_PIDS[$name]"
}

# True once the process is gone or a zombie waiting for its parent (kill -0 still succeeds on those).
e2e_not_running() {
  local state
  [ -r "/proc/$1/stat" ] || return 0
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
  [ -z "$state" ] || [ "$state" = Z ]
}

# e2e_expect_clean_exit NAME: the game ended with status 0, "Closing..." last, and no sanitizer report.
e2e_expect_clean_exit() {
  local name=$1 last
  [ "$E2E_STATUS" = 0 ] || e2e_fail "game '$name' exited with status $E2E_STATUS, expected 0"
  last=$(tail -n 1 "$E2E_TMP/$name.out")
  [ "$last" = "Closing..." ] || e2e_fail "last line of game '$name' is \"$last\", expected \"Closing...\""
  e2e_expect_no_sanitizer_report "$name"
}

# e2e_expect_failed_start NAME: the game gave up starting with status 1, "Closing..." last, and no sanitizer report.
e2e_expect_failed_start() {
  local name=$1 last
  [ "$E2E_STATUS" = 1 ] || e2e_fail "game '$name' exited with status $E2E_STATUS after a failed start, expected 1"
  last=$(tail -n 1 "$E2E_TMP/$name.out")
  [ "$last" = "Closing..." ] || e2e_fail "last line of game '$name' is \"$last\", expected \"Closing...\""
  e2e_expect_no_sanitizer_report "$name"
}

e2e_expect_no_sanitizer_report() {
  if grep -qE 'ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer' "$E2E_TMP/$1.err"; then
    e2e_fail "sanitizer report in the stderr of game '$1'"
  fi
}

e2e_pass() {
  e2e_log "PASS"
  exit 0
}

# e2e_expect_lines NAME PREFIX...: the game's stdout holds lines starting with each PREFIX, in this order.
e2e_expect_lines() {
  local name=$1 want line found
  shift
  local -a lines
  mapfile -t lines <"$E2E_TMP/$name.out"
  local i=0
  for want in "$@"; do
    found=""
    while [ "$i" -lt "${#lines[@]}" ]; do
      line=${lines[$i]}
      i=$((i + 1))
      if [ "${line#"$want"}" != "$line" ]; then
        found=1
        break
      fi
    done
    [ -n "$found" ] || e2e_fail "game '$name' printed no line starting \"$want\" (after the earlier expected lines)"
  done
}
