#!/usr/bin/env bash
# The game against a scripted peer of the test: a stranger cannot start a host's fight, a start given up ends cleanly on both sides, a guest's punch is asked for until the host shows it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"
source "$(dirname "$0")/lan_lib.sh"

PEER=("$E2E_PY" "$E2E_DIR/fake_peer.py")
HOSTILE=("$E2E_PY" "$E2E_DIR/hostile.py")

lan_make_namespaces
e2e_start_xvfb

# The "ROOM: ..." line of a room view, at 20 % of the height.
ROOM_LINE=(0 120 800 170)
# The "Host" label of a room view at 30 % of the height, left; the room list has nothing there.
HOST_LABEL=(100 185 300 235)

# start_one TAG NS: one game in namespace NS; its window is both "host" and "guest" window for the lobby helpers.
start_one() {
  E2E_LAUNCH_PREFIX=(ip netns exec "$2")
  e2e_start_game "$1" "$E2E_ROOT"
  E2E_LAUNCH_PREFIX=()
  e2e_find_window "$1"
  HOST_WID=$E2E_WID
  GUEST_WID=$E2E_WID
  xdotool windowmove "$E2E_WID" 0 0
  sleep 0.3
}

# fake PIDVAR NS ROLE ARGS...: the scripted peer in NS, its log in $E2E_TMP/<ROLE>_<n>.log (path in LOG).
FAKE_RUNS=0
fake() {
  local var=$1 ns=$2 role=$3
  shift 3
  FAKE_RUNS=$((FAKE_RUNS + 1))
  LOG="$E2E_TMP/${role}_$FAKE_RUNS.log"
  lan_helper "$var" "$ns" "${PEER[@]}" "$role" "$@" "$LOG"
  e2e_wait_until 5 grep -q ready "$LOG" || e2e_fail "the scripted $role did not start"
}

logged() { grep -q "\"$2\"" "$1"; }

room_line_shown() { [ "$(e2e_count "$1" "${ROOM_LINE[@]}" $DARK)" -ge 30 ]; }
no_room_line() { [ "$(e2e_count "$1" "${ROOM_LINE[@]}" $DARK)" -eq 0 ]; }
room_view_shown() { [ "$(e2e_count "$1" "${HOST_LABEL[@]}" $DARK)" -ge 20 ]; }
no_guest_shown() { room_line_shown "$1" && [ "$(e2e_count "$1" "${NAME_BAND_GUEST[@]}" $DARK)" -eq 0 ]; }
not_fight() { ! is_fight_screen "$1"; }
# The fight screen, bare or under the notice that the other side fell silent.
fight_shown() { is_fight_screen "$1" || { [ "$(e2e_pixel "$1" 2 2)" = 12,12,17 ] && disconnecting_shown "$1"; }; }

# count_sent CAPTURE LETTER AFTER_WALL: datagrams of LETTER the game sent after that wall-clock time.
count_sent() {
  "$E2E_PY" - "$1" "$2" "$3" <<'PY'
import json, sys
n = 0
for line in open(sys.argv[1]):
    r = json.loads(line)
    if r.get("letter") == sys.argv[2] and r["wall"] > float(sys.argv[3]):
        n += 1
print(n)
PY
}

now_wall() { date +%s.%N; }

# A start that ended without a fight leaves the host's room without a guest,
# sends no more start messages, and gives the host its keys back: Escape
# closes the room. $1 numbers the screenshots, $2 says after what.
expect_start_dropped() {
  local step=$1 why=$2 after
  e2e_wait_shot 3 "$HOST_WID" "$E2E_TMP/no_guest$step.png" no_guest_shown \
    || e2e_fail "the host's room still shows a guest $why"
  after=$(now_wall)
  sleep 0.5
  [ "$(count_sent "$E2E_TMP/host1.jsonl" c "$after")" = 0 ] || e2e_fail "the host went on sending start messages $why"
  e2e_press Escape
  e2e_wait_shot 3 "$HOST_WID" "$E2E_TMP/closed$step.png" no_room_line || e2e_fail "the host's keys did not work $why"
}

e2e_log "a host: the start given up with Escape reaches the guest, which the room lets go"
start_one host1 "$NS_A"
lan_capture CAPTURE "$NS_A" "$E2E_TMP/host1.jsonl"
fake GUEST1 "$NS_B" guest "$IP_B" "$IP_A" silent 60
lobby_enter "$HOST_WID" hostA 2
e2e_wait_shot 8 "$HOST_WID" "$E2E_TMP/seated1.png" guest_shown_at_host || e2e_fail "the scripted guest never took the seat"
e2e_focus "$HOST_WID"
e2e_press Down Down Return
e2e_wait_until 3 logged "$LOG" start_heard || e2e_fail "the scripted guest never heard the start"
sleep 0.5
[ "$(count_sent "$E2E_TMP/host1.jsonl" c 0)" -ge 3 ] || e2e_fail "the host sent no start message"
escaped=$(now_wall)
e2e_press Escape
e2e_wait_until 3 logged "$LOG" told_to_leave || e2e_fail "the guest was not told that the start was given up"
sleep 0.5
[ "$(count_sent "$E2E_TMP/host1.jsonl" i "$escaped")" = 3 ] || e2e_fail "the host did not send three leave messages on giving up the start"
expect_start_dropped 1 "after giving up the start"
lan_stop "$GUEST1"

e2e_log "a host: a guest that leaves during the start takes the start with it"
e2e_press Return
e2e_wait_shot 3 "$HOST_WID" "$E2E_TMP/room2.png" room_line_shown || e2e_fail "the host could not make a second room"
fake GUEST2 "$NS_B" guest "$IP_B" "$IP_A" leave 60
e2e_wait_shot 8 "$HOST_WID" "$E2E_TMP/seated2.png" guest_shown_at_host || e2e_fail "the second scripted guest never took the seat"
e2e_focus "$HOST_WID"
# The selection stays on "Start Game" from the first room.
e2e_press Return
e2e_wait_until 3 logged "$LOG" left || e2e_fail "the scripted guest never heard the start"
expect_start_dropped 2 "after its guest left during the start"
lan_stop "$GUEST2"

e2e_log "a host: a stranger that took the seat cannot start the fight"
e2e_press Return
e2e_wait_shot 3 "$HOST_WID" "$E2E_TMP/room3.png" room_line_shown || e2e_fail "the host could not make a third room"
started=$(now_wall)
fake GUEST3 "$NS_B" guest "$IP_B" "$IP_A" start 60
e2e_wait_until 8 logged "$LOG" sent_start || e2e_fail "the stranger never got the seat"
sleep 1.5
e2e_shot "$HOST_WID" "$E2E_TMP/not_started.png"
not_fight "$E2E_TMP/not_started.png" || e2e_fail "a stranger's start message took the host into a fight"
room_line_shown "$E2E_TMP/not_started.png" || e2e_fail "the host left its room on a stranger's start message"
[ "$(count_sent "$E2E_TMP/host1.jsonl" d "$started")" = 0 ] || e2e_fail "the host acknowledged a start message"
lan_stop "$GUEST3"
lan_stop "$CAPTURE"
"$E2E_PY" "$E2E_DIR/wm_close.py" "$HOST_WID"
e2e_wait_exit host1 10
e2e_expect_clean_exit host1

e2e_log "a guest: a punch pressed once is asked for until the host shows it"
start_one guest1 "$NS_B"
fake HOST1 "$NS_A" host "$IP_A" AB12cdEF punch 60
PUNCH_LOG=$LOG
lobby_enter "$GUEST_WID" guestB 1
e2e_wait_shot 8 "$GUEST_WID" "$E2E_TMP/rooms1.png" room_listed || e2e_fail "the scripted host's room never showed"
e2e_press Down Return
e2e_wait_shot 10 "$GUEST_WID" "$E2E_TMP/guest_fight1.png" is_fight_screen || e2e_fail "the scripted host's start did not bring the guest into the fight"
sleep 0.5
e2e_press space
e2e_wait_until 5 logged "$PUNCH_LOG" phase_now || e2e_fail "the guest's punch was never asked for"
sleep 0.3
e2e_press space
e2e_wait_until 8 logged "$PUNCH_LOG" left || e2e_fail "the guest's second punch was never asked for"
runs=$("${PEER[@]}" punch_runs "$PUNCH_LOG")
e2e_log "runs of key messages asking for the punch: $runs"
read -r first second extra <<<"$runs"
[ -z "$extra" ] || e2e_fail "more presses were told than pressed: $runs"
shown=${first#ignore:}
# Four: fewer than the five frames of the shortest punch (LAN_PUNCH_REPORT_FRAMES).
[ "${first%%:*}" = ignore ] && [ "$shown" -eq 4 ] \
  || e2e_fail "a press the host never shows is to be told in four key messages, not: $first"
asked=${second#echo:}
[ "${second%%:*}" = echo ] && [ "$asked" -ge 1 ] && [ "$asked" -le 4 ] \
  || e2e_fail "a press the host shows at once is to be told until then only, not: $second"
e2e_wait_shot 3 "$GUEST_WID" "$E2E_TMP/guest_end1.png" disconnected_shown || e2e_fail "the guest did not end its fight when the host left"
lan_stop "$HOST1"
"$E2E_PY" "$E2E_DIR/wm_close.py" "$GUEST_WID"
e2e_wait_exit guest1 10
e2e_expect_clean_exit guest1

e2e_log "a guest in the fight: the host giving up the start ends it at once"
start_one guest2 "$NS_B"
fake HOST2 "$NS_A" host "$IP_A" AB12cdEF cancel 60
CANCEL_LOG=$LOG
lobby_enter "$GUEST_WID" guestB 1
e2e_wait_shot 8 "$GUEST_WID" "$E2E_TMP/rooms2.png" room_listed || e2e_fail "the scripted host's room never showed"
e2e_press Down Return
# The acknowledgement is sent as the guest goes into its fight; with no state
# from the host the fight soon shows its notice of a silent peer, a fight all the same.
e2e_wait_until 10 logged "$CANCEL_LOG" ack_ignored || e2e_fail "the guest never acknowledged the start"
e2e_wait_shot 5 "$GUEST_WID" "$E2E_TMP/guest_fight2.png" fight_shown || e2e_fail "the start did not bring the guest into the fight"
touch "$CANCEL_LOG.go"
e2e_wait_until 5 logged "$CANCEL_LOG" gave_up || e2e_fail "the scripted host never gave up the start"
gave_up=$(date +%s%N)
e2e_wait_shot 3 "$GUEST_WID" "$E2E_TMP/guest_end2.png" disconnected_shown || e2e_fail "the guest sat on in its fight after the start was given up"
e2e_log "the guest's fight ended $(( ($(date +%s%N) - gave_up) / 1000000 )) ms after the start was given up"
lan_stop "$HOST2"
"$E2E_PY" "$E2E_DIR/wm_close.py" "$GUEST_WID"
e2e_wait_exit guest2 10
e2e_expect_clean_exit guest2

e2e_log "a guest in the room: the host giving up the start sends it back to its room list"
start_one guest3 "$NS_B"
fake HOST3 "$NS_A" host "$IP_A" AB12cdEF room 60
ROOM_LOG=$LOG
lobby_enter "$GUEST_WID" guestB 1
e2e_wait_shot 8 "$GUEST_WID" "$E2E_TMP/rooms3.png" room_listed || e2e_fail "the scripted host's room never showed"
e2e_press Down Return
e2e_wait_shot 5 "$GUEST_WID" "$E2E_TMP/guest_room3.png" room_view_shown || e2e_fail "the guest never showed its room"
e2e_wait_until 5 logged "$ROOM_LOG" seated || e2e_fail "the scripted host never seated the guest"
touch "$ROOM_LOG.go"
e2e_wait_until 5 logged "$ROOM_LOG" gave_up || e2e_fail "the scripted host never gave up the start"
not_room_view() { ! room_view_shown "$1"; }
e2e_wait_shot 2 "$GUEST_WID" "$E2E_TMP/guest_rooms3.png" not_room_view || e2e_fail "the guest stayed in the room after the start was given up"
lan_stop "$HOST3"
"$E2E_PY" "$E2E_DIR/wm_close.py" "$GUEST_WID"
e2e_wait_exit guest3 10
e2e_expect_clean_exit guest3

e2e_pass
