#!/usr/bin/env bash
# A name server that never answers: a game given a peer by name, on the command line or from its settings, opens its
# window at once, sends its room to the peer whose name was found meanwhile, tells the lobby which name it is still
# looking up, and quits at once while the look-up still runs.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"

NS="kvS$$"
NS_PEER="kvT$$"
IP_GAME=10.212.0.1
IP_PEER=10.212.0.2
NS_DNS="kvU$$"
SILENT_DNS=192.0.2.53
SLOW_NAME=slow-box.example
QUICK_NAME=quickbox
# The glibc resolver's own defaults, spelt out: a name costs it 2 tries of 5 s before it gives up.
LOOKUP_S=10
WINDOW_LIMIT_MS=3000
QUIT_LIMIT_MS=3000
# The lobby's network line stands centred at 90 % of the 640-pixel height.
NETWORK_LINE=(0 566 800 620)

make_namespaces() {
  E2E_CLEANUP_HOOKS+=("ip netns del $NS" "ip netns del $NS_PEER" "ip netns del $NS_DNS" "rm -rf /etc/netns/$NS")
  ip netns add "$NS" || e2e_fail "cannot make network namespace $NS"
  ip netns add "$NS_PEER" || e2e_fail "cannot make network namespace $NS_PEER"
  ip -n "$NS" link set lo up
  ip link add "$NS" type veth peer name "$NS_PEER" || e2e_fail "cannot make a veth pair"
  ip link set "$NS" netns "$NS"
  ip link set "$NS_PEER" netns "$NS_PEER"
  ip -n "$NS" addr add "$IP_GAME/24" dev "$NS"
  ip -n "$NS_PEER" addr add "$IP_PEER/24" dev "$NS_PEER"
  ip -n "$NS" link set "$NS" up
  ip -n "$NS_PEER" link set "$NS_PEER" up
  ip -n "$NS" route add 224.0.0.0/4 dev "$NS"
  # The name server's machine: reached over a link of its own, it drops every datagram it is sent, unanswered.
  ip netns add "$NS_DNS" || e2e_fail "cannot make network namespace $NS_DNS"
  ip link add "${NS}d" type veth peer name "$NS_DNS" || e2e_fail "cannot make a veth pair"
  ip link set "${NS}d" netns "$NS"
  ip link set "$NS_DNS" netns "$NS_DNS"
  ip -n "$NS" addr add 192.0.2.1/24 dev "${NS}d"
  ip -n "$NS_DNS" addr add "$SILENT_DNS/24" dev "$NS_DNS"
  ip -n "$NS" link set "${NS}d" up
  ip -n "$NS_DNS" link set "$NS_DNS" up
  ip netns exec "$NS_DNS" nft -f - <<'RULES' || e2e_fail "cannot make the name server drop what it is sent"
table inet silent {
  chain input { type filter hook input priority 0; policy drop; }
}
RULES
  # ip netns exec lays these over /etc for the game alone: the peer's name in the hosts file, every other name
  # asked of the silent server.
  mkdir -p "/etc/netns/$NS"
  printf '127.0.0.1 localhost\n%s %s\n' "$IP_PEER" "$QUICK_NAME" >"/etc/netns/$NS/hosts"
  printf 'nameserver %s\noptions timeout:5 attempts:2\n' "$SILENT_DNS" >"/etc/netns/$NS/resolv.conf"
  printf 'hosts: files dns\n' >"/etc/netns/$NS/nsswitch.conf"
}

# start_timed TAG ARGS...: starts the game in NS and waits for its window; leaves the milliseconds it took in OPENED_MS.
start_timed() {
  local tag=$1 started
  shift
  started=$(date +%s%N)
  E2E_LAUNCH_PREFIX=(ip netns exec "$NS")
  e2e_start_game "$tag" "$E2E_ROOT" "$@"
  E2E_LAUNCH_PREFIX=()
  E2E_WID=$(timeout 20 xdotool search --sync --onlyvisible --pid "$(e2e_pid "$tag")" 2>/dev/null | head -n 1)
  [ -n "$E2E_WID" ] || e2e_fail "no window of game '$tag' appeared within 20 s"
  OPENED_MS=$(( ($(date +%s%N) - started) / 1000000 ))
  e2e_log "the window of '$tag' opened $OPENED_MS ms after the start"
  [ "$OPENED_MS" -le "$WINDOW_LIMIT_MS" ] || e2e_fail "the window took $OPENED_MS ms: the look-up held it back"
  xdotool windowmove "$E2E_WID" 0 0
  sleep 0.5
}

# close_timed TAG: closes the window and expects the game gone within QUIT_LIMIT_MS, cleanly.
close_timed() {
  local tag=$1 asked took
  asked=$(date +%s%N)
  "$E2E_PY" "$E2E_DIR/wm_close.py" "$E2E_WID"
  e2e_wait_exit "$tag" 10
  took=$(( ($(date +%s%N) - asked) / 1000000 ))
  e2e_log "'$tag' was gone $took ms after its window was closed"
  [ "$took" -le "$QUIT_LIMIT_MS" ] || e2e_fail "quitting took $took ms: the look-up held the exit back"
  e2e_expect_clean_exit "$tag"
}

line_shown() { [ "$(e2e_count "$1" "${NETWORK_LINE[@]}" $DARK)" -ge 30 ]; }
line_gone() { [ "$(e2e_count "$1" "${NETWORK_LINE[@]}" $DARK)" -eq 0 ]; }

make_namespaces
e2e_start_xvfb
ip netns exec "$NS" getent ahostsv4 "$QUICK_NAME" >/dev/null || e2e_fail "the namespace's hosts file is not read"
ip netns exec "$NS" ip route get "$SILENT_DNS" | grep -q "dev ${NS}d" || e2e_fail "the name server is not reached inside"

e2e_log "given on the command line"
cli_started=$(date +%s%N)
start_timed cli --peer "$SLOW_NAME" --peer "$QUICK_NAME"
e2e_focus "$E2E_WID"
e2e_press Down Down Return
e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/lobby.png" line_shown || e2e_fail "the lobby does not say a name is being looked up"
e2e_type slow
e2e_press Down Down Return

# What leaves the game while the slow name is still being looked up: the room goes to the peer already found.
CAPTURE="$E2E_TMP/sent.jsonl"
ip netns exec "$NS" "$E2E_PY" "$E2E_DIR/hostile.py" capture "$NS" 4 "$CAPTURE" &
CAPTURE_PID=$!
E2E_CLEANUP_HOOKS=("e2e_stop_pid $CAPTURE_PID" "${E2E_CLEANUP_HOOKS[@]}")
wait "$CAPTURE_PID"
to_peer=$(grep -c "\"dst\": \"$IP_PEER\"" "$CAPTURE")
e2e_log "$to_peer datagrams went to $QUICK_NAME ($IP_PEER) while $SLOW_NAME was looked up"
[ "$to_peer" -ge 2 ] || e2e_fail "the peer that was found got no room announcements while the other name was looked up"
grep -q "Could not resolve peer" "$(e2e_out cli)" && e2e_fail "a look-up ended sooner than the silent server allows"

# The look-up gives up in the end: one line, and the lobby's line goes.
e2e_wait_log cli "Could not resolve peer $SLOW_NAME: " $(( LOOKUP_S + 10 ))
lookup_ms=$(( ($(date +%s%N) - cli_started) / 1000000 ))
e2e_log "the look-up of $SLOW_NAME gave up $lookup_ms ms after the start"
[ "$lookup_ms" -ge $(( LOOKUP_S * 1000 / 2 )) ] || e2e_fail "the name server answered after all: nothing was held back"
e2e_press Escape
e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/lobby_after.png" line_gone || e2e_fail "the lobby still says the name is looked up"
close_timed cli
settings=$(e2e_settings_file cli)
grep -q "^peer.1 = $SLOW_NAME$" "$settings" || e2e_fail "the name being looked up was not kept: $(cat "$settings")"

e2e_log "kept in the settings, and the game quits while the look-up runs"
mkdir -p "$(dirname "$(e2e_settings_file saved)")"
cp "$settings" "$(e2e_settings_file saved)"
start_timed saved
e2e_focus "$E2E_WID"
e2e_press Down Down Return
e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/saved_lobby.png" line_shown || e2e_fail "the lobby does not say a kept name is looked up"
close_timed saved
grep -q "Could not resolve peer" "$(e2e_out saved)" && e2e_fail "the look-up ended before the game quit; nothing shown"

e2e_pass
