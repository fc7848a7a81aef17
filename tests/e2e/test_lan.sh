#!/usr/bin/env bash
# Two games on two network namespaces joined by a veth pair: lobby, a network fight with a punch by the guest, leaving, and a guest that falls silent.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"
source "$(dirname "$0")/lan_lib.sh"

lan_make_namespaces
e2e_start_xvfb

# In a room the previews stand from y 320, the time label at 416.
PREVIEW_LEFT=(200 310 400 400)
TIME_BAND=(0 410 800 450)

e2e_log "run 1: lobby, settings, a punch by the guest, the guest quits"
start_pair 1
lobby_enter "$HOST_WID" hostA 2
lobby_enter "$GUEST_WID" guestB 1
join_room

# The host swaps the colours (item 0) and sets the time (item 1); the guest's room view follows.
e2e_shot "$GUEST_WID" "$E2E_TMP/guest_before.png"
[ "$(e2e_count "$E2E_TMP/guest_before.png" "${PREVIEW_LEFT[@]}" $WHITE)" -ge 100 ] || e2e_fail "the host's preview is not white before the swap"
e2e_focus "$HOST_WID"
e2e_press Return Down Return
left_black() {
  [ "$(e2e_count "$1" "${PREVIEW_LEFT[@]}" $BLACK)" -ge 100 ] && [ "$(e2e_count "$1" "${PREVIEW_LEFT[@]}" $WHITE)" -eq 0 ]
}
e2e_wait_shot 3 "$HOST_WID" "$E2E_TMP/host_swapped.png" left_black || e2e_fail "the host's preview did not turn black after the swap"
time_changed() {
  ! region_same "$E2E_TMP/guest_before.png" "$1" "${TIME_BAND[@]}" && left_black "$1"
}
e2e_wait_shot 5 "$GUEST_WID" "$E2E_TMP/guest_after.png" time_changed || e2e_fail "the guest's room view did not follow the host's time and colours"

start_fight 1
# The swapped colours hold in both fights: fighter 1 (the host's, top left) is black.
F1=$BLACK
F2=$WHITE
for shot in "$E2E_TMP/host_fight.png" "$E2E_TMP/guest_fight.png"; do
  [ "$(fighter_top "$shot" $F1)" = 130 ] || e2e_fail "fighter 1 in $(basename "$shot") is not black at its start position"
  [ "$(fighter_top "$shot" $F2)" = 350 ] || e2e_fail "fighter 2 in $(basename "$shot") is not white at its start position"
done

# The guest walks its boxer (fighter 2) with the arrow keys and punches with Space; the host runs the rules.
e2e_focus "$GUEST_WID"
align_fighters "$GUEST_WID" 2 Up Down
e2e_hold 1.2 Left
guest_punches_until_it_scores
sleep 0.3
e2e_shot "$GUEST_WID" "$E2E_TMP/guest_post.png"
e2e_shot "$HOST_WID" "$E2E_TMP/host_post.png"
for side in guest host; do
  region_same "$E2E_TMP/${side}_pre.png" "$E2E_TMP/${side}_post.png" "${SCORE2_BOX[@]}" \
    && e2e_fail "the guest's punch did not change fighter 2's score on the $side's screen"
  region_same "$E2E_TMP/${side}_pre.png" "$E2E_TMP/${side}_post.png" "${SCORE1_BOX[@]}" \
    || e2e_fail "the guest's punch changed fighter 1's score on the $side's screen"
done
region_same "$E2E_TMP/guest_post.png" "$E2E_TMP/host_post.png" "${SCORE2_BOX[@]}" \
  || e2e_fail "host and guest show different scores for fighter 2"

# The guest quits through its pause menu; the host's fight ends at once with "Disconnected".
e2e_focus "$GUEST_WID"
e2e_press Escape Down Down Return
e2e_wait_shot 5 "$GUEST_WID" "$E2E_TMP/guest_menu.png" is_main_menu || e2e_fail "\"Quit\" did not take the guest to the main menu"
e2e_wait_shot 5 "$HOST_WID" "$E2E_TMP/host_end.png" disconnected_shown || e2e_fail "the host's end screen does not read \"Disconnected\" after the guest left"

e2e_focus "$GUEST_WID"
e2e_press Down Down Down Down Return
e2e_wait_exit guest1 10
e2e_expect_clean_exit guest1
"$E2E_PY" "$E2E_DIR/wm_close.py" "$HOST_WID"
e2e_wait_exit host1 10
e2e_expect_clean_exit host1

e2e_log "run 2: the guest stops answering in the middle of the fight"
F1=$WHITE
F2=$BLACK
start_pair 2
lobby_enter "$HOST_WID" hostC 2
lobby_enter "$GUEST_WID" guestD 1
join_room
start_fight 2
sleep 1
kill -STOP "$(e2e_pid guest2)"
stopped=$(date +%s%N)

e2e_wait_shot 4 "$HOST_WID" "$E2E_TMP/host_frozen.png" disconnecting_shown || e2e_fail "the host never showed \"Disconnecting\""
took=$(( ($(date +%s%N) - stopped) / 1000000 ))
e2e_log "\"Disconnecting\" after $took ms"
[ "$took" -ge 900 ] || e2e_fail "\"Disconnecting\" came after $took ms, before a second of silence"
[ "$took" -le 2500 ] || e2e_fail "\"Disconnecting\" came only after $took ms"

# Frozen: the clock stands still while the guest is silent.
sleep 1
e2e_shot "$HOST_WID" "$E2E_TMP/host_frozen2.png"
if disconnecting_shown "$E2E_TMP/host_frozen2.png"; then
  region_same "$E2E_TMP/host_frozen.png" "$E2E_TMP/host_frozen2.png" "${CLOCK_BOX[@]}" || e2e_fail "the clock ran while the guest was silent"
fi

e2e_wait_shot 8 "$HOST_WID" "$E2E_TMP/host_end2.png" disconnected_shown || e2e_fail "the host's end screen did not come after 5 s of silence"
took=$(( ($(date +%s%N) - stopped) / 1000000 ))
e2e_log "end screen after $took ms"
[ "$took" -ge 4800 ] || e2e_fail "the end screen came after $took ms, before 5 s of silence"
[ "$took" -le 7500 ] || e2e_fail "the end screen came only after $took ms"

# Woken up, the guest has not heard the host for more than 5 s either and ends its fight too.
kill -CONT "$(e2e_pid guest2)"
# It first reads the host's states still queued in its socket, two a frame, then hears nothing for 5 s.
e2e_wait_shot 15 "$GUEST_WID" "$E2E_TMP/guest_end2.png" disconnected_shown || e2e_fail "the woken guest did not reach an end screen reading \"Disconnected\""

"$E2E_PY" "$E2E_DIR/wm_close.py" "$GUEST_WID"
e2e_wait_exit guest2 10
e2e_expect_clean_exit guest2
"$E2E_PY" "$E2E_DIR/wm_close.py" "$HOST_WID"
e2e_wait_exit host2 10
e2e_expect_clean_exit host2

e2e_pass
