#!/usr/bin/env bash
# A one-minute bout set in the options runs out: the end screen shows the winner's pose, and "Restart Game" starts a new bout in the same mode.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"

e2e_start_xvfb
e2e_start_game bout "$E2E_ROOT"
e2e_find_window bout
e2e_focus "$E2E_WID"

# Options is the fourth item; its third row is the fight time, which Return takes from 02:00 to 01:00.
e2e_press Down Down Down Return
options_shown() {
  is_menu_screen "$1" && [ "$(e2e_count "$1" 0 0 800 250 $RED)" -eq 0 ] && [ "$(e2e_count "$1" 0 180 800 360 $DARK)" -ge 300 ]
}
e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/options.png" options_shown || e2e_fail "\"Options\" did not open the options screen"
e2e_press Down Down
e2e_shot "$E2E_WID" "$E2E_TMP/options_before.png"
e2e_press Return
sleep 0.3
e2e_shot "$E2E_WID" "$E2E_TMP/options_after.png"
region_same "$E2E_TMP/options_before.png" "$E2E_TMP/options_after.png" 0 320 800 360 \
  && e2e_fail "Return on the time row did not change its text"
region_same "$E2E_TMP/options_before.png" "$E2E_TMP/options_after.png" 0 180 800 310 \
  || e2e_fail "Return on the time row changed the sound or difficulty row"

e2e_press Escape
e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/menu.png" is_main_menu || e2e_fail "Escape did not leave the options for the main menu"

e2e_press Down Return
first="$E2E_TMP/first.png"
e2e_wait_shot 5 "$E2E_WID" "$first" is_fight_screen || e2e_fail "\"2 Player\" did not open the fight screen"
started=$(date +%s)
# The clock over the first two seconds, to know a fresh 60-second bout again; 01:00 shows only until the next second of the wall clock.
for i in 0 1 2 3; do
  e2e_shot "$E2E_WID" "$E2E_TMP/clock$i.png"
  sleep 0.4
done

# Fighter 1 lands one punch, so the end screen has a winner to show.
align_fighters "$E2E_WID" 1 Up Down
land_punch 1 Right space

# With a 60-second countdown the bout is still on after 50 s and over a few seconds after 60 s.
left=$(( 50 - ($(date +%s) - started) ))
[ "$left" -gt 0 ] && sleep "$left"
e2e_shot "$E2E_WID" "$E2E_TMP/at50.png"
is_fight_screen "$E2E_TMP/at50.png" || e2e_fail "the fight ended before 50 s of a 60-second bout"

end_shown() {
  is_menu_screen "$1" && [ "$(e2e_count "$1" 0 20 800 90 $DARK)" -ge 100 ] \
    && [ "$(e2e_count "$1" 0 448 800 488 $RED)" -ge 30 ] && [ "$(e2e_count "$1" 0 512 800 552 $DARK)" -ge 30 ]
}
end="$E2E_TMP/end.png"
e2e_wait_shot 20 "$E2E_WID" "$end" end_shown || e2e_fail "no end screen within 70 s of a 60-second bout"
took=$(( $(date +%s) - started ))
[ "$took" -ge 59 ] || e2e_fail "the end screen came after $took s, before the countdown could run out"
e2e_log "end screen after $took s"

# Fighter 1 won: it stands lower (box from y 250) than fighter 2 (from y 190), each 160 pixels high.
read -r _ top1 _ bottom1 <<<"$(e2e_bbox "$end" 0 150 800 440 $WHITE)"
read -r _ top2 _ bottom2 <<<"$(e2e_bbox "$end" 0 150 800 440 $BLACK)"
[ "$top1 $bottom1" = "250 409" ] || e2e_fail "winner (fighter 1) spans rows $top1-$bottom1, expected 250-409"
[ "$top2 $bottom2" = "190 349" ] || e2e_fail "loser (fighter 2) spans rows $top2-$bottom2, expected 190-349"
e2e_expect_some "$end" 0 128 800 165 $DARK 30 "score line"

# "Restart Game" is selected: Return starts a new 60-second bout on one keyboard.
e2e_press Return
again="$E2E_TMP/again.png"
e2e_wait_shot 5 "$E2E_WID" "$again" is_fight_screen || e2e_fail "\"Restart Game\" did not start a new fight"
e2e_wait_shot 3 "$E2E_WID" "$E2E_TMP/clock_again.png" fresh_clock || e2e_fail "the new bout does not start with the clock of a 60-second bout"
region_same "$first" "$again" "${SCORE1_BOX[@]}" || e2e_fail "fighter 1's score was not reset"
[ "$(fighter_top "$again" $WHITE)" = 130 ] || e2e_fail "fighter 1 not back at its start position"

# Same mode: nobody drives fighter 2 but the W A S D keys.
sleep 1
e2e_shot "$E2E_WID" "$E2E_TMP/idle.png"
[ "$(fighter_top "$E2E_TMP/idle.png" $BLACK)" = 350 ] || e2e_fail "fighter 2 moved by itself: not a two-player bout"
e2e_hold 0.3 s
e2e_shot "$E2E_WID" "$E2E_TMP/moved.png"
[ "$(fighter_top "$E2E_TMP/moved.png" $BLACK)" -gt 350 ] || e2e_fail "S did not move fighter 2 down in the new bout"

"$E2E_PY" "$E2E_DIR/wm_close.py" "$E2E_WID"
e2e_wait_exit bout 10
e2e_expect_clean_exit bout

e2e_pass
