#!/usr/bin/env bash
# Runs the game under valgrind's memcheck through a scripted session of every screen and fails on memory our own code loses or misuses.
# Usage: tools/memcheck.sh [BUILD_DIR]   (default build/memcheck: a plain Debug build, no sanitizers, made here)
#   MEMCHECK_KEEP=1 keeps the valgrind log and screenshots (their folder is printed).
# A loss record or memory error counts as ours when a frame of it lies in our sources; one that reaches our
# code only through init() is the libraries' own start-up (SDL, X11, Mesa, the mixer) and is listed apart.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/memcheck}

if [ "${KANVEL_IN_NETNS:-}" != 1 ]; then
  command -v valgrind >/dev/null || { echo "valgrind not found (Debian: apt-get install valgrind)" >&2; exit 2; }
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKANVEL_TESTS=OFF -DKANVEL_SANITIZE=OFF -DKANVEL_BENCH=OFF \
    >/dev/null || exit 2
  cmake --build "$build" -j"$(nproc)" --target kanvel-boxing >/dev/null || exit 2
  # The game's socket joins a multicast group: it runs in a network namespace of its own.
  exec "$root/tests/support/netns_run.sh" bash "$0" "$build"
fi

cd "$root" || exit 2
source "$root/tests/e2e/lib.sh" "$build/kanvel-boxing"
source "$root/tests/e2e/fight_lib.sh"
[ -n "${MEMCHECK_KEEP:-}" ] && E2E_KEEP=all

vglog="$E2E_TMP/memcheck.log"
# Software drawing straight into the X window: no GL driver is loaded, which keeps the run fast and the
# log free of Mesa's own records.
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
WAIT=60

# The game under valgrind, started like e2e_start_game so the helpers of lib.sh find it by name.
start_under_valgrind() {
  mkdir -p "$E2E_TMP/home-game"
  (
    export HOME="$E2E_TMP/home-game" XDG_CONFIG_HOME="$E2E_TMP/config-game"
    exec valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
      --errors-for-leak-kinds=definite --error-exitcode=1 --num-callers=60 --log-file="$vglog" \
      "$E2E_BIN"
  ) >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
  E2E_PIDS[game]=$!
  E2E_NAMES+=(game)
  e2e_log "started the game under valgrind (pid ${E2E_PIDS[game]})"
}

red_at() {
  [ "$(e2e_count "$1" 0 "$2" 800 $(($2 + 40)) $RED)" -ge 30 ]
}
is_main_menu_shown() { is_menu_screen "$1" && red_at "$1" 256; }
is_end_screen_shown() { is_menu_screen "$1" && red_at "$1" 448; }
# The options screen and the lobby mark their rows with arrows only: no red at all.
is_plain_menu_shown() { is_menu_screen "$1" && [ "$(e2e_count "$1" 0 0 800 640 $RED)" -eq 0 ]; }

expect_screen() {
  e2e_wait_shot "$WAIT" "$E2E_WID" "$E2E_TMP/$1.png" "$2" || e2e_fail "$3"
}

# Keys for a slow game: each one held long enough for a frame to see it, with a pause after.
keys() {
  local key
  for key in "$@"; do
    xdotool keydown "$key"
    sleep 0.3
    xdotool keyup "$key"
    sleep 0.5
  done
}

e2e_start_xvfb
start_under_valgrind
E2E_WID=$(timeout "$WAIT" xdotool search --sync --onlyvisible --pid "${E2E_PIDS[game]}" 2>/dev/null | head -n 1)
[ -n "$E2E_WID" ] || e2e_fail "no window appeared within $WAIT s"
expect_screen menu1 is_main_menu_shown "the main menu was not shown"
e2e_focus "$E2E_WID"

e2e_log "2 Player: walk, punch, pause, sound toggle, Restart, Quit"
keys Down Return
expect_screen local is_fight_screen "\"2 Player\" did not open the fight screen"
e2e_hold 1.5 Right a
keys space Tab
e2e_hold 1.0 Down w
keys space Tab Escape Return Return Down Return
sleep 2
keys Escape Down Down Return
expect_screen menu2 is_main_menu_shown "\"Quit\" did not return to the main menu"

e2e_log "Options: every row, the fight time set to its shortest, 60 s"
keys Down Down Down Return
expect_screen options is_plain_menu_shown "\"Options\" did not open the options screen"
keys Return Down Return Down Return Down Return Escape
expect_screen menu3 is_main_menu_shown "Escape did not leave the options screen"

e2e_log "1 Player: a bout to its end, then Restart Game and Main Menu"
keys Return
expect_screen cpu is_fight_screen "\"1 Player\" did not open the fight screen"
e2e_hold 1.5 Right
keys space space
WAIT=90 expect_screen end is_end_screen_shown "the bout did not end on the end screen"
keys Return
expect_screen again is_fight_screen "\"Restart Game\" did not start another bout"
keys Escape Down Down Return
expect_screen menu4 is_main_menu_shown "\"Quit\" did not return to the main menu"

e2e_log "LAN: a name, Create (time, colours), Escape, Join, Escape"
keys Down Down Return
expect_screen lan is_plain_menu_shown "\"LAN\" did not open the lobby"
xdotool type --delay 300 champ
sleep 1
keys Down Down Return Down Return Up Return
sleep 2
keys Escape Up Return
sleep 2
keys Escape Escape
expect_screen menu5 is_main_menu_shown "Escape did not leave the lobby"

e2e_log "Exit"
keys Down Down Down Down Return
e2e_wait_exit game 180
[ "$(tail -n 1 "$E2E_TMP/game.out")" = "Closing..." ] || e2e_fail "the game did not close in order"
valgrind_status=$E2E_STATUS

summary=$("$E2E_PY" - "$vglog" "$root/src" <<'PY'
import os, re, sys

log, src = sys.argv[1], sys.argv[2]
ours = {f for _, _, files in os.walk(src) for f in files if f.endswith(".cpp")}
lines = open(log, errors="replace").read().splitlines()
main_pid = re.match(r"==(\d+)==", lines[0]).group(1)
prefix = f"=={main_pid}== "
frame = re.compile(r"(?:at|by) 0x[0-9A-Fa-f]+: (.*) \(([^()]+?):(\d+)\)$")

records, current = [], []
for line in lines:
    if not line.startswith(f"=={main_pid}=="):
        continue
    body = line[len(prefix):] if line.startswith(prefix) else ""
    if body.strip() == "":
        if current:
            records.append(current)
        current = []
    else:
        current.append(body)
if current:
    records.append(current)

def first_own_frame(record):
    for body in record[1:]:
        m = frame.search(body.strip())
        if m and m.group(2) in ours:
            return m.group(1), m.group(2), m.group(3)
    return None

own_bytes = lib_bytes = own_errors = lib_errors = 0
own_records = []
for record in records:
    head = record[0].strip()
    leak = re.match(r"([\d,]+) (?:\([\d,]+ direct, [\d,]+ indirect\) )?bytes in [\d,]+ blocks are (\w+ lost)", head)
    error = re.match(r"(Invalid (read|write|free)|Conditional jump|Use of uninitialised|Syscall param|Mismatched|"
                     r"Source and destination overlap|Argument)", head)
    if not leak and not error:
        continue
    if leak and leak.group(2) != "definitely lost":
        continue
    own = first_own_frame(record)
    mine = own is not None and own[0].split("(")[0] != "init"
    if leak:
        size = int(leak.group(1).replace(",", ""))
        if mine:
            own_bytes += size
        else:
            lib_bytes += size
    elif mine:
        own_errors += 1
    else:
        lib_errors += 1
    if mine:
        own_records.append("\n".join("    " + r for r in record))

print(f"OWN_BYTES={own_bytes}")
print(f"OWN_ERRORS={own_errors}")
print(f"LIB_BYTES={lib_bytes}")
print(f"LIB_ERRORS={lib_errors}")
for text in own_records:
    print("RECORD")
    print(text)
PY
)
[ -n "$summary" ] || e2e_fail "the valgrind log could not be read"
own_bytes=$(sed -n 's/^OWN_BYTES=//p' <<<"$summary")
own_errors=$(sed -n 's/^OWN_ERRORS=//p' <<<"$summary")
lib_bytes=$(sed -n 's/^LIB_BYTES=//p' <<<"$summary")
lib_errors=$(sed -n 's/^LIB_ERRORS=//p' <<<"$summary")

main_pid=$(head -n 1 "$vglog" | sed 's/^==\([0-9]*\)==.*/\1/')
grep -A5 "^==$main_pid== LEAK SUMMARY" "$vglog" | sed 's/^==[0-9]*== //'
grep "^==$main_pid== ERROR SUMMARY" "$vglog" | sed 's/^==[0-9]*== //'
e2e_log "valgrind exit status $valgrind_status (1: it counted errors, the libraries' included)"
e2e_log "libraries (start-up, threads): $lib_bytes bytes lost, $lib_errors memory errors"
e2e_log "our code: $own_bytes bytes definitely lost (with what hangs off them), $own_errors memory errors"
if [ "$own_bytes" -ne 0 ] || [ "$own_errors" -ne 0 ]; then
  sed -n '/^RECORD$/,$p' <<<"$summary" | grep -v '^RECORD$'
  e2e_fail "memcheck found faults in our code"
fi
e2e_pass
