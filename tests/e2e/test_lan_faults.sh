#!/usr/bin/env bash
# A LAN bout whose guest is stopped for 2 s and resumes where it stood, then is killed; a restarted guest finds and joins the host's new room.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"
source "$(dirname "$0")/lan_lib.sh"

HOSTILE=("$E2E_PY" "$E2E_DIR/hostile.py")

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# remaining_at SECONDS_SINCE_EPOCH: the countdown the host sent at that moment (what its clock showed).
remaining_at() {
  "${HOSTILE[@]}" value_at "$E2E_TMP/host_fight.jsonl" e 21 "$1"
}

lan_make_namespaces
e2e_start_xvfb
start_pair 1
lobby_enter "$HOST_WID" hostA 2
lobby_enter "$GUEST_WID" guestB 1
join_room
lan_capture CAP_A "$NS_A" "$E2E_TMP/host_fight.jsonl"
lan_capture CAP_B "$NS_B" "$E2E_TMP/guest_fight.jsonl"
start_fight 2
sleep 1.5

e2e_log "the guest stops for 2 s"
e2e_shot "$HOST_WID" "$E2E_TMP/host_running.png"
stopped_at=$(date +%s.%N)
stopped=$(now_ms)
kill -STOP "$(e2e_pid guest1)"
e2e_wait_shot 4 "$HOST_WID" "$E2E_TMP/host_frozen.png" disconnecting_shown || e2e_fail "the host never showed \"Disconnecting\""
took=$(( $(now_ms) - stopped ))
e2e_log "\"Disconnecting\" after $took ms"
[ "$took" -ge 900 ] && [ "$took" -le 2200 ] || e2e_fail "\"Disconnecting\" came after $took ms, not about 1 s of silence"
while [ $(( $(now_ms) - stopped )) -lt 1900 ]; do sleep 0.05; done
frozen_at=$(date +%s.%N)
e2e_shot "$HOST_WID" "$E2E_TMP/host_frozen2.png"
disconnecting_shown "$E2E_TMP/host_frozen2.png" || e2e_fail "\"Disconnecting\" went away while the guest was still stopped"
region_same "$E2E_TMP/host_frozen.png" "$E2E_TMP/host_frozen2.png" "${CLOCK_BOX[@]}" || e2e_fail "the host's clock ran while the guest was silent"
while [ $(( $(now_ms) - stopped )) -lt 2000 ]; do sleep 0.02; done
kill -CONT "$(e2e_pid guest1)"
resumed=$(now_ms)

resumed_shown() {
  is_fight_screen "$1" && ! disconnecting_shown "$1"
}
e2e_wait_shot 3 "$HOST_WID" "$E2E_TMP/host_resumed.png" resumed_shown || e2e_fail "the host's fight did not resume after the guest woke up"
e2e_log "the fight resumed $(( $(now_ms) - resumed )) ms after the guest woke up"

# What the host's clock showed (it sends its countdown every frame, frozen or not): when the guest stopped, during
# the freeze, and as the fight resumed. The second of silence before the freeze counts; the freeze does not.
# The fight resumes when the host hears the woken guest's keys again: its clock is read a little after the guest's
# first key message, not when a screenshot happened to show the resume (on a loaded machine, seconds later).
sleep 0.2
woke_at=$("${HOSTILE[@]}" first_after "$E2E_TMP/guest_fight.jsonl" f "$frozen_at") || e2e_fail "no key message from the woken guest"
# (Waits until that moment has passed, so the capture holds what the host sent then.)
resumed_at=$("$E2E_PY" -c 'import sys, time
t = float(sys.argv[1]) + 0.3
time.sleep(max(0.0, t - time.time()) + 0.1)
print(f"{t:.6f}")' "$woke_at")
at_stop=$(remaining_at "$stopped_at") || e2e_fail "no game state from the host before the stop"
frozen=$(remaining_at "$frozen_at") || e2e_fail "no game state from the host during the freeze"
resumed_clock=$(remaining_at "$resumed_at") || e2e_fail "no game state from the host after the resume"
e2e_log "the clock stood at $at_stop s when the guest stopped, $frozen s frozen, $resumed_clock s on resuming"
[ $((at_stop - frozen)) -ge 0 ] && [ $((at_stop - frozen)) -le 2 ] || e2e_fail "the countdown ran on from $at_stop to $frozen s in the second before the freeze"
[ $((frozen - resumed_clock)) -ge 0 ] && [ $((frozen - resumed_clock)) -le 1 ] \
  || e2e_fail "the countdown went from $frozen s frozen to $resumed_clock s on resuming: it did not resume where it stood"
fight_running "$HOST_WID" host_after || e2e_fail "the host's clock does not run after the resume"
fight_running "$GUEST_WID" guest_after || e2e_fail "the guest's fight does not run after the resume"

e2e_log "the guest is killed"
kill -KILL "$(e2e_pid guest1)"
killed=$(now_ms)
e2e_wait_exit guest1 5
e2e_wait_shot 9 "$HOST_WID" "$E2E_TMP/host_end.png" disconnected_shown || e2e_fail "the host's end screen did not read \"Disconnected\" after its guest was killed"
took=$(( $(now_ms) - killed ))
e2e_log "the host's end screen after $took ms"
[ "$took" -ge 4800 ] && [ "$took" -le 7000 ] || e2e_fail "the host's end screen came after $took ms, not after 5 s of silence"
lan_stop "$CAP_A"
lan_stop "$CAP_B"

e2e_log "a restarted guest joins the host's new room"
# The end screen's first item, "LAN Games", leads back to the lobby with the name kept; the host creates a room again.
e2e_focus "$HOST_WID"
e2e_press Return
sleep 0.5
e2e_press Down Down Return
E2E_LAUNCH_PREFIX=(ip netns exec "$NS_B")
e2e_start_game guest2 "$E2E_ROOT"
E2E_LAUNCH_PREFIX=()
e2e_find_window guest2
GUEST_WID=$E2E_WID
xdotool windowmove "$GUEST_WID" 850 0
lobby_enter "$GUEST_WID" guestC 1
join_room
e2e_log "the restarted guest is in the new room"

"$E2E_PY" "$E2E_DIR/wm_close.py" "$GUEST_WID"
e2e_wait_exit guest2 10
e2e_expect_clean_exit guest2
"$E2E_PY" "$E2E_DIR/wm_close.py" "$HOST_WID"
e2e_wait_exit host1 10
e2e_expect_clean_exit host1
e2e_pass
