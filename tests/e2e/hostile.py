#!/usr/bin/python3
"""Bad datagrams for the game's port, a capture of what the game sends, and the checks on that capture.

Sends only to the test's own namespaces: every destination must lie in 10.202.0.0/24 or be the game's group.
"""
import json
import os
import select
import signal
import socket
import struct
import sys
import time

from peer_wire import GROUP, MESSAGE_SIZE, PORT, check_destination, field, message, parse_fields

ETH_P_ALL = 0x0003
PACKET_OUTGOING = 4


def body(letter, room, number=1):
    """The fields of a well-formed message of that letter for that room."""
    if letter == "a":
        return [room, "evil", "evil2", 90, 2, 1]
    if letter == "c":
        return [room, 2, 1]
    if letter == "e":
        # Both boxers far from where they stand, scores of 99 and no time left: a fight that took it would end.
        return [room, number, 1, 1, 1, 3, 1, 5, 0, 1, 99, 120, 90, 0, 3, 0, 5, 0, 1, 99, 0, 1]
    if letter == "f":
        return [room, number, -5, -5, 1, 1]
    return [room, "evil"]


def other_rooms(room):
    swapped = room.swapcase() if room.swapcase() != room else "Q" + room[1:]
    return [room[:7], room + "X", "ZZZZZZZZ" if room != "ZZZZZZZZ" else "YYYYYYYY", "", swapped]


def replace_numbers(letter, fields, value):
    """The fields with as many of their numbers replaced by value as still fit in one message."""
    result = list(fields)
    for i in range(1, len(result)):
        if not isinstance(result[i], int):
            continue
        trial = result[:i] + [value] + result[i + 1:]
        if len(message(letter, *trial, pad=0)) > MESSAGE_SIZE - 1:
            break
        result = trial
    return result


# Field-1 lengths that break the field: negative, far too large, wrapping to 8 in 32 bits, past 500, one byte too
# many or too few for a room id, past the end of the text, no digit, empty. (A length the reader takes as 8, such as
# "8x" or "08", makes a well-formed field.)
BAD_LENGTHS = [b"-8", b"99999999999999999999", b"4294967304", b"2147483648", b"501", b"9", b"7", b"50", b"x8", b"0x8",
               b""]


def letter_cases(letter, room, full):
    """Datagrams of one letter that break the protocol or name another room: (label, datagram, room named, complete)."""
    r = room.encode()
    rest = b" ".join(field(f) for f in body(letter, room)[1:])
    tail = b" " + rest if rest else b""
    cases = [(f"{letter} alone", letter.encode(), None, False),
             (f"{letter} and a space", letter.encode() + b" ", None, False),
             (f"{letter} zero byte in the room id", letter.encode() + b"8 " + r[:4] + b"\0" + r[4:] + tail, None, False),
             (f"{letter} of 151 bytes", message(letter, *body(letter, room, 4000000), pad=151), None, False),
             (f"{letter} for room '{room[:7]}'", message(letter, *body(letter, room[:7])), room[:7], True)]
    if not full:
        return cases
    cases += [(f"{letter} with a length and no space", letter.encode() + b"8", None, False),
              (f"{letter} zero byte after the type", letter.encode() + b"\0" + b"8 " + r + tail, None, False),
              (f"{letter} room id cut short", letter.encode() + b"8 " + r[:5], None, False)]
    for length in BAD_LENGTHS:
        cases.append((f"{letter} field 1 length '{length.decode()}'", letter.encode() + length + b" " + r + tail, None,
                       False))
    for size in (152, 200, 1472, 65507):
        cases.append((f"{letter} of {size} bytes", message(letter, *body(letter, room, 4000000), pad=size), None, False))
    for other in other_rooms(room)[1:]:
        cases.append((f"{letter} for room '{other}'", message(letter, *body(letter, other)), other, True))
    for other in (room + "X", ""):
        fields = body(letter, other)
        cases.append((f"{letter} for room '{other}', fields missing", message(letter, *fields[:2]), other,
                       len(fields) <= 2))
        cases.append((f"{letter} for room '{other}', numbers of many digits",
                      message(letter, *replace_numbers(letter, fields, "9" * 15)), other, True))
        cases.append((f"{letter} for room '{other}', negative numbers",
                      message(letter, *replace_numbers(letter, fields, -2147483648)), other, True))
    return cases


# The letters each situation acts on get the whole table, the others a sample.
MAIN_LETTERS = {"browsing": "ah", "host_alone": "bdi", "host_guest": "bdi", "guest_room": "acghi",
                "host_fight": "efi", "guest_fight": "efi"}


def for_situation(situation, room, source, last_number):
    """The table for one situation and one source ('foreign' or 'peer'): only what the design rejects there."""
    cases = [("empty", b"")]
    join = b"8 " + room.encode() + b" 4 evil"
    for byte in (0x00, ord("j"), ord("z"), ord("A"), ord("`"), 0x7F, 0xFF, ord(" ")):
        cases.append((f"letter {byte:#x}", bytes([byte]) + join))
    main = MAIN_LETTERS.get(situation, "abcdefghi")
    for letter in "abcdefghi":
        for label, data, named, complete in letter_cases(letter, room, letter in main):
            # A browsing player lists every announcement of an 8-character room with all its fields, whoever sends it.
            if situation == "browsing" and letter == "a" and complete and named is not None and len(named) == 8:
                continue
            cases.append((label, data))
    if source == "foreign":
        # Well-formed and for the right room: the sender's address alone must keep these out.
        for letter in main:
            if situation in ("browsing", "host_alone") and letter in "abh":
                # A browser lists any room and drops a cancelled one; a host without a guest seats whoever joins its room.
                continue
            for number in (1, 4000000, 999999999, -1):
                if letter not in "ef" and number != 1:
                    continue
                cases.append((f"{letter} for the room from a stranger, number {number}",
                              message(letter, *body(letter, room, number))))
    elif situation.endswith("fight"):
        # From the peer's own address, old and repeated message numbers of the fight.
        for letter in "ef":
            for number in sorted({0, 1, last_number // 2, max(last_number - 1, 0), last_number}):
                cases.append((f"{letter} for the room, old number {number}", message(letter, *body(letter, room, number))))
    return cases


def open_sender(source):
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sender.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 0)
    sender.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 1)
    sender.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 20)
    sender.bind((source, 0))
    return sender


def send_all(sender, target, cases, spacing):
    sent = 0
    for _, data in cases:
        try:
            sender.sendto(data, (target, PORT))
            sent += 1
        except OSError:
            pass  # a datagram larger than the interface allows; the others still go
        # A datagram near 64 KiB takes a third of the game's socket buffer: give the game a few frames to read it.
        time.sleep(0.15 if len(data) > 1000 else spacing)
    return sent


def cmd_table(args):
    """table SITUATION SOURCE_KIND SOURCE_IP TARGET_IP ROOM LAST_NUMBER RATE [group]: the table, RATE datagrams a second."""
    situation, kind, source, target, room, last, rate = args[:7]
    check_destination(target)
    cases = for_situation(situation, room, kind, int(last))
    sender = open_sender(source)
    sent = send_all(sender, target, cases, 1.0 / float(rate))
    if len(args) > 7 and args[7] == "group":
        # A sample to the group as well, which every lobby on the network hears.
        sent += send_all(sender, GROUP, cases[:: max(1, len(cases) // 20)], 1.0 / float(rate))
    print(f"sent {sent} datagrams ({len(cases)} cases, {situation}, {kind}) from {source} to {target}")


def cmd_list(args):
    """list SITUATION SOURCE_KIND ROOM LAST_NUMBER: prints the table's labels, one a line."""
    for label, data in for_situation(args[0], args[2], args[1], int(args[3])):
        print(f"{len(data):6d} {label}")


def cmd_one(args):
    """one SITUATION SOURCE_KIND SOURCE_IP TARGET_IP ROOM LAST_NUMBER INDEX: sends one case of the table."""
    situation, kind, source, target, room, last, index = args[:7]
    check_destination(target)
    label, data = for_situation(situation, room, kind, int(last))[int(index)]
    open_sender(source).sendto(data, (target, PORT))
    print(f"sent case {index}: {label}")


def cmd_flood(args):
    """flood SITUATION SOURCE_IP TARGET_IP ROOM COUNT SECONDS: COUNT datagrams of the stranger's table, evenly over SECONDS."""
    situation, source, target, room, count, seconds = args[0], args[1], args[2], args[3], int(args[4]), float(args[5])
    check_destination(target)
    count = min(count, 20000)
    cases = [c for c in for_situation(situation, room, "foreign", 1) if len(c[1]) <= 200]
    sender = open_sender(source)
    start = time.monotonic()
    sent = 0
    for i in range(count):
        due = start + seconds * i / count
        now = time.monotonic()
        if due > now:
            time.sleep(due - now)
        try:
            sender.sendto(cases[i % len(cases)][1], (target, PORT))
            sent += 1
        except OSError:
            pass
        if time.monotonic() - start > seconds + 5:
            break
    print(f"flooded {sent} datagrams from {source} to {target} in {time.monotonic() - start:.2f} s")


def cmd_send(args):
    """send SOURCE_IP TARGET_IP LETTER FIELD...: one well-formed message; fields that look like integers are numbers."""
    source, target, letter = args[:3]
    check_destination(target)
    open_sender(source).sendto(message(letter, *args[3:]), (target, PORT))


def cmd_repeat(args):
    """repeat SOURCE_IP TARGET_IP COUNT SECONDS LETTER FIELD...: one message COUNT times, evenly over SECONDS."""
    source, target, count, seconds, letter = args[0], args[1], min(int(args[2]), 20000), float(args[3]), args[4]
    check_destination(target)
    sender = open_sender(source)
    data = message(letter, *args[5:])
    for _ in range(count):
        sender.sendto(data, (target, PORT))
        time.sleep(seconds / count)


def cmd_capture(args):
    """capture IFACE SECONDS OUT: every UDP datagram that leaves from port 5555 on IFACE, one JSON line each."""
    iface, seconds, out = args[0], float(args[1]), args[2]
    raw = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    raw.bind((iface, 0))
    raw.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 22)
    end = time.monotonic() + min(seconds, 600)
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    with open(out, "w", buffering=1) as sink:
        sink.write(json.dumps({"ready": True}) + "\n")
        while not stop and time.monotonic() < end:
            ready, _, _ = select.select([raw], [], [], 0.2)
            if not ready:
                continue
            frame, address = raw.recvfrom(65535)
            if address[2] != PACKET_OUTGOING or len(frame) < 14 + 20 + 8:
                continue
            if struct.unpack("!H", frame[12:14])[0] != 0x0800:
                continue
            ip = frame[14:]
            header = (ip[0] & 0x0F) * 4
            if ip[9] != 17:
                continue
            sport, dport, ulen = struct.unpack("!HHH", ip[header:header + 6])
            if sport != PORT:
                continue
            payload = ip[header + 8:header + ulen]
            sink.write(json.dumps({"t": time.monotonic(), "wall": time.time(), "dst": socket.inet_ntoa(ip[16:20]), "dport": dport,
                                   "size": len(payload), "letter": payload[:1].decode("latin-1"),
                                   "payload": payload.split(b"\0", 1)[0].decode("latin-1")}) + "\n")


def load(path):
    with open(path) as source:
        return [r for r in (json.loads(line) for line in source if line.strip()) if "dst" in r]


def cmd_room(args):
    """room CAPTURE: the room id of the last announcement in the capture."""
    for record in reversed(load(args[0])):
        if record["letter"] == "a":
            print(parse_fields(record["payload"].encode("latin-1"))[0].decode("latin-1"))
            return
    sys.exit("no announcement in the capture")


def cmd_last_number(args):
    """last_number CAPTURE LETTER: the message number of the last datagram of that letter, 0 when none."""
    for record in reversed(load(args[0])):
        if record["letter"] == args[1]:
            print(int(parse_fields(record["payload"].encode("latin-1"))[1]))
            return
    print(0)


def cmd_value_at(args):
    """value_at CAPTURE LETTER N WALL_SECONDS: field N of the last datagram of that letter sent at or before that time."""
    value = None
    for record in load(args[0]):
        if record["letter"] == args[1] and record["wall"] <= float(args[3]):
            value = parse_fields(record["payload"].encode("latin-1"))[int(args[2]) - 1].decode("latin-1")
    if value is None:
        sys.exit(f"no '{args[1]}' before {args[3]}")
    print(value)


def cmd_first_after(args):
    """first_after CAPTURE LETTER WALL_SECONDS: the wall-clock time of the first datagram of that letter sent after that time."""
    for record in load(args[0]):
        if record["letter"] == args[1] and record["wall"] > float(args[2]):
            print(f"{record['wall']:.6f}")
            return
    sys.exit(f"no '{args[1]}' after {args[2]}")


def cmd_expect(args):
    """expect CAPTURE [LETTER@DEST...]: only these kinds left the game, all 150 bytes long; none may be missing."""
    records = load(args[0])
    allowed = set(args[1:])
    seen = {}
    bad = []
    for record in records:
        kind = f"{record['letter']}@{record['dst']}"
        seen[kind] = seen.get(kind, 0) + 1
        if kind not in allowed:
            bad.append(f"unexpected '{record['letter']}' to {record['dst']}:{record['dport']}: {record['payload']!r}")
        elif record["size"] != MESSAGE_SIZE or record["dport"] != PORT:
            bad.append(f"'{record['letter']}' to {record['dst']}:{record['dport']} of {record['size']} bytes")
    missing = [kind for kind in allowed if kind not in seen]
    summary = ", ".join(f"{k} x{v}" for k, v in sorted(seen.items())) or "nothing"
    print(f"sent by the game: {summary}")
    for line in bad[:10]:
        print(line)
    for kind in missing:
        print(f"expected '{kind}' never went out")
    sys.exit(1 if bad or missing else 0)


COMMANDS = {"table": cmd_table, "list": cmd_list, "one": cmd_one, "flood": cmd_flood, "send": cmd_send, "repeat": cmd_repeat,
            "capture": cmd_capture, "room": cmd_room, "last_number": cmd_last_number, "value_at": cmd_value_at,
            "first_after": cmd_first_after,
            "expect": cmd_expect}

if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in COMMANDS:
        sys.exit("usage: hostile.py {" + ",".join(COMMANDS) + "} ...")
    COMMANDS[sys.argv[1]](sys.argv[2:])
