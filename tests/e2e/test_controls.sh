#!/usr/bin/env bash
# Options -> Controls: a key rebound there drives the bout and is kept for the next run; a kept key this keyboard
# cannot give, or one the menus and the window own, falls back to its default with one line, and the pause menu works.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"

stop_game() {
  kill -TERM "$(e2e_pid "$1")"
  e2e_wait_exit "$1" 10
  e2e_expect_clean_exit "$1"
}

has_setting() {
  grep -qxF -- "$2" "$(e2e_settings_file "$1")"
}

is_controls_screen() {
  is_menu_screen "$1" && [ "$(e2e_count "$1" 0 90 800 125 $RED)" -ge 100 ]
}

# walk_check NAME KEY EXPECT: as in the layout test, fighter 2 must walk up ("up") or stand ("still").
walk_check() {
  local name=$1 key=$2 expect=$3 before="$E2E_TMP/$1_before.png" after="$E2E_TMP/$1_after.png" t2 u2
  e2e_shot "$E2E_WID" "$before"
  t2=$(fighter_top "$before" $F2) || e2e_fail "$name: fighter 2 not found"
  e2e_hold 0.3 "$key"
  sleep 0.2
  e2e_shot "$E2E_WID" "$after"
  u2=$(fighter_top "$after" $F2) || e2e_fail "$name: fighter 2 not found after the key"
  if [ "$expect" = up ]; then
    [ "$u2" -le $((t2 - 8 * UNIT_H)) ] || e2e_fail "$name: key $key did not walk fighter 2 up (top $t2 -> $u2)"
  else
    [ "$u2" = "$t2" ] || e2e_fail "$name: key $key moved fighter 2 (top $t2 -> $u2)"
  fi
  e2e_log "$name: key $key, fighter 2 top $t2 -> $u2"
}

start_two_player() {
  e2e_press Down Return
  e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/fight.png" is_fight_screen || e2e_fail "\"2 Player\" did not open the fight screen"
}

e2e_start_xvfb

e2e_log "player 2 walks up with I, bound on the controls screen"
e2e_start_game player "$E2E_ROOT"
e2e_find_window player
e2e_focus "$E2E_WID"
e2e_press Down Down Down Return Up Return
e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/controls.png" is_controls_screen || e2e_fail "Options -> Controls did not open the controls screen"
e2e_press Down Down Down Down Down Return i
e2e_wait_until 5 has_setting player "keys.player2.up = I" \
  || e2e_fail "the new key was not written: $(cat "$(e2e_settings_file player)" 2>&1)"
e2e_press Escape Escape
e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/menu.png" is_main_menu || e2e_fail "Escape twice did not lead back to the main menu"
start_two_player
walk_check bound_i i up
walk_check old_w w still
stop_game player

e2e_log "the next run keeps it; kept keys this keyboard cannot give, or that the menus own, fall back"
printf '%s\n' "keys.player1.punch = Warp Drive" "keys.player2.punch = F11" "keys.pause = Return" \
  >>"$(e2e_settings_file player)"
e2e_start_game player "$E2E_ROOT"
e2e_find_window player
e2e_focus "$E2E_WID"
e2e_wait_log player 'Key "Warp Drive" of keys.player1.punch is not on this keyboard, using Space' 5
e2e_wait_log player 'Key "F11" of keys.player2.punch is refused (F11 only switches fullscreen), using Tab' 5
e2e_wait_log player 'Key "Return" of keys.pause is refused (Return only chooses in the menus), using Escape' 5
[ "$(grep -c "not on this keyboard\|is refused" "$(e2e_out player)")" = 3 ] || e2e_fail "a fallback was told more than once"
start_two_player
walk_check kept_i i up
e2e_press Escape Down Down Return
e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/menu2.png" is_main_menu || e2e_fail "\"Quit\" did not return to the main menu"
stop_game player

e2e_pass
