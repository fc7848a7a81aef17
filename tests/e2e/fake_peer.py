#!/usr/bin/python3
"""A host or a guest of the game's LAN protocol, written for the tests, that plays one scripted part against a real game.

Sends only inside the test's own namespaces: every destination lies in 10.202.0.0/24 or is the game's group.
Writes what it hears and does as JSON lines to its log file.
"""
import json
import os
import select
import socket
import struct
import sys
import time

from peer_wire import GROUP, PORT, check_destination, message, parse_fields

FRAME = 0.033


def parse(payload):
    """(letter, fields) of a message text; fields as text."""
    text = payload.split(b"\0", 1)[0]
    return text[:1].decode("latin-1"), [f.decode("latin-1") for f in parse_fields(payload)]


class Peer:
    def __init__(self, source, log_path, seconds):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 0)
        self.sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 1)
        self.sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(source))
        membership = struct.pack("4s4s", socket.inet_aton(GROUP), socket.inet_aton(source))
        self.sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, membership)
        self.sock.bind(("0.0.0.0", PORT))
        self.log_file = open(log_path, "w", buffering=1)
        self.start = time.monotonic()
        self.end = self.start + min(float(seconds), 120)
        self.log(ready=True)

    def log(self, **record):
        record["t"] = round(time.monotonic() - self.start, 3)
        self.log_file.write(json.dumps(record) + "\n")

    def send(self, target, letter, *fields):
        check_destination(target)
        self.sock.sendto(message(letter, *fields), (target, PORT))

    def receive(self, wait):
        """(letter, fields, sender) of one datagram within `wait` seconds, or None."""
        ready, _, _ = select.select([self.sock], [], [], max(wait, 0))
        if not ready:
            return None
        data, (sender, _) = self.sock.recvfrom(2048)
        letter, fields = parse(data)
        return letter, fields, sender

    def running(self):
        return time.monotonic() < self.end


def fighter(x, y, side, stage=0):
    return [x, y, side, stage, 0, 0, 0, 3, 0]


def host(args):
    """host SOURCE ROOM MODE SECONDS LOG: announces ROOM, seats the first guest and starts the fight with it; then
    punch  -- sends the state every frame; the guest's boxer is first never shown punching, then shown punching as soon
              as it asks; then leaves the fight;
    cancel -- takes no acknowledgement: the guest sits in the fight with no state, until the host gives up the start
              with the leave message;
    room   -- gives up the start in the room, before any start message went out.
    Both give up only once the file LOG.go exists: the test makes it when it has seen the guest where it checks it."""
    source, room, mode, seconds, log = args[:5]
    peer = Peer(source, log, seconds)
    guest = None
    guest_name = ""
    next_announce = 0.0
    seated_at = None
    started = None
    acked = None
    number = 1000
    phase = "ignore"
    shown_stage = 0
    quiet_frames = 0
    reports = 0
    next_state = 0.0
    while peer.running():
        now = time.monotonic()
        if now >= next_announce:
            peer.send(GROUP, "a", room, "fakehost", guest_name, 120, 1, 2)
            next_announce = now + 1.0
        if guest and seated_at and now - seated_at > 1.0:
            if mode == "room" and os.path.exists(log + ".go"):
                for _ in range(3):
                    peer.send(guest, "i", room, "fakehost")
                peer.log(gave_up="room")
                seated_at = None
                guest = None
                guest_name = ""
            elif acked is None and mode != "room":
                if started is None:
                    started = now
                    peer.log(starting=True)
                if mode == "cancel" and os.path.exists(log + ".go"):
                    for _ in range(3):
                        peer.send(guest, "i", room, "fakehost")
                    peer.log(gave_up="fight")
                    seated_at = None
                    guest = None
                elif now >= next_state:
                    for _ in range(3):
                        peer.send(guest, "c", room, 1, 2)
                    next_state = now + FRAME
        if acked is not None and guest and now >= next_state and mode == "punch":
            number += 1
            stage = 0
            if shown_stage > 0:
                stage = shown_stage
                shown_stage = shown_stage + 1 if shown_stage < 6 else 0
            peer.send(guest, "e", room, number, *fighter(20, 12, 0), *fighter(60, 40, 1, stage), 100, 0)
            next_state = now + FRAME
        got = peer.receive(0.005)
        if got is None:
            continue
        letter, fields, sender = got
        if not fields or fields[0] != room:
            continue
        if letter == "b" and guest is None and seated_at is None and acked is None:
            guest, guest_name, seated_at = sender, fields[1] if len(fields) > 1 else "", time.monotonic()
            peer.log(seated=sender)
        elif sender != guest:
            continue
        elif letter in "df" and acked is None and mode != "cancel":
            acked = time.monotonic()
            peer.log(acked=letter)
        elif letter == "d" and mode == "cancel":
            peer.log(ack_ignored=True)
        elif letter == "f" and acked is not None and len(fields) >= 6:
            punch = int(fields[4])
            peer.log(keys=int(fields[1]), punch=punch, phase=phase)
            if punch == 1:
                reports += 1
                quiet_frames = 0
                if phase == "echo" and shown_stage == 0:
                    shown_stage = 1
            else:
                quiet_frames += 1
            # Once the first press has been told and the guest has gone quiet, its boxer is shown punching.
            if phase == "ignore" and reports > 0 and quiet_frames > 15:
                phase, reports = "echo", 0
                peer.log(phase_now="echo")
            elif phase == "echo" and reports > 0 and quiet_frames > 30:
                for _ in range(3):
                    peer.send(guest, "i", room, "fakehost")
                peer.log(left=True)
                guest = None
                acked = None
                seated_at = None
                phase = "done"


def guest(args):
    """guest SOURCE HOST_IP MODE SECONDS LOG: hears HOST_IP's room announced, joins it once a second, and
    silent -- never answers the start;
    leave  -- leaves at the first start message;
    start  -- once seated (its name in the announcement), sends the start message a host would send."""
    source, host_ip, mode, seconds, log = args[:5]
    check_destination(host_ip)
    peer = Peer(source, log, seconds)
    room = None
    next_join = 0.0
    left = False
    started = False
    while peer.running():
        now = time.monotonic()
        if room and not left and now >= next_join:
            peer.send(host_ip, "b", room, "fakeguest")
            next_join = now + 1.0
        got = peer.receive(0.01)
        if got is None:
            continue
        letter, fields, sender = got
        if sender != host_ip or not fields:
            continue
        peer.log(heard=letter)
        if letter == "a" and room is None:
            room = fields[0]
            peer.log(room=room)
        if letter == "a" and mode == "start" and not started and len(fields) > 2 and fields[2] == "fakeguest":
            for _ in range(3):
                peer.send(host_ip, "c", room, 2, 1)
            started = True
            peer.log(sent_start=True)
        if letter == "i" and room and not left:
            # The host gave up the start or closed the room: a guest leaves it.
            left = True
            peer.log(told_to_leave=True)
        if letter == "c" and mode == "silent" and not started:
            # As a guest would that took the start and went into its fight: no more joins.
            started = True
            next_join = float("inf")
            peer.log(start_heard=True)
        if letter == "c" and mode == "leave" and not left:
            peer.send(host_ip, "i", room, "fakeguest")
            left = True
            peer.log(left=True)


def summary(args):
    """summary LOG KEY: how often KEY stands in the log, and the time of its first record (or -1)."""
    count, first = 0, -1.0
    with open(args[0]) as source:
        for line in source:
            record = json.loads(line)
            if args[1] in record:
                count += 1
                if first < 0:
                    first = record["t"]
    print(count, first)


def heard_after(args):
    """heard_after LOG LETTER KEY: how many LETTER were heard after the first record holding KEY."""
    seen_key, count = False, 0
    with open(args[0]) as source:
        for line in source:
            record = json.loads(line)
            if args[2] in record:
                seen_key = True
            elif seen_key and record.get("heard") == args[1]:
                count += 1
    print(count)


def punch_runs(args):
    """punch_runs LOG: the lengths of the runs of key messages asking for a punch, in each phase."""
    runs, current, phase = [], 0, None
    with open(args[0]) as source:
        for line in source:
            record = json.loads(line)
            if "keys" not in record:
                continue
            if record["punch"] == 1:
                if current == 0:
                    phase = record["phase"]
                current += 1
            elif current:
                runs.append(f"{phase}:{current}")
                current = 0
    if current:
        runs.append(f"{phase}:{current}")
    print(" ".join(runs))


COMMANDS = {"host": host, "guest": guest, "summary": summary, "heard_after": heard_after, "punch_runs": punch_runs}

if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in COMMANDS:
        sys.exit("usage: fake_peer.py {" + ",".join(COMMANDS) + "} ...")
    COMMANDS[sys.argv[1]](sys.argv[2:])
