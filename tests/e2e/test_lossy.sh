#!/usr/bin/env bash
# Two LAN bouts of 60 s at once: one with a fifth of all datagrams lost each way (and the start's acknowledgement always lost), one through a relay that duplicates and reorders; both end on both machines with the same score.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"
source "$(dirname "$0")/lan_lib.sh"

command -v nft >/dev/null || e2e_fail "nft is missing: this test needs the package nftables"

# Bout 1 on namespaces A (host) and B (guest), joined by one veth pair.
lan_make_namespaces
for ns in "$NS_A" "$NS_B"; do
  ip netns exec "$ns" nft add table inet kv || e2e_fail "nftables does not work in $ns"
  ip netns exec "$ns" nft add chain inet kv in '{ type filter hook input priority 0; }'
  ip netns exec "$ns" nft add rule inet kv in udp dport 5555 numgen random mod 100 '<' 20 drop \
    || e2e_fail "cannot drop datagrams at random in $ns"
done
# The guest answers the start once; here that answer never reaches the host, which must still start.
ip netns exec "$NS_A" nft add rule inet kv in udp dport 5555 @th,64,8 0x64 drop || e2e_fail "cannot drop the start's acknowledgement"

# Bout 2 on namespaces C (host) and D (guest), each wired to the relay in M.
NS_C="kvC$$"
NS_D="kvD$$"
NS_M="kvM$$"
IP_C=10.203.0.1
IP_D=10.203.0.2
lan_make_relayed_namespaces "$NS_C" "$NS_D" "$NS_M" "$IP_C" "$IP_D"
RELAY_STATS="$E2E_TMP/relay.json"
lan_helper RELAY "$NS_M" "$E2E_PY" "$E2E_DIR/dup_relay.py" "${NS_C}m" "${NS_D}m" 25 60 280 "$RELAY_STATS"

e2e_start_xvfb
start_pair 1
HOST1=$HOST_WID
GUEST1=$GUEST_WID
start_pair 2 "$NS_C" "$NS_D"
HOST2=$HOST_WID
GUEST2=$GUEST_WID

# The guest's punch travels as a key message; it may take a few presses for one to land.
guest_punch() {
  local attempt
  e2e_focus "$GUEST_WID"
  e2e_shot "$GUEST_WID" "$E2E_TMP/gpunch_pre.png"
  for attempt in 1 2 3 4 5 6; do
    e2e_press space
    sleep 0.6
    e2e_shot "$GUEST_WID" "$E2E_TMP/gpunch_post.png"
    region_same "$E2E_TMP/gpunch_pre.png" "$E2E_TMP/gpunch_post.png" "${SCORE2_BOX[@]}" || return 0
  done
  return 1
}

# bout TAG: both players enter the lobby, the host sets 60 s and starts, and each lands a punch; leaves the start in BOUT_START.
bout() {
  local tag=$1
  lobby_enter "$HOST_WID" "host$tag" 2
  # Item 1 is the time: 120 becomes 60 on the first Return.
  e2e_press Down Return
  lobby_enter "$GUEST_WID" "guest$tag" 1
  join_room
  start_fight 1
  BOUT_START=$(date +%s)
  E2E_WID=$HOST_WID
  e2e_focus "$HOST_WID"
  align_fighters "$HOST_WID" 1 Up Down
  land_punch 1 Right space
  guest_punch || e2e_fail "bout $tag: none of the guest's punches changed its score"
  e2e_log "bout $tag: both boxers scored"
}

e2e_log "bout 1: a fifth of the datagrams lost each way"
HOST_WID=$HOST1 GUEST_WID=$GUEST1
bout 1
START1=$BOUT_START
e2e_log "bout 2: datagrams duplicated and reordered by the relay"
HOST_WID=$HOST2 GUEST_WID=$GUEST2
bout 2
START2=$BOUT_START

# finish TAG START: both end screens come a little after the 60 s, show a score (not "Disconnected"), and the same one.
finish() {
  local tag=$1 start=$2 side wid took
  HOST_WID=$(eval echo "\$HOST$tag") GUEST_WID=$(eval echo "\$GUEST$tag")
  lan_raise_pair
  for side in host guest; do
    wid=$HOST_WID
    [ "$side" = guest ] && wid=$GUEST_WID
    e2e_wait_shot 90 "$wid" "$E2E_TMP/end_${side}$tag.png" is_menu_screen || e2e_fail "bout $tag: no end screen on the $side"
    took=$(( $(date +%s) - start ))
    e2e_log "bout $tag: the $side's end screen after $took s"
    [ "$took" -ge 59 ] && [ "$took" -le 70 ] || e2e_fail "bout $tag: the $side's end screen came after $took s, not a 60 s bout"
    sleep 0.3
    e2e_shot "$wid" "$E2E_TMP/end_${side}$tag.png"
    score_end_shown "$E2E_TMP/end_${side}$tag.png" || e2e_fail "bout $tag: the $side's end screen shows no score (end_${side}$tag.png)"
  done
  region_same "$E2E_TMP/end_host$tag.png" "$E2E_TMP/end_guest$tag.png" "${END_SCORE_BOX[@]}" \
    || e2e_fail "bout $tag: host and guest end on different scores (end_host$tag.png, end_guest$tag.png)"
  e2e_log "bout $tag: the same score on both end screens"
}

finish 1 "$START1"
finish 2 "$START2"

read -r duplicated reordered < <("$E2E_PY" -c 'import json, sys; s = json.load(open(sys.argv[1])); print(s["duplicated"], s["reordered"])' "$RELAY_STATS")
e2e_log "the relay duplicated $duplicated and reordered $reordered of the game's datagrams"
[ "$duplicated" -gt 20 ] && [ "$reordered" -gt 20 ] || e2e_fail "the relay did not duplicate and reorder enough to test anything"

for name in host1 guest1 host2 guest2; do
  case $name in
    host1) wid=$HOST1 ;; guest1) wid=$GUEST1 ;; host2) wid=$HOST2 ;; guest2) wid=$GUEST2 ;;
  esac
  "$E2E_PY" "$E2E_DIR/wm_close.py" "$wid"
  e2e_wait_exit "$name" 10
  e2e_expect_clean_exit "$name"
done
e2e_pass
