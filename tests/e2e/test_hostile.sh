#!/usr/bin/env bash
# Bad datagrams from strangers and from the peer's own address, in every lobby and fight role: the game runs on, answers nothing, changes nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"
source "$(dirname "$0")/lan_lib.sh"

HOSTILE=("$E2E_PY" "$E2E_DIR/hostile.py")

# Datagrams a second from each of the two senders: below what a lobby or a fight reads, so the game's socket never
# overflows and every datagram of a table is read (attack_both checks the socket's drop count). A fight's read window
# takes at most two datagrams of its letter from the peer's address a frame, and the peer sends one a frame itself.
LOBBY_RATE=150
FIGHT_RATE=30

# attack NS SITUATION KIND SOURCE TARGET ROOM LAST RATE [group]: the table of bad datagrams from SOURCE, sent from inside NS.
attack() {
  local ns=$1
  shift
  ip netns exec "$ns" timeout 40 "${HOSTILE[@]}" table "$@" || e2e_fail "the hostile sender failed ($*)"
}

# attack_both TARGET_NS TARGET_IP SITUATION ROOM LAST RATE: the tables from the stranger and from the peer's own
# address at once, both sent from the other namespace; returns once both are sent and all is read.
attack_both() {
  local target_ns=$1 target=$2 situation=$3 room=$4 last=$5 rate=$6 from_ns stranger peer p1 p2 drops
  if [ "$target_ns" = "$NS_A" ]; then from_ns=$NS_B stranger=$STRANGER_B peer=$IP_B; else from_ns=$NS_A stranger=$STRANGER_A peer=$IP_A; fi
  drops=$(udp_drops "$target_ns")
  attack "$from_ns" "$situation" foreign "$stranger" "$target" "$room" "$last" "$rate" group &
  p1=$!
  attack "$from_ns" "$situation" peer "$peer" "$target" "$room" "$last" "$rate" &
  p2=$!
  wait "$p1" || e2e_fail "the stranger's table ($situation) was not sent"
  wait "$p2" || e2e_fail "the peer-address table ($situation) was not sent"
  wait_drained "$target_ns" 20 || e2e_fail "the game ($situation) did not read the datagrams waiting for it"
  [ "$(udp_drops "$target_ns")" = "$drops" ] || e2e_fail "datagrams of the table ($situation) overflowed the game's socket: it read them slower than they came"
}

# flood_one TARGET_NS TARGET_IP SITUATION ROOM: 10000 of the stranger's datagrams in one second.
flood_one() {
  local target_ns=$1 target=$2 situation=$3 room=$4 from_ns stranger
  if [ "$target_ns" = "$NS_A" ]; then from_ns=$NS_B stranger=$STRANGER_B; else from_ns=$NS_A stranger=$STRANGER_A; fi
  ip netns exec "$from_ns" timeout 30 "${HOSTILE[@]}" flood "$situation" "$stranger" "$target" "$room" 10000 1 \
    || e2e_fail "the flood ($situation) failed"
}

send() {
  local ns=$1
  shift
  ip netns exec "$ns" timeout 5 "${HOSTILE[@]}" send "$@" || e2e_fail "sending a message failed ($*)"
}

# expect_sent CAPTURE KIND...: the game sent only these kinds of datagram (letter@destination), each at least once.
expect_sent() {
  local what=$1 file=$2 report
  shift 2
  report=$("${HOSTILE[@]}" expect "$file" "$@") || e2e_fail "$what: $report"
  e2e_log "$what: $report"
}

alive() {
  local name
  for name in "$@"; do
    e2e_not_running "$(e2e_pid "$name")" && e2e_fail "game '$name' died"
    e2e_expect_no_sanitizer_report "$name"
  done
  return 0
}

# watch_during SECONDS WINDOW FILE CHECK: screenshots for SECONDS; every one must pass CHECK.
watch_during() {
  local seconds=$1 wid=$2 file=$3 check=$4 end
  end=$(( $(date +%s%N) + seconds * 1000000000 ))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    e2e_shot "$wid" "$file"
    "$check" "$file" || return 1
    sleep 0.2
  done
  return 0
}

# Browsing: exactly the real host's room, in the first row as first heard, nothing below it.
only_real_room() {
  region_same "$E2E_TMP/rooms_before.png" "$1" "${ROOM_ROW1[@]}" && [ "$(e2e_count "$1" "${ROOMS_BELOW_FIRST[@]}" $DARK)" -eq 0 ]
}

# A host without a guest: "?" (dimmed, never in the dark text colour) where the guest's name would be.
no_guest() {
  [ "$(e2e_count "$1" "${NAME_BAND_GUEST[@]}" $DARK)" -eq 0 ] && region_same "$E2E_TMP/host_alone_before.png" "$1" 0 0 800 640
}

# The whole window as it was before the attack.
unchanged() {
  region_same "$BEFORE" "$1" 0 0 800 640
}

# fighter_places WINDOW TAG COLOUR...: "top right bottom" of the fighter in that colour in a few shots over a second,
# one per line. An idle boxer facing left flexes its arms now and then, which moves only its left edge.
fighter_places() {
  local wid=$1 tag=$2 i shot
  shift 2
  for i in 1 2 3 4 5; do
    shot="$E2E_TMP/place_${tag}_$i.png"
    e2e_shot "$wid" "$shot"
    fighter_box "$shot" "$@" | cut -d' ' -f2-
    sleep 0.15
  done | sort -u
}

lan_make_namespaces
e2e_start_xvfb
start_pair 1

# ---------------------------------------------------------------- browsing, and a host without a guest
e2e_log "stage 1: a room list (guest's game) and a host without a guest"
lan_capture CAP_A "$NS_A" "$E2E_TMP/host_alone.jsonl"
lan_capture CAP_B "$NS_B" "$E2E_TMP/browsing.jsonl"
lobby_enter "$HOST_WID" hostA 2
lobby_enter "$GUEST_WID" guestB 1
e2e_wait_shot 8 "$GUEST_WID" "$E2E_TMP/rooms_before.png" room_listed || e2e_fail "the host's room never showed in the room list"
sleep 1.2
e2e_shot "$GUEST_WID" "$E2E_TMP/rooms_before.png"
e2e_shot "$HOST_WID" "$E2E_TMP/host_alone_before.png"
BEFORE=$E2E_TMP/host_alone_before.png
ROOM=$("${HOSTILE[@]}" room "$E2E_TMP/host_alone.jsonl") || e2e_fail "no announcement of the host's room was seen"
e2e_log "the host's room id is $ROOM"

attack_both "$NS_B" "$IP_B" browsing "$ROOM" 0 "$LOBBY_RATE" &
P1=$!
attack_both "$NS_A" "$IP_A" host_alone "$ROOM" 0 "$LOBBY_RATE" &
P2=$!
while ! e2e_not_running "$P1"; do
  e2e_shot "$GUEST_WID" "$E2E_TMP/rooms_during.png"
  only_real_room "$E2E_TMP/rooms_during.png" || e2e_fail "the room list showed more or less than the real room while bad datagrams came (rooms_during.png)"
  e2e_shot "$HOST_WID" "$E2E_TMP/host_alone_during.png"
  no_guest "$E2E_TMP/host_alone_during.png" || e2e_fail "the host without a guest changed its room view while bad datagrams came (host_alone_during.png)"
  sleep 0.2
done
wait "$P1" || exit 1
wait "$P2" || exit 1
e2e_shot "$GUEST_WID" "$E2E_TMP/rooms_after.png"
only_real_room "$E2E_TMP/rooms_after.png" || e2e_fail "the room list changed after the bad datagrams"
watch_during 1 "$HOST_WID" "$E2E_TMP/host_alone_after.png" no_guest || e2e_fail "the host without a guest changed its room view after the bad datagrams"

# Cancels naming the room with one character too many, again and again: the listed room stays.
ip netns exec "$NS_A" timeout 10 "${HOSTILE[@]}" repeat "$STRANGER_A" "$IP_B" 40 2 h "${ROOM}X" evil &
P1=$!
watch_during 2 "$GUEST_WID" "$E2E_TMP/rooms_cancel.png" only_real_room || e2e_fail "a cancel for a longer room id took the real room off the list"
wait "$P1"
alive host1 guest1

e2e_log "stage 1: a flood of 10000 datagrams in one second on each"
flood_one "$NS_B" "$IP_B" browsing "$ROOM" &
P1=$!
flood_one "$NS_A" "$IP_A" host_alone "$ROOM" &
P2=$!
watch_during 1 "$GUEST_WID" "$E2E_TMP/rooms_flood.png" only_real_room || e2e_fail "the room list changed during the flood"
wait "$P1" "$P2"
wait_drained "$NS_B" 20 || e2e_fail "the room list never read the flood away"
wait_drained "$NS_A" 20 || e2e_fail "the host never read the flood away"
e2e_shot "$GUEST_WID" "$E2E_TMP/rooms_after.png"
only_real_room "$E2E_TMP/rooms_after.png" || e2e_fail "the room list changed after the flood"
watch_during 1 "$HOST_WID" "$E2E_TMP/host_alone_flood.png" no_guest || e2e_fail "the host without a guest changed its room view after the flood"
alive host1 guest1
lan_stop "$CAP_A"
lan_stop "$CAP_B"
expect_sent "the host without a guest" "$E2E_TMP/host_alone.jsonl" "a@$GROUP"
expect_sent "the browsing player" "$E2E_TMP/browsing.jsonl"

# Both senders do reach both games: well-formed messages from them take effect.
send "$NS_A" "$STRANGER_A" "$IP_B" a STRANGE1 visitor "" 90 1 2
send "$NS_A" "$IP_A" "$IP_B" a STRANGE2 visitor "" 90 1 2
three_rooms() {
  [ "$(e2e_count "$1" 100 250 700 460 $DARK)" -gt 0 ] && [ "$(e2e_count "$1" 100 378 700 428 $DARK)" -ge 50 ]
}
e2e_wait_shot 3 "$GUEST_WID" "$E2E_TMP/rooms_three.png" three_rooms || e2e_fail "well-formed announcements of two more rooms were not listed"
send "$NS_A" "$STRANGER_A" "$IP_B" h STRANGE1 visitor
send "$NS_A" "$IP_A" "$IP_B" h STRANGE2 visitor
e2e_wait_shot 3 "$GUEST_WID" "$E2E_TMP/rooms_one.png" only_real_room || e2e_fail "cancelling the two rooms did not leave the real room alone"
send "$NS_B" "$STRANGER_B" "$IP_A" b "$ROOM" visitor
e2e_wait_shot 3 "$HOST_WID" "$E2E_TMP/host_visitor.png" guest_shown_at_host || e2e_fail "a well-formed join for the room did not seat its sender"
send "$NS_B" "$STRANGER_B" "$IP_A" i "$ROOM" visitor
e2e_wait_shot 3 "$HOST_WID" "$E2E_TMP/host_alone_again.png" no_guest || e2e_fail "the seated sender's leave did not free the seat"

# ---------------------------------------------------------------- a host with a guest, and a guest in a room
e2e_log "stage 2: the guest joins; a host with a guest and a guest in a room"
e2e_focus "$GUEST_WID"
e2e_press Down Return
e2e_wait_shot 6 "$GUEST_WID" "$E2E_TMP/guest_room.png" host_shown_at_guest || e2e_fail "the guest's room view never showed the host's name"
e2e_wait_shot 6 "$HOST_WID" "$E2E_TMP/host_room.png" guest_shown_at_host || e2e_fail "the host never saw the guest join"
# The guest's name comes back in the host's next announcement; then both views stand still.
sleep 1.5
e2e_shot "$HOST_WID" "$E2E_TMP/host_guest_before.png"
e2e_shot "$GUEST_WID" "$E2E_TMP/guest_room_before.png"
lan_capture CAP_A "$NS_A" "$E2E_TMP/host_guest.jsonl"
lan_capture CAP_B "$NS_B" "$E2E_TMP/guest_room.jsonl"
host_guest_same() { BEFORE=$E2E_TMP/host_guest_before.png unchanged "$1"; }
guest_room_same() { BEFORE=$E2E_TMP/guest_room_before.png unchanged "$1"; }

attack_both "$NS_A" "$IP_A" host_guest "$ROOM" 0 "$LOBBY_RATE" &
P1=$!
attack_both "$NS_B" "$IP_B" guest_room "$ROOM" 0 "$LOBBY_RATE" &
P2=$!
while ! e2e_not_running "$P2"; do
  e2e_shot "$HOST_WID" "$E2E_TMP/host_guest_during.png"
  host_guest_same "$E2E_TMP/host_guest_during.png" || e2e_fail "the host's room view changed while bad datagrams came (host_guest_during.png)"
  e2e_shot "$GUEST_WID" "$E2E_TMP/guest_room_during.png"
  guest_room_same "$E2E_TMP/guest_room_during.png" || e2e_fail "the guest's room view changed while bad datagrams came (guest_room_during.png)"
  sleep 0.2
done
wait "$P1" || exit 1
wait "$P2" || exit 1
alive host1 guest1

e2e_log "stage 2: a flood of 10000 datagrams in one second on each"
flood_one "$NS_A" "$IP_A" host_guest "$ROOM" &
P1=$!
flood_one "$NS_B" "$IP_B" guest_room "$ROOM" &
P2=$!
wait "$P1" "$P2"
wait_drained "$NS_A" 20 || e2e_fail "the host never read the flood away"
wait_drained "$NS_B" 20 || e2e_fail "the guest never read the flood away"
watch_during 2 "$HOST_WID" "$E2E_TMP/host_guest_flood.png" host_guest_same || e2e_fail "the host's room view changed after the flood"
watch_during 1 "$GUEST_WID" "$E2E_TMP/guest_room_flood.png" guest_room_same || e2e_fail "the guest's room view changed after the flood"
alive host1 guest1
lan_stop "$CAP_A"
lan_stop "$CAP_B"
expect_sent "the host with a guest" "$E2E_TMP/host_guest.jsonl" "a@$GROUP"
expect_sent "the guest in a room" "$E2E_TMP/guest_room.jsonl" "b@$IP_A"

# The peer's own address is heard: the guest's leave frees the seat, and its next join takes it again.
# The real guest is held still meanwhile: its join, once a second, would otherwise take the seat back
# before a screenshot under load could see it free.
no_guest_name() { [ "$(e2e_count "$1" "${NAME_BAND_GUEST[@]}" $DARK)" -eq 0 ]; }
kill -STOP "$(e2e_pid guest1)"
send "$NS_B" "$IP_B" "$IP_A" i "$ROOM" guestB
seat_freed=1
e2e_wait_shot 3 "$HOST_WID" "$E2E_TMP/host_left.png" no_guest_name || seat_freed=0
kill -CONT "$(e2e_pid guest1)"
[ "$seat_freed" = 1 ] || e2e_fail "a leave from the guest's address did not free the seat"
e2e_wait_shot 4 "$HOST_WID" "$E2E_TMP/host_rejoined.png" guest_shown_at_host || e2e_fail "the guest's next join did not take the seat again"

# ---------------------------------------------------------------- the host's fight and the guest's fight
e2e_log "stage 3: the fight, on the host and on the guest"
start_fight 2
lan_capture CAP_A "$NS_A" "$E2E_TMP/host_fight.jsonl"
lan_capture CAP_B "$NS_B" "$E2E_TMP/guest_fight.jsonl"
sleep 1
LAST_E=$("${HOSTILE[@]}" last_number "$E2E_TMP/host_fight.jsonl" e)
LAST_F=$("${HOSTILE[@]}" last_number "$E2E_TMP/guest_fight.jsonl" f)
e2e_log "message numbers so far: host $LAST_E, guest $LAST_F"
e2e_shot "$HOST_WID" "$E2E_TMP/host_fight_before.png"
e2e_shot "$GUEST_WID" "$E2E_TMP/guest_fight_before.png"
fighter_places "$HOST_WID" f2_before $F2 >"$E2E_TMP/f2_before.txt"

# Old key presses from the guest's address would walk the guest's boxer up and left and punch; old states from the
# host's address would end the guest's fight with 99 points each and no time left.
attack_both "$NS_A" "$IP_A" host_fight "$ROOM" "$LAST_F" "$FIGHT_RATE" &
P1=$!
attack_both "$NS_B" "$IP_B" guest_fight "$ROOM" "$LAST_E" "$FIGHT_RATE" &
P2=$!
wait "$P1" || exit 1
wait "$P2" || exit 1
fight_running "$HOST_WID" host || e2e_fail "the host's fight stopped after bad datagrams"
fight_running "$GUEST_WID" guest || e2e_fail "the guest's fight stopped after bad datagrams"

e2e_log "stage 3: a flood of 10000 datagrams in one second on each"
flood_one "$NS_A" "$IP_A" host_fight "$ROOM" &
P1=$!
flood_one "$NS_B" "$IP_B" guest_fight "$ROOM" &
P2=$!
sleep 0.3
fight_running "$HOST_WID" host_flood || e2e_fail "the host's fight stopped during the flood (run_host_flood_1.png)"
fight_running "$GUEST_WID" guest_flood || e2e_fail "the guest's fight stopped during the flood (run_guest_flood_1.png)"
wait "$P1" "$P2"
wait_drained "$NS_A" 10 || e2e_fail "the host never read the flood away"
wait_drained "$NS_B" 10 || e2e_fail "the guest never read the flood away"
# The guest ends its fight two seconds after its end test passes; it must still be fighting after that.
sleep 2
for side in host guest; do
  wid=$HOST_WID
  [ "$side" = guest ] && wid=$GUEST_WID
  fight_running "$wid" "${side}_after" || e2e_fail "the $side's fight stopped after the flood"
  after="$E2E_TMP/run_${side}_after_1.png"
  region_same "$E2E_TMP/${side}_fight_before.png" "$after" "${SCORE1_BOX[@]}" || e2e_fail "fighter 1's score changed on the $side"
  region_same "$E2E_TMP/${side}_fight_before.png" "$after" "${SCORE2_BOX[@]}" || e2e_fail "fighter 2's score changed on the $side"
done
fighter_places "$HOST_WID" f2_after $F2 >"$E2E_TMP/f2_after.txt"
grep -qv none "$E2E_TMP/f2_after.txt" || e2e_fail "fighter 2 not found on the host"
moved=$(grep -vxF -f "$E2E_TMP/f2_before.txt" "$E2E_TMP/f2_after.txt") \
  && e2e_fail "the guest's boxer moved on the host, to $moved; it stood at $(tr '\n' ';' <"$E2E_TMP/f2_before.txt")"
alive host1 guest1
lan_stop "$CAP_A"
lan_stop "$CAP_B"
expect_sent "the host's fight" "$E2E_TMP/host_fight.jsonl" "e@$IP_B"
expect_sent "the guest's fight" "$E2E_TMP/guest_fight.jsonl" "f@$IP_A"

# The peer's own address is heard in a fight too: a leave from it ends each fight on "Disconnected".
send "$NS_A" "$IP_A" "$IP_B" i "$ROOM" hostA
e2e_wait_shot 4 "$GUEST_WID" "$E2E_TMP/guest_end.png" disconnected_shown || e2e_fail "a leave from the host's address did not end the guest's fight"
send "$NS_B" "$IP_B" "$IP_A" i "$ROOM" guestB
e2e_wait_shot 4 "$HOST_WID" "$E2E_TMP/host_end.png" disconnected_shown || e2e_fail "a leave from the guest's address did not end the host's fight"

for name in guest1 host1; do
  wid=$HOST_WID
  [ "$name" = guest1 ] && wid=$GUEST_WID
  "$E2E_PY" "$E2E_DIR/wm_close.py" "$wid"
  e2e_wait_exit "$name" 10
  e2e_expect_clean_exit "$name"
done
e2e_pass
