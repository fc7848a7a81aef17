#!/usr/bin/env bash
# Two games on two network namespaces joined by a veth pair: lobby, a network fight with a punch by the guest, leaving, and a guest that falls silent.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"

[ "$(id -u)" = 0 ] || e2e_fail "this test makes network namespaces and needs root (it runs inside the test's own namespace)"

NS_A="kvA$$"
NS_B="kvB$$"
E2E_CLEANUP_HOOKS+=("ip netns del $NS_A" "ip netns del $NS_B")
ip netns add "$NS_A" || e2e_fail "cannot make network namespace $NS_A"
ip netns add "$NS_B" || e2e_fail "cannot make network namespace $NS_B"
ip link add "$NS_A" type veth peer name "$NS_B" || e2e_fail "cannot make the veth pair"
ip link set "$NS_A" netns "$NS_A"
ip link set "$NS_B" netns "$NS_B"
ip -n "$NS_A" addr add 10.201.0.1/24 dev "$NS_A"
ip -n "$NS_B" addr add 10.201.0.2/24 dev "$NS_B"
for ns in "$NS_A" "$NS_B"; do
  ip -n "$ns" link set lo up
  ip -n "$ns" link set "$ns" up
  ip -n "$ns" route add 224.0.0.0/4 dev "$ns" || e2e_fail "no multicast route in $ns"
done

e2e_start_xvfb

# Lobby layout on 800 x 640: name field, "Join", "Create" at 40, 50, 60 % of the height; in a room the
# names stand at y 256 under "Host" (x 200) and "Joined" (x 600), the previews from y 320, the time label at 416.
NAME_BAND_HOST=(50 250 350 300)
NAME_BAND_GUEST=(450 250 750 300)
PREVIEW_LEFT=(200 310 400 400)
TIME_BAND=(0 410 800 450)
ROOM_ROW1=(0 250 800 300)

# start_pair TAG: starts host and guest games, one in each namespace, and places the guest's window right of the host's.
start_pair() {
  local tag=$1
  E2E_LAUNCH_PREFIX=(ip netns exec "$NS_A")
  e2e_start_game "host$tag" "$E2E_ROOT"
  E2E_LAUNCH_PREFIX=(ip netns exec "$NS_B")
  e2e_start_game "guest$tag" "$E2E_ROOT"
  E2E_LAUNCH_PREFIX=()
  e2e_find_window "host$tag"
  HOST_WID=$E2E_WID
  e2e_find_window "guest$tag"
  GUEST_WID=$E2E_WID
  xdotool windowmove "$GUEST_WID" 850 0
  xdotool windowmove "$HOST_WID" 0 0
  sleep 0.3
}

# lobby_enter WINDOW NAME ITEM_DOWNS: main menu "LAN", type the name, go down to "Join" (1) or "Create" (2), Return.
lobby_enter() {
  local wid=$1 name=$2 downs=$3 i
  e2e_focus "$wid"
  e2e_press Down Down Return
  sleep 0.4
  e2e_type "$name"
  for i in $(seq 1 "$downs"); do e2e_press Down; done
  e2e_press Return
}

room_listed() {
  [ "$(e2e_count "$1" "${ROOM_ROW1[@]}" $DARK)" -ge 50 ]
}

guest_shown_at_host() {
  [ "$(e2e_count "$1" "${NAME_BAND_GUEST[@]}" $DARK)" -ge 30 ]
}

host_shown_at_guest() {
  [ "$(e2e_count "$1" "${NAME_BAND_HOST[@]}" $DARK)" -ge 30 ]
}

# join_room: the guest opens the room list, waits for the host's room, selects it and joins; the host sees the guest's name.
join_room() {
  e2e_wait_shot 6 "$GUEST_WID" "$E2E_TMP/rooms.png" room_listed || e2e_fail "the host's room never showed in the guest's room list"
  e2e_focus "$GUEST_WID"
  e2e_press Down Return
  e2e_wait_shot 6 "$GUEST_WID" "$E2E_TMP/guest_room.png" host_shown_at_guest || e2e_fail "the guest's room view never showed the host's name"
  e2e_wait_shot 6 "$HOST_WID" "$E2E_TMP/host_room.png" guest_shown_at_host || e2e_fail "the host never saw the guest join"
}

# start_fight: the host goes down to "Start Game" from item ITEM and starts; both windows show the fight.
start_fight() {
  local downs=$1 i
  e2e_focus "$HOST_WID"
  for i in $(seq 1 "$downs"); do e2e_press Down; done
  e2e_press Return
  e2e_wait_shot 6 "$HOST_WID" "$E2E_TMP/host_fight.png" is_fight_screen || e2e_fail "the host did not enter the fight"
  e2e_wait_shot 6 "$GUEST_WID" "$E2E_TMP/guest_fight.png" is_fight_screen || e2e_fail "the guest did not enter the fight"
}

# The score line of an end screen that reads "Disconnected" is far wider than one like "2 - 0".
disconnected_shown() {
  local box left right
  is_menu_screen "$1" || return 1
  [ "$(e2e_count "$1" 0 20 800 90 $DARK)" -ge 100 ] || return 1
  box=$(e2e_bbox "$1" 0 125 800 170 $DARK)
  [ "$box" != none ] || return 1
  read -r left _ right _ <<<"$box"
  [ $((right - left)) -ge 180 ]
}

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
e2e_shot "$GUEST_WID" "$E2E_TMP/guest_pre.png"
e2e_shot "$HOST_WID" "$E2E_TMP/host_pre.png"
# The guest's punch start travels in one key message, and the host's read window keeps only the last of two
# key messages that arrive within one of its frames: a press can be lost, so the guest tries a few times.
for attempt in 1 2 3 4 5; do
  e2e_press space
  sleep 0.6
  e2e_shot "$GUEST_WID" "$E2E_TMP/guest_post.png"
  region_same "$E2E_TMP/guest_pre.png" "$E2E_TMP/guest_post.png" "${SCORE2_BOX[@]}" || break
done
e2e_log "the guest's punch landed at press $attempt"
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

disconnecting_shown() {
  [ "$(e2e_count "$1" 0 310 800 370 $RED)" -ge 30 ]
}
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
