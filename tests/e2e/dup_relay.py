#!/usr/bin/python3
"""A two-port Ethernet relay for a middle namespace: every frame goes across unchanged, so ARP and the game's
multicast announcements pass as on one wire; the game's unicast datagrams (UDP port 5555) are sometimes sent twice
and each copy waits a random few milliseconds, which reorders them.

usage: dup_relay.py IFACE1 IFACE2 DUP_PERCENT MAX_DELAY_MS SECONDS STATS_FILE
"""
import heapq
import json
import random
import select
import signal
import socket
import struct
import sys
import time

ETH_P_ALL = 0x0003
PACKET_OUTGOING = 4
PORT = 5555


def game_unicast(frame):
    """The sequence of an IPv4 unicast UDP datagram to or from port 5555, or None for any other frame."""
    if len(frame) < 42 or struct.unpack("!H", frame[12:14])[0] != 0x0800 or frame[0] & 1:
        return None
    header = (frame[14] & 0x0F) * 4
    if frame[23] != 17:
        return None
    sport, dport = struct.unpack("!HH", frame[14 + header:14 + header + 4])
    return sport == PORT or dport == PORT


def without_udp_checksum(frame):
    """The frame with its UDP checksum cleared (no checksum, for IPv4). A sender's veth leaves the checksum for
    hardware to fill in, which never happens on a frame that a packet socket takes and sends on."""
    if len(frame) < 42 or struct.unpack("!H", frame[12:14])[0] != 0x0800 or frame[23] != 17:
        return frame
    at = 14 + (frame[14] & 0x0F) * 4 + 6
    return frame[:at] + b"\0\0" + frame[at + 2:]


def main():
    first, second, dup, max_delay, seconds, stats_file = sys.argv[1], sys.argv[2], float(sys.argv[3]), \
        float(sys.argv[4]) / 1000.0, min(float(sys.argv[5]), 600), sys.argv[6]
    ports = {}
    for name in (first, second):
        raw = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
        raw.bind((name, 0))
        ports[name] = raw
    other = {first: ports[second], second: ports[first]}
    by_socket = {raw: name for name, raw in ports.items()}
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    # Copies waiting for their time: (due, order taken, socket to send on, frame).
    waiting = []
    taken = 0
    stats = {"frames": 0, "game": 0, "duplicated": 0, "reordered": 0}
    last_sent = {}

    def write_stats():
        with open(stats_file, "w") as sink:
            json.dump(stats, sink)

    end = time.monotonic() + seconds
    next_stats = time.monotonic() + 1
    while not stop and time.monotonic() < end:
        now = time.monotonic()
        timeout = 0.2 if not waiting else max(0.0, waiting[0][0] - now)
        ready, _, _ = select.select(list(ports.values()), [], [], min(timeout, 0.2))
        for raw in ready:
            frame, address = raw.recvfrom(65535)
            if address[2] == PACKET_OUTGOING:
                continue
            out = other[by_socket[raw]]
            frame = without_udp_checksum(frame)
            stats["frames"] += 1
            if not game_unicast(frame):
                out.send(frame)
                continue
            stats["game"] += 1
            taken += 1
            copies = 2 if random.random() * 100 < dup else 1
            stats["duplicated"] += copies - 1
            for _ in range(copies):
                heapq.heappush(waiting, (time.monotonic() + random.uniform(0, max_delay), taken, out, frame))
        now = time.monotonic()
        while waiting and waiting[0][0] <= now:
            _, order, out, frame = heapq.heappop(waiting)
            # Sent after a datagram that came later on the same way: reordered.
            if order < last_sent.get(out, 0):
                stats["reordered"] += 1
            last_sent[out] = max(order, last_sent.get(out, 0))
            try:
                out.send(frame)
            except OSError:
                pass
        if now >= next_stats:
            write_stats()
            next_stats = now + 1
    write_stats()


if __name__ == "__main__":
    main()
