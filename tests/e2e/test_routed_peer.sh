#!/usr/bin/env bash
# Host and guest on two subnets behind a router that forwards no multicast: without --peer the guest hears no room;
# with the host started with --peer at the guest (given by name), the guest lists the room, joins, and a bout runs.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"
source "$(dirname "$0")/lan_lib.sh"

NS_H="kvH$$"
NS_G="kvG$$"
NS_R="kvR$$"
IP_H=10.210.1.2
IP_G=10.210.2.2
GUEST_NAME=guestbox

lan_make_routed_namespaces() {
  local ns
  E2E_CLEANUP_HOOKS+=("ip netns del $NS_H" "ip netns del $NS_G" "ip netns del $NS_R" "rm -rf /etc/netns/$NS_H")
  for ns in "$NS_H" "$NS_G" "$NS_R"; do
    ip netns add "$ns" || e2e_fail "cannot make network namespace $ns"
    ip -n "$ns" link set lo up
  done
  ip link add "$NS_H" type veth peer name "${NS_H}r" || e2e_fail "cannot make a veth pair"
  ip link add "$NS_G" type veth peer name "${NS_G}r" || e2e_fail "cannot make a veth pair"
  ip link set "$NS_H" netns "$NS_H"
  ip link set "$NS_G" netns "$NS_G"
  ip link set "${NS_H}r" netns "$NS_R"
  ip link set "${NS_G}r" netns "$NS_R"
  ip -n "$NS_H" addr add "$IP_H/24" dev "$NS_H"
  ip -n "$NS_G" addr add "$IP_G/24" dev "$NS_G"
  ip -n "$NS_R" addr add 10.210.1.1/24 dev "${NS_H}r"
  ip -n "$NS_R" addr add 10.210.2.1/24 dev "${NS_G}r"
  for ns in "$NS_H" "$NS_G"; do ip -n "$ns" link set "$ns" up; done
  ip -n "$NS_R" link set "${NS_H}r" up
  ip -n "$NS_R" link set "${NS_G}r" up
  # Each side reaches the other, and the group, only through the router, which routes unicast and nothing else.
  ip -n "$NS_H" route add default via 10.210.1.1 || e2e_fail "no default route in $NS_H"
  ip -n "$NS_G" route add default via 10.210.2.1 || e2e_fail "no default route in $NS_G"
  ip netns exec "$NS_R" sysctl -qw net.ipv4.ip_forward=1 || e2e_fail "the router does not forward"
  # The guest's machine name as the host knows it; any other name is looked up on the host's own loopback only.
  mkdir -p "/etc/netns/$NS_H"
  printf '127.0.0.1 localhost\n%s %s\n' "$IP_G" "$GUEST_NAME" >"/etc/netns/$NS_H/hosts"
  printf 'nameserver 127.0.0.1\n' >"/etc/netns/$NS_H/resolv.conf"
}

# start_in TAG NS X ARGS...: one game in NS with ARGS, its window at x X; leaves the window id in E2E_WID.
start_in() {
  local tag=$1 ns=$2 x=$3
  shift 3
  E2E_LAUNCH_PREFIX=(ip netns exec "$ns")
  e2e_start_game "$tag" "$E2E_ROOT" "$@"
  E2E_LAUNCH_PREFIX=()
  e2e_find_window "$tag"
  xdotool windowmove "$E2E_WID" "$x" 0
  sleep 0.3
}

# The host's own room view: its name under "Host" and the time label at 65 % of the height.
in_own_room() {
  [ "$(e2e_count "$1" "${NAME_BAND_HOST[@]}" $DARK)" -ge 30 ] && [ "$(e2e_count "$1" 0 410 800 450 $DARK)" -ge 30 ]
}

lan_make_routed_namespaces
e2e_start_xvfb

e2e_log "without --peer: the room does not cross the router"
start_in guest "$NS_G" 850
GUEST_WID=$E2E_WID
start_in host1 "$NS_H" 0
HOST_WID=$E2E_WID
lobby_enter "$HOST_WID" hostH 2
e2e_wait_shot 5 "$HOST_WID" "$E2E_TMP/host1_room.png" in_own_room || e2e_fail "the host did not open its room"
lobby_enter "$GUEST_WID" guestG 1
end=$(( $(date +%s%N) + 3000000000 ))
shots=0
while [ "$(date +%s%N)" -lt "$end" ]; do
  e2e_shot "$GUEST_WID" "$E2E_TMP/nothing.png"
  room_listed "$E2E_TMP/nothing.png" && e2e_fail "the guest listed a room that only multicast could have brought"
  shots=$((shots + 1))
  sleep 0.2
done
e2e_log "no room listed in 3 s ($shots screenshots)"
"$E2E_PY" "$E2E_DIR/wm_close.py" "$HOST_WID"
e2e_wait_exit host1 10
e2e_expect_clean_exit host1

e2e_log "with --peer: the host names the guest's machine"
start_in host2 "$NS_H" 0 --peer "$GUEST_NAME" 1024 --peer nosuch.invalid 768
HOST_WID=$E2E_WID
[ "$(e2e_window_size "$HOST_WID")" = 1024x768 ] || e2e_fail "the window size did not hold between the --peer options"
"$E2E_PY" "$E2E_DIR/wm_close.py" "$HOST_WID"
e2e_wait_exit host2 10
e2e_expect_clean_exit host2
e2e_expect_lines host2 "Could not resolve peer nosuch.invalid: "
grep -q "Could not resolve peer $GUEST_NAME" "$(e2e_out host2)" && e2e_fail "the name in the namespace's hosts file did not resolve"

start_in host3 "$NS_H" 0 --peer "$GUEST_NAME"
HOST_WID=$E2E_WID
lobby_enter "$HOST_WID" hostH 2
created=$(date +%s%N)
lan_raise_pair
e2e_wait_shot 8 "$GUEST_WID" "$E2E_TMP/rooms.png" room_listed || e2e_fail "the room never reached the guest across the router"
listing_ms=$(( ($(date +%s%N) - created) / 1000000 ))
e2e_log "the guest across the router listed the room $listing_ms ms after the host created it"
[ "$listing_ms" -le 4000 ] || e2e_fail "the room took $listing_ms ms to reach the guest, more than four announcements"

e2e_focus "$GUEST_WID"
e2e_press Down Return
e2e_wait_shot 6 "$GUEST_WID" "$E2E_TMP/guest_room.png" host_shown_at_guest || e2e_fail "the guest's room view never showed the host's name"
e2e_wait_shot 6 "$HOST_WID" "$E2E_TMP/host_room.png" guest_shown_at_host || e2e_fail "the host never saw the guest join"

# A one-minute bout (item 1 from 02:00 to 01:00), then "Start Game".
e2e_focus "$HOST_WID"
e2e_press Down Return
start_fight 1
started=$(date +%s)

# The guest walks its boxer (fighter 2) and punches; both screens show the walk and the points.
e2e_focus "$GUEST_WID"
align_fighters "$GUEST_WID" 2 Up Down
e2e_shot "$HOST_WID" "$E2E_TMP/host_aligned.png"
e2e_hold 1.2 Left
sleep 0.2
e2e_shot "$GUEST_WID" "$E2E_TMP/guest_pre.png"
e2e_shot "$HOST_WID" "$E2E_TMP/host_pre.png"
read -r aligned_left _ <<<"$(fighter_box "$E2E_TMP/host_aligned.png" $F2)"
read -r walked_left _ <<<"$(fighter_box "$E2E_TMP/host_pre.png" $F2)"
e2e_log "on the host's screen the guest's boxer walked from x $aligned_left to $walked_left"
[ "$walked_left" -lt "$aligned_left" ] || e2e_fail "the guest's walk did not reach the host's screen"
# Standing still, the guest's boxer stands where the host put it: the guest shows the host's state.
same_place() {
  e2e_shot "$HOST_WID" "$E2E_TMP/host_still.png"
  [ "$(fighter_box "$1" $F2)" = "$(fighter_box "$E2E_TMP/host_still.png" $F2)" ]
}
e2e_wait_shot 3 "$GUEST_WID" "$E2E_TMP/guest_still.png" same_place || e2e_fail "the guest's boxer stands in \
different places on the two screens: $(fighter_box "$E2E_TMP/guest_still.png" $F2) and $(fighter_box "$E2E_TMP/host_still.png" $F2)"
guest_punches_until_it_scores
sleep 0.3
e2e_shot "$HOST_WID" "$E2E_TMP/host_post.png"
region_same "$E2E_TMP/host_pre.png" "$E2E_TMP/host_post.png" "${SCORE2_BOX[@]}" \
  && e2e_fail "the guest's punch did not score on the host's screen"

e2e_log "waiting for the end of the one-minute bout"
left=$(( 55 - ($(date +%s) - started) ))
[ "$left" -gt 0 ] && sleep "$left"
e2e_wait_shot 20 "$HOST_WID" "$E2E_TMP/host_end.png" score_end_shown || e2e_fail "the host's bout did not end with a score"
e2e_wait_shot 10 "$GUEST_WID" "$E2E_TMP/guest_end.png" score_end_shown || e2e_fail "the guest's bout did not end with a score"
region_same "$E2E_TMP/host_end.png" "$E2E_TMP/guest_end.png" "${END_SCORE_BOX[@]}" \
  || e2e_fail "the two end screens show different scores"

"$E2E_PY" "$E2E_DIR/wm_close.py" "$GUEST_WID"
e2e_wait_exit guest 10
e2e_expect_clean_exit guest
"$E2E_PY" "$E2E_DIR/wm_close.py" "$HOST_WID"
e2e_wait_exit host3 10
e2e_expect_clean_exit host3

e2e_pass
