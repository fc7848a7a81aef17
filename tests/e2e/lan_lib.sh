# Two games on two network namespaces joined by a veth pair, and the lobby steps between them; source after lib.sh and fight_lib.sh.

[ "$(id -u)" = 0 ] || e2e_fail "this test makes network namespaces and needs root (it runs inside the test's own namespace)"

# The host's namespace A and the guest's B. Each also holds a second address, a stranger beside the game there.
NS_A="kvA$$"
NS_B="kvB$$"
IP_A=10.202.0.1
IP_B=10.202.0.2
STRANGER_A=10.202.0.11
STRANGER_B=10.202.0.12
GROUP=239.1.1.1

# Lobby layout on 800 x 640: name field, "Join", "Create" at 40, 50, 60 % of the height; in a room the
# names stand at y 256 under "Host" (x 200) and "Joined" (x 600).
NAME_BAND_HOST=(50 250 350 300)
NAME_BAND_GUEST=(450 250 750 300)
# Room list rows at 40, 50, 60 and 70 % of the height; a stranger's room would stand first.
ROOM_ROW1=(100 250 700 300)
ROOMS_BELOW_FIRST=(100 314 700 500)
# The end screen's score line.
END_SCORE_BOX=(0 125 800 170)

lan_make_namespaces() {
  local ns
  E2E_CLEANUP_HOOKS+=("ip netns del $NS_A" "ip netns del $NS_B")
  ip netns add "$NS_A" || e2e_fail "cannot make network namespace $NS_A"
  ip netns add "$NS_B" || e2e_fail "cannot make network namespace $NS_B"
  ip link add "$NS_A" type veth peer name "$NS_B" || e2e_fail "cannot make the veth pair"
  ip link set "$NS_A" netns "$NS_A"
  ip link set "$NS_B" netns "$NS_B"
  ip -n "$NS_A" addr add "$IP_A/24" dev "$NS_A"
  ip -n "$NS_A" addr add "$STRANGER_A/24" dev "$NS_A"
  ip -n "$NS_B" addr add "$IP_B/24" dev "$NS_B"
  ip -n "$NS_B" addr add "$STRANGER_B/24" dev "$NS_B"
  for ns in "$NS_A" "$NS_B"; do
    ip -n "$ns" link set lo up
    ip -n "$ns" link set "$ns" up
    ip -n "$ns" route add 224.0.0.0/4 dev "$ns" || e2e_fail "no multicast route in $ns"
  done
}

# lan_make_relayed_namespaces HOST_NS GUEST_NS MIDDLE_NS HOST_IP GUEST_IP: host and guest each on a veth pair to the
# middle namespace, which holds no address: a relay there carries every frame from one side to the other.
lan_make_relayed_namespaces() {
  local host=$1 guest=$2 middle=$3 host_ip=$4 guest_ip=$5 ns
  E2E_CLEANUP_HOOKS+=("ip netns del $host" "ip netns del $guest" "ip netns del $middle")
  for ns in "$host" "$guest" "$middle"; do
    ip netns add "$ns" || e2e_fail "cannot make network namespace $ns"
    ip -n "$ns" link set lo up 2>/dev/null
  done
  ip link add "$host" type veth peer name "${host}m" || e2e_fail "cannot make a veth pair"
  ip link add "$guest" type veth peer name "${guest}m" || e2e_fail "cannot make a veth pair"
  ip link set "$host" netns "$host"
  ip link set "$guest" netns "$guest"
  ip link set "${host}m" netns "$middle"
  ip link set "${guest}m" netns "$middle"
  ip -n "$host" addr add "$host_ip/24" dev "$host"
  ip -n "$guest" addr add "$guest_ip/24" dev "$guest"
  for ns in "$host" "$guest"; do
    ip -n "$ns" link set "$ns" up
    ip -n "$ns" route add 224.0.0.0/4 dev "$ns" || e2e_fail "no multicast route in $ns"
  done
  ip -n "$middle" link set "${host}m" up promisc on
  ip -n "$middle" link set "${guest}m" up promisc on
}

# lan_helper VAR NS CMD...: runs a helper in namespace NS in the background, its pid in VAR; stopped on exit.
lan_helper() {
  local var=$1 ns=$2 pid
  shift 2
  ip netns exec "$ns" "$@" &
  pid=$!
  E2E_CLEANUP_HOOKS=("e2e_stop_pid $pid" "${E2E_CLEANUP_HOOKS[@]}")
  printf -v "$var" '%s' "$pid"
}

# lan_capture VAR NS FILE: records what leaves the game in NS; waits until the capture listens.
lan_capture() {
  local var=$1 ns=$2 file=$3
  lan_helper "$var" "$ns" "$E2E_PY" "$E2E_DIR/hostile.py" capture "$ns" 300 "$file"
  e2e_wait_until 5 grep -q ready "$file" || e2e_fail "the capture in $ns did not start"
}

lan_stop() {
  e2e_stop_pid "$1"
  wait "$1" 2>/dev/null
}

# start_pair TAG [HOST_NS GUEST_NS]: starts host and guest games, one in each namespace (A and B unless named), and
# places the guest's window right of the host's.
start_pair() {
  local tag=$1 host_ns=${2:-$NS_A} guest_ns=${3:-$NS_B}
  E2E_LAUNCH_PREFIX=(ip netns exec "$host_ns")
  e2e_start_game "host$tag" "$E2E_ROOT"
  E2E_LAUNCH_PREFIX=(ip netns exec "$guest_ns")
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

# lan_raise_pair: the current pair's windows above any other pair's, so that their screenshots show them.
lan_raise_pair() {
  xdotool windowraise "$HOST_WID"
  xdotool windowraise "$GUEST_WID"
  sleep 0.1
}

# lobby_enter WINDOW NAME ITEM_DOWNS: main menu "LAN", type the name, go down to "Join" (1) or "Create" (2), Return.
lobby_enter() {
  local wid=$1 name=$2 downs=$3 i
  lan_raise_pair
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

# join_room: the guest, on its room list, waits for the host's room, selects it and joins; the host sees the guest's name.
join_room() {
  lan_raise_pair
  e2e_wait_shot 8 "$GUEST_WID" "$E2E_TMP/rooms.png" room_listed || e2e_fail "the host's room never showed in the guest's room list"
  e2e_focus "$GUEST_WID"
  e2e_press Down Return
  e2e_wait_shot 6 "$GUEST_WID" "$E2E_TMP/guest_room.png" host_shown_at_guest || e2e_fail "the guest's room view never showed the host's name"
  e2e_wait_shot 6 "$HOST_WID" "$E2E_TMP/host_room.png" guest_shown_at_host || e2e_fail "the host never saw the guest join"
}

# start_fight DOWNS: the host goes down DOWNS items to "Start Game" and starts; both windows show the fight.
start_fight() {
  local downs=$1 i
  lan_raise_pair
  e2e_focus "$HOST_WID"
  for i in $(seq 1 "$downs"); do e2e_press Down; done
  e2e_press Return
  e2e_wait_shot 15 "$HOST_WID" "$E2E_TMP/host_fight.png" is_fight_screen || e2e_fail "the host did not enter the fight"
  e2e_wait_shot 15 "$GUEST_WID" "$E2E_TMP/guest_fight.png" is_fight_screen || e2e_fail "the guest did not enter the fight"
}

# The score line of an end screen that reads "Disconnected" is far wider than one like "2 - 0".
disconnected_shown() {
  local box left right
  is_menu_screen "$1" || return 1
  [ "$(e2e_count "$1" 0 20 800 90 $DARK)" -ge 100 ] || return 1
  box=$(e2e_bbox "$1" "${END_SCORE_BOX[@]}" $DARK)
  [ "$box" != none ] || return 1
  read -r left _ right _ <<<"$box"
  [ $((right - left)) -ge 180 ]
}

# An end screen with a score line as narrow as "12 - 3".
score_end_shown() {
  local box left right
  is_menu_screen "$1" || return 1
  [ "$(e2e_count "$1" 0 20 800 90 $DARK)" -ge 100 ] || return 1
  box=$(e2e_bbox "$1" "${END_SCORE_BOX[@]}" $DARK)
  [ "$box" != none ] || return 1
  read -r left _ right _ <<<"$box"
  [ $((right - left)) -lt 180 ]
}

disconnecting_shown() {
  [ "$(e2e_count "$1" 0 310 800 370 $RED)" -ge 30 ]
}

# fight_running WINDOW TAG: the fight screen is shown without "Disconnecting" and its clock moves within 2.5 s.
fight_running() {
  local wid=$1 tag=$2 first="$E2E_TMP/run_$2_0.png" later="$E2E_TMP/run_$2_1.png"
  e2e_shot "$wid" "$first"
  is_fight_screen "$first" || return 1
  disconnecting_shown "$first" && return 1
  clock_moved() {
    is_fight_screen "$1" && ! disconnecting_shown "$1" && ! region_same "$first" "$1" "${CLOCK_BOX[@]}"
  }
  e2e_wait_shot 3 "$wid" "$later" clock_moved
}

# udp_queue NS: "queued-bytes drops" of the game's socket (UDP port 5555) in namespace NS.
udp_queue() {
  local line queue
  line=$(ip netns exec "$1" awk 'NR > 1 && $2 ~ /:15B3$/ { print $5, $13; exit }' /proc/net/udp)
  [ -n "$line" ] || return 1
  queue=${line%% *}
  echo "$((16#${queue#*:})) ${line#* }"
}

# wait_drained NS SECONDS: waits until the game in NS has read every datagram waiting for it, and one frame more.
wait_drained() {
  local end queued
  end=$(( $(date +%s%N) + $2 * 1000000000 ))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    read -r queued _ <<<"$(udp_queue "$1")"
    if [ "${queued:-1}" = 0 ]; then
      sleep 0.1
      return 0
    fi
    sleep 0.05
  done
  return 1
}

udp_drops() {
  local drops
  read -r _ drops <<<"$(udp_queue "$1")"
  echo "${drops:-0}"
}

# The guest (focused, facing the host's boxer) presses punch until its score
# changes on its own screen. It reports its press in every key message until
# the host's state shows the punch, so one press is enough; should the fist
# miss by a unit, it presses again, five times at most. Leaves guest_pre.png,
# host_pre.png and guest_post.png in E2E_TMP for the checks that follow.
guest_punches_until_it_scores() {
  local attempt
  e2e_shot "$GUEST_WID" "$E2E_TMP/guest_pre.png"
  e2e_shot "$HOST_WID" "$E2E_TMP/host_pre.png"
  for attempt in 1 2 3 4 5; do
    e2e_press space
    sleep 0.6
    e2e_shot "$GUEST_WID" "$E2E_TMP/guest_post.png"
    region_same "$E2E_TMP/guest_pre.png" "$E2E_TMP/guest_post.png" "${SCORE2_BOX[@]}" || break
  done
  e2e_log "the guest's punch landed at press $attempt"
}
