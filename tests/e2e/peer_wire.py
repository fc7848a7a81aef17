"""The game's LAN message text as the test peers write and read it, and the one rule on where they may send.

Shared by fake_peer.py and hostile.py. Every destination must lie in the test's own namespaces (10.202.0.0/24) or
be the game's group.
"""
import os
import sys

PORT = 5555
GROUP = "239.1.1.1"
MESSAGE_SIZE = 150
ALLOWED_PREFIX = "10.202.0."


def check_destination(ip):
    if ip != GROUP and not ip.startswith(ALLOWED_PREFIX):
        name = os.path.basename(sys.argv[0])
        sys.exit(f"{name}: refusing to send to {ip}: not an address of the test's namespaces")


def field(value):
    data = value if isinstance(value, bytes) else str(value).encode()
    return str(len(data)).encode() + b" " + data


def message(letter, *fields, pad=MESSAGE_SIZE):
    text = letter.encode() + b" ".join(field(f) for f in fields)
    return text + b"\0" * max(0, pad - len(text))


def parse_fields(payload):
    """The fields of a message text as the game reads them, as bytes."""
    text = payload.split(b"\0", 1)[0]
    fields, at = [], 1
    while at < len(text):
        space = text.find(b" ", at)
        if space < 0:
            break
        length = int(text[at:space])
        fields.append(text[space + 1:space + 1 + length])
        at = space + 1 + length + 1
    return fields
