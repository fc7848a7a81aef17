#!/usr/bin/env bash
# Two players on one keyboard: both boxers walk and land a punch with their own keys, the scores change, pause and Quit return to the menu.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"

e2e_start_xvfb
e2e_start_game fight "$E2E_ROOT"
e2e_find_window fight
e2e_focus "$E2E_WID"

e2e_press Down Return
shot="$E2E_TMP/start.png"
e2e_wait_shot 5 "$E2E_WID" "$shot" is_fight_screen || e2e_fail "\"2 Player\" did not open the fight screen"

# Start positions: fighter 1 (white) at unit (10, 10), fighter 2 (black) at unit (86, 54), each 32 units high.
box1=$(fighter_box "$shot" $WHITE)
box2=$(fighter_box "$shot" $BLACK)
read -r _ top1 _ bottom1 <<<"$box1"
read -r _ top2 _ bottom2 <<<"$box2"
[ "$top1 $bottom1" = "130 289" ] || e2e_fail "fighter 1 spans rows $top1-$bottom1 at the start, expected 130-289"
[ "$top2 $bottom2" = "350 509" ] || e2e_fail "fighter 2 spans rows $top2-$bottom2 at the start, expected 350-509"
e2e_expect_some "$shot" "${SCORE1_BOX[@]}" $WHITE 20 "score of fighter 1"
e2e_expect_some "$shot" "${SCORE2_BOX[@]}" $WHITE 20 "score of fighter 2"
e2e_expect_some "$shot" "${CLOCK_BOX[@]}" $WHITE 40 "clock"

sleep 1.1
e2e_shot "$E2E_WID" "$E2E_TMP/later.png"
region_same "$shot" "$E2E_TMP/later.png" "${CLOCK_BOX[@]}" && e2e_fail "the clock did not move in 1.1 s"

align_fighters "$E2E_WID" 1 Up Down
land_punch 1 Right space

# The hit knocked fighter 2 away; now fighter 2 walks back and punches.
align_fighters "$E2E_WID" 2 w s
land_punch 2 a Tab

e2e_press Escape
paused="$E2E_TMP/paused.png"
pause_shown() {
  [ "$(e2e_count "$1" 0 128 800 185 $DARK)" -ge 100 ] && [ "$(e2e_count "$1" 0 512 800 552 $RED)" -ge 30 ]
}
e2e_wait_shot 3 "$E2E_WID" "$paused" pause_shown || e2e_fail "Escape did not show the pause menu"
sleep 2.2
e2e_shot "$E2E_WID" "$E2E_TMP/paused_later.png"
region_same "$paused" "$E2E_TMP/paused_later.png" "${CLOCK_BOX[@]}" || e2e_fail "the clock ran while the fight was paused"

e2e_press Down Down Return
e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/menu.png" is_main_menu || e2e_fail "\"Quit\" in the pause menu did not return to the main menu"

e2e_press Down Down Down Down Return
e2e_wait_exit fight 10
e2e_expect_clean_exit fight

e2e_pass
