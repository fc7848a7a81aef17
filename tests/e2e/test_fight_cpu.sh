#!/usr/bin/env bash
# One player against the computer: the computer's boxer moves by itself, the pause menu toggles sound and restarts, closing the window mid-fight ends cleanly.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"

e2e_start_xvfb
e2e_start_game cpu "$E2E_ROOT"
e2e_find_window cpu
e2e_focus "$E2E_WID"

e2e_press Return
start="$E2E_TMP/start.png"
e2e_wait_shot 5 "$E2E_WID" "$start" is_fight_screen || e2e_fail "\"1 Player\" did not open the fight screen"
for i in 0 1 2 3; do
  e2e_shot "$E2E_WID" "$E2E_TMP/clock$i.png"
  sleep 0.4
done

# Nobody touches a key, yet fighter 2 leaves its start position.
cpu_moved() {
  local box
  box=$(fighter_box "$1" $BLACK)
  [ "$box" != none ] && [ "$box" != "$(fighter_box "$start" $BLACK)" ]
}
e2e_wait_shot 10 "$E2E_WID" "$E2E_TMP/moved.png" cpu_moved || e2e_fail "the computer's boxer did not move in 10 s"

e2e_press Escape
paused="$E2E_TMP/paused.png"
pause_shown() {
  [ "$(e2e_count "$1" 0 128 800 185 $DARK)" -ge 100 ] && [ "$(e2e_count "$1" 0 512 800 552 $RED)" -ge 30 ]
}
e2e_wait_shot 3 "$E2E_WID" "$paused" pause_shown || e2e_fail "Escape did not show the pause menu"

# The sound line at 40 % of the height flips with Return and flips back, and the fight stays paused.
SOUND_BAND=(0 256 800 296)
e2e_press Return
sleep 0.3
e2e_shot "$E2E_WID" "$E2E_TMP/sound_off.png"
region_same "$paused" "$E2E_TMP/sound_off.png" "${SOUND_BAND[@]}" && e2e_fail "Return on the sound line did not change it"
pause_shown "$E2E_TMP/sound_off.png" || e2e_fail "the sound switch ended the pause"
e2e_press Return
sleep 0.3
e2e_shot "$E2E_WID" "$E2E_TMP/sound_on.png"
region_same "$paused" "$E2E_TMP/sound_on.png" "${SOUND_BAND[@]}" || e2e_fail "a second Return did not bring the sound line back"

# "Restart": a new bout against the computer from the start positions, scores 0, full clock, not paused.
e2e_press Down Return
again="$E2E_TMP/again.png"
e2e_wait_shot 3 "$E2E_WID" "$again" is_fight_screen || e2e_fail "no fight screen after \"Restart\""
pause_shown "$again" && e2e_fail "still paused after \"Restart\""
e2e_wait_shot 3 "$E2E_WID" "$E2E_TMP/clock_again.png" fresh_clock || e2e_fail "the clock did not start over after \"Restart\""
region_same "$start" "$again" "${SCORE1_BOX[@]}" || e2e_fail "fighter 1's score not 0 after \"Restart\""
region_same "$start" "$again" "${SCORE2_BOX[@]}" || e2e_fail "fighter 2's score not 0 after \"Restart\""
[ "$(fighter_top "$again" $WHITE)" = 130 ] || e2e_fail "fighter 1 not back at its start position after \"Restart\""
e2e_wait_shot 10 "$E2E_WID" "$E2E_TMP/moved_again.png" cpu_moved || e2e_fail "the computer's boxer stands still after \"Restart\""

"$E2E_PY" "$E2E_DIR/wm_close.py" "$E2E_WID"
e2e_wait_exit cpu 10
e2e_expect_clean_exit cpu

e2e_pass
