#!/usr/bin/env bash
# Keys by position: with a French (AZERTY) layout the key that types "z" sits where W is and walks fighter 2 up, the key
# that types "w" walks nobody; back on the US layout the key at the W position, now typing "w", still walks fighter 2 up.
# The controls screen names that key as each layout labels it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"

# layout_is NAME: the test display's keyboard has that layout.
layout_is() {
  setxkbmap -display "$DISPLAY" -query | grep -q "^layout: *$1\$"
}

e2e_start_xvfb
e2e_start_game fight "$E2E_ROOT"
e2e_find_window fight
e2e_focus "$E2E_WID"
# Only now: an X server with no client left resets, and its keyboard with it.
setxkbmap -display "$DISPLAY" fr || e2e_fail "setxkbmap could not switch the test display to the French layout"
layout_is fr || e2e_fail "the test display's layout is not French"
sleep 0.5

# controls_shot FILE: Options -> Controls, a screenshot of it, and back to the main menu.
controls_shot() {
  e2e_press Down Down Down Return Up Return
  sleep 0.4
  e2e_shot "$E2E_WID" "$1"
  e2e_press Escape Escape
  e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/menu.png" is_main_menu || e2e_fail "the controls screen did not lead back to the main menu"
}
controls_shot "$E2E_TMP/controls_fr.png"

e2e_press Down Return
shot="$E2E_TMP/start.png"
e2e_wait_shot 5 "$E2E_WID" "$shot" is_fight_screen || e2e_fail "\"2 Player\" did not open the fight screen"

# walk_check NAME KEY EXPECT: holds KEY briefly; EXPECT "up" wants fighter 2 at least 8 units higher and fighter 1
# where it was, "still" wants both where they were.
walk_check() {
  local name=$1 key=$2 expect=$3 before="$E2E_TMP/$1_before.png" after="$E2E_TMP/$1_after.png" t1 t2 u1 u2
  e2e_shot "$E2E_WID" "$before"
  t1=$(fighter_top "$before" $F1) || e2e_fail "$name: fighter 1 not found"
  t2=$(fighter_top "$before" $F2) || e2e_fail "$name: fighter 2 not found"
  e2e_hold 0.3 "$key"
  sleep 0.2
  e2e_shot "$E2E_WID" "$after"
  u1=$(fighter_top "$after" $F1) || e2e_fail "$name: fighter 1 not found after the key"
  u2=$(fighter_top "$after" $F2) || e2e_fail "$name: fighter 2 not found after the key"
  [ "$u1" = "$t1" ] || e2e_fail "$name: key $key moved fighter 1 (top $t1 -> $u1)"
  if [ "$expect" = up ]; then
    [ "$u2" -le $((t2 - 8 * UNIT_H)) ] || e2e_fail "$name: key $key did not walk fighter 2 up (top $t2 -> $u2)"
  else
    [ "$u2" = "$t2" ] || e2e_fail "$name: key $key moved fighter 2 (top $t2 -> $u2)"
  fi
  e2e_log "$name: key $key, fighter 2 top $t2 -> $u2"
}

walk_check azerty_z z up
walk_check azerty_w w still
# The fighter is back on its way down with the key at the S position, which types "s" on both layouts.
e2e_hold 0.3 s
sleep 0.2

setxkbmap -display "$DISPLAY" us || e2e_fail "setxkbmap could not switch the test display back to the US layout"
layout_is us || e2e_fail "the test display's layout is not US again"
sleep 0.5
walk_check qwerty_w w up
walk_check qwerty_z z still

e2e_press Escape Down Down Return
e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/menu.png" is_main_menu || e2e_fail "\"Quit\" in the pause menu did not return to the main menu"

# The controls screen names the keys as the layout labels them: player 2's walk up (its key cell at rows 324 to
# 350) reads Z on the French layout and W on the US one; Up (rows 128 to 154) and S (rows 356 to 382) read the same.
controls_shot "$E2E_TMP/controls_us.png"
region_same "$E2E_TMP/controls_fr.png" "$E2E_TMP/controls_us.png" 300 324 500 350 \
  && e2e_fail "the controls screen names player 2's walk-up key the same on both layouts"
region_same "$E2E_TMP/controls_fr.png" "$E2E_TMP/controls_us.png" 300 128 500 154 \
  || e2e_fail "player 1's walk-up key is named differently on the two layouts"
region_same "$E2E_TMP/controls_fr.png" "$E2E_TMP/controls_us.png" 300 356 500 382 \
  || e2e_fail "player 2's walk-down key is named differently on the two layouts"
e2e_press Down Down Down Down Return
e2e_wait_exit fight 10
e2e_expect_clean_exit fight

e2e_pass
