#!/usr/bin/env bash
# A machine with loopback only: the game starts, "2 Player" plays, the lobby says LAN play needs a network; once a
# network comes up while the game runs, choosing "LAN" again lists another game's room.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"
source "$(dirname "$0")/lan_lib.sh"

NS_LONE="kvO$$"
NS_OTHER="kvP$$"
IP_LONE=10.203.0.1
IP_OTHER=10.203.0.2
BG="20 170 40"
# The lobby's line about the network stands centred at 40 % of the height, one line of the normal font.
LINE_BAND=(0 256 800 290)

E2E_CLEANUP_HOOKS+=("ip netns del $NS_LONE" "ip netns del $NS_OTHER")
ip netns add "$NS_LONE" || e2e_fail "cannot make network namespace $NS_LONE"
ip -n "$NS_LONE" link set lo up

e2e_start_xvfb
E2E_LAUNCH_PREFIX=(ip netns exec "$NS_LONE")
e2e_start_game lone "$E2E_ROOT"
E2E_LAUNCH_PREFIX=()
e2e_find_window lone
LONE_WID=$E2E_WID
xdotool windowmove "$LONE_WID" 0 0
e2e_wait_shot 5 "$LONE_WID" "$E2E_TMP/menu.png" is_main_menu || e2e_fail "no main menu without a network"
e2e_expect_lines lone "Setsockopt add multicast membership failed - 19" "Could not initiate networking stack."
grep -q 'Failed to init game!' "$(e2e_out lone)" && e2e_fail "the game reported a failed start without a network"

e2e_log "\"2 Player\": both boxers walk"
e2e_focus "$LONE_WID"
e2e_press Down Return
e2e_wait_shot 5 "$LONE_WID" "$E2E_TMP/fight0.png" is_fight_screen || e2e_fail "\"2 Player\" did not open the fight screen"
read -r left1 _ <<<"$(fighter_box "$E2E_TMP/fight0.png" $F1)"
read -r left2 _ <<<"$(fighter_box "$E2E_TMP/fight0.png" $F2)"
# On rows of their own the two walk toward each other without meeting.
e2e_hold 0.6 Right a
e2e_shot "$LONE_WID" "$E2E_TMP/fight1.png"
read -r moved1 _ <<<"$(fighter_box "$E2E_TMP/fight1.png" $F1)"
read -r moved2 _ <<<"$(fighter_box "$E2E_TMP/fight1.png" $F2)"
e2e_log "fighter 1 from x $left1 to $moved1, fighter 2 from x $left2 to $moved2"
[ "$moved1" -gt "$left1" ] || e2e_fail "fighter 1 did not walk right"
[ "$moved2" -lt "$left2" ] || e2e_fail "fighter 2 did not walk left"
e2e_press Escape
sleep 0.3
e2e_press Down Down Return
e2e_wait_shot 5 "$LONE_WID" "$E2E_TMP/menu2.png" is_main_menu || e2e_fail "\"Quit\" did not return to the main menu"

# The title, the one line, and nothing else: no arrows, no name field.
offline_shown() {
  [ "$(e2e_count "$1" "${LINE_BAND[@]}" $DARK)" -ge 100 ] || return 1
  [ "$(e2e_count "$1" 0 100 800 250 $BG)" -eq $((800 * 150)) ] || return 1
  [ "$(e2e_count "$1" 0 296 800 640 $BG)" -eq $((800 * 344)) ]
}
e2e_log "the lobby without a network"
e2e_press Down Down Return
e2e_wait_shot 5 "$LONE_WID" "$E2E_TMP/offline.png" offline_shown || e2e_fail "the lobby did not show its one line about the network"
[ "$(grep -c 'Setsockopt add multicast membership failed - 19' "$(e2e_out lone)")" = 2 ] \
  || e2e_fail "choosing \"LAN\" did not try the socket again"
# Keys other than Escape do nothing here; Escape goes back.
e2e_press Down Return
e2e_shot "$LONE_WID" "$E2E_TMP/offline2.png"
offline_shown "$E2E_TMP/offline2.png" || e2e_fail "a key other than Escape changed the lobby without a network"
e2e_press Escape
e2e_wait_shot 5 "$LONE_WID" "$E2E_TMP/menu3.png" is_main_menu || e2e_fail "Escape did not leave the lobby without a network"

e2e_log "a network comes up while the game runs"
ip netns add "$NS_OTHER" || e2e_fail "cannot make network namespace $NS_OTHER"
ip link add "$NS_LONE" type veth peer name "$NS_OTHER" || e2e_fail "cannot make the veth pair"
ip link set "$NS_LONE" netns "$NS_LONE"
ip link set "$NS_OTHER" netns "$NS_OTHER"
ip -n "$NS_LONE" addr add "$IP_LONE/24" dev "$NS_LONE"
ip -n "$NS_OTHER" addr add "$IP_OTHER/24" dev "$NS_OTHER"
for ns in "$NS_LONE" "$NS_OTHER"; do
  ip -n "$ns" link set lo up
  ip -n "$ns" link set "$ns" up
  ip -n "$ns" route add 224.0.0.0/4 dev "$ns" || e2e_fail "no multicast route in $ns"
done

E2E_LAUNCH_PREFIX=(ip netns exec "$NS_OTHER")
e2e_start_game other "$E2E_ROOT"
E2E_LAUNCH_PREFIX=()
e2e_find_window other
HOST_WID=$E2E_WID
GUEST_WID=$LONE_WID
xdotool windowmove "$HOST_WID" 850 0
lobby_enter "$HOST_WID" hostP 2
lines_before=$(wc -l <"$(e2e_out lone)")
lobby_enter "$GUEST_WID" loneO 1
listed_at=$(date +%s%N)
lan_raise_pair
e2e_wait_shot 8 "$GUEST_WID" "$E2E_TMP/rooms.png" room_listed || e2e_fail "the other game's room never showed once the network was up"
e2e_log "the room showed $(( ($(date +%s%N) - listed_at) / 1000000 )) ms after the room list opened"
[ "$(wc -l <"$(e2e_out lone)")" = "$lines_before" ] || e2e_fail "the lobby reported a failure once the network was up"

"$E2E_PY" "$E2E_DIR/wm_close.py" "$LONE_WID"
e2e_wait_exit lone 10
e2e_expect_clean_exit lone
"$E2E_PY" "$E2E_DIR/wm_close.py" "$HOST_WID"
e2e_wait_exit other 10
e2e_expect_clean_exit other

e2e_pass
