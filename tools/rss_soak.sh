#!/usr/bin/env bash
# Keeps a two-player bout busy under Xvfb (walking, punching, restarting) and fails when the game's resident memory grows by more than 1 MiB after the first minute.
# Usage: tools/rss_soak.sh [MINUTES]   (default 10)
#   KANVEL_BIN=PATH        measure that binary (default: a plain Debug build made in build/memcheck)
#   RSS_SECONDS=N          run N seconds instead of MINUTES
#   RSS_BASELINE_SECONDS=N the sample growth is measured from (default 60)
#   RSS_LIMIT_KIB=N        the growth allowed (default 1024)
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-10}
case "$minutes" in
  '' | *[!0-9]*) echo "MINUTES must be a whole number, not '$minutes'" >&2; exit 2 ;;
esac
seconds=${RSS_SECONDS:-$((minutes * 60))}
baseline=${RSS_BASELINE_SECONDS:-60}
limit_kib=${RSS_LIMIT_KIB:-1024}
sample_every=10
if [ "$seconds" -le "$baseline" ]; then
  echo "the run ($seconds s) must be longer than the baseline ($baseline s)" >&2
  exit 2
fi

if [ -z "${KANVEL_BIN:-}" ]; then
  build=$root/build/memcheck
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKANVEL_TESTS=OFF -DKANVEL_SANITIZE=OFF -DKANVEL_BENCH=OFF \
    >/dev/null || exit 2
  cmake --build "$build" -j"$(nproc)" --target kanvel-boxing >/dev/null || exit 2
  KANVEL_BIN=$build/kanvel-boxing
fi

# The game's socket joins a multicast group: it runs in a network namespace of its own.
if [ "${KANVEL_IN_NETNS:-}" != 1 ]; then
  exec env KANVEL_BIN="$KANVEL_BIN" RSS_SECONDS="$seconds" RSS_BASELINE_SECONDS="$baseline" RSS_LIMIT_KIB="$limit_kib" \
    "$root/tests/support/netns_run.sh" bash "$0" "$minutes"
fi

cd "$root" || exit 2
source "$root/tests/e2e/lib.sh" "$KANVEL_BIN"
source "$root/tests/e2e/fight_lib.sh"
# Freed memory held back by AddressSanitizer would look like growth; a sanitized build hands it back at once.
export ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=0:thread_local_quarantine_size_kb=0"

samples="$E2E_TMP/samples"
: >"$samples"
next_sample=0
started=0
game_pid=""

rss_kib() {
  awk '/^VmRSS:/ { print $2 }' "/proc/$game_pid/status" 2>/dev/null
}

elapsed() {
  echo $(($(date +%s) - started))
}

# Takes a sample when one is due; called between the key actions.
sample_if_due() {
  local t rss
  t=$(elapsed)
  [ "$t" -ge "$next_sample" ] || return 0
  rss=$(rss_kib)
  [ -n "$rss" ] || e2e_fail "the game ended during the soak, ${t} s in"
  echo "$t $rss" >>"$samples"
  next_sample=$((next_sample + sample_every))
}

# One round from the start positions, where fighter 2 stands 44 units below fighter 1: fighter 2 walks up
# until the two are about level for a punch, both walk into each other, trade punches and walk apart.
exchange() {
  e2e_hold 0.27 w
  e2e_hold 1.0 Right a
  sample_if_due
  e2e_press space Tab space Tab
  e2e_hold 0.4 Left d
  e2e_press Tab space
  sample_if_due
}

restart_bout() {
  e2e_press Escape Down Return
}

e2e_start_xvfb
e2e_start_game soak "$E2E_ROOT"
e2e_find_window soak
e2e_focus "$E2E_WID"
game_pid=$(e2e_pid soak)
e2e_press Down Return
e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/fight.png" is_fight_screen || e2e_fail "\"2 Player\" did not open the fight screen"

started=$(date +%s)
restarts=0
ends=0
e2e_log "soak of $seconds s, growth measured from ${baseline} s, limit $limit_kib KiB"
while [ "$(elapsed)" -lt "$seconds" ]; do
  exchange
  e2e_shot "$E2E_WID" "$E2E_TMP/now.png"
  if is_menu_screen "$E2E_TMP/now.png"; then
    # A boxer reached the winning score: "Restart Game" on the end screen starts the next bout.
    ends=$((ends + 1))
    e2e_press Return
    e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/fight.png" is_fight_screen || e2e_fail "the end screen did not restart the bout"
  else
    is_fight_screen "$E2E_TMP/now.png" || e2e_fail "the fight screen was left during the soak"
    # Every bout counts down from 120 s; a restart from the pause menu keeps it going and puts the boxers back.
    restart_bout
    restarts=$((restarts + 1))
  fi
  sample_if_due
done
next_sample=0
sample_if_due

e2e_press Escape Down Down Return
e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/menu.png" is_menu_screen || e2e_fail "\"Quit\" did not return to the main menu"
e2e_press Down Down Down Down Return
e2e_wait_exit soak 20
e2e_expect_clean_exit soak

base_line=$(awk -v b="$baseline" '$1 >= b { print; exit }' "$samples")
last_line=$(tail -n 1 "$samples")
read -r base_t base_rss <<<"$base_line"
read -r last_t last_rss <<<"$last_line"
max_rss=$(awk -v b="$base_t" '$1 >= b && $2 > m { m = $2 } END { print m }' "$samples")
growth=$((last_rss - base_rss))
echo "samples (seconds, VmRSS KiB):"
tr '\n' ';' <"$samples" | sed 's/;/; /g'
echo
e2e_log "restarts from the pause menu: $restarts, bouts ended by score: $ends"
e2e_log "VmRSS at ${base_t} s: $base_rss KiB, at ${last_t} s: $last_rss KiB, highest since ${base_t} s: $max_rss KiB"
e2e_log "growth: $growth KiB (limit $limit_kib KiB)"
[ "$growth" -le "$limit_kib" ] || e2e_fail "resident memory grew by $growth KiB between ${base_t} s and ${last_t} s"
e2e_pass
