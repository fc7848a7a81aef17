// src/net/net.hpp — the game's one UDP socket, its addresses and the network record.
#pragma once

#include <cstdint>

#include "base/utility.hpp"
#include "net/sock.hpp"

inline constexpr char DEST_GROUP = 'a';
inline constexpr char DEST_PEER = 'b';
inline constexpr char DEST_LAST_SENDER = 'c';

inline constexpr int NET_MODE_MULTICAST = 2;
inline constexpr int NET_MODE_BROADCAST = 3;

// What net_check_descriptor is asked to wait for, and the bits of its answer.
inline constexpr int NET_READABLE = 1;
inline constexpr int NET_WRITABLE = 2;
inline constexpr int NET_READ_WRITE = NET_READABLE | NET_WRITABLE;

// Every message of the game is one datagram of this many bytes.
inline constexpr int MESSAGE_SIZE = 150;
inline constexpr unsigned NET_RECEIVE_BUFFER = MESSAGE_SIZE + 1;  // a datagram and a terminator
// What net_receive_udp returns when it reads nothing: more than any datagram it reads.
inline constexpr unsigned NET_RECEIVE_FAILED = NET_RECEIVE_BUFFER;

inline constexpr int USERNAME_LENGTH = 10;
inline constexpr int USERNAME_SIZE = USERNAME_LENGTH + 1;
inline constexpr int ROOM_ID_LENGTH = 8;
inline constexpr int ROOM_ID_SIZE = ROOM_ID_LENGTH + 1;
inline constexpr int IP_TEXT_SIZE = 16;

// How much of the network the socket reached: nothing (LAN play is off), other
// machines by unicast only (the group could not be joined), or the group too.
inline constexpr int NET_LINK_NONE = 0;
inline constexpr int NET_LINK_UNICAST = 1;
inline constexpr int NET_LINK_GROUP = 2;

// Hosts that also get every datagram sent to the group, for networks that
// carry no multicast between the players (routed subnets, overlay VPNs).
inline constexpr int NET_PEER_MAX = 8;
inline constexpr int NET_PEER_HOST_SIZE = 256;

// A peer, lobby or fight, or a listed room not heard for longer than this is gone.
inline constexpr uint32_t NET_PEER_SILENCE_MS = 5000;

struct NetInfo {
    uint8_t guestJoined;     // 1 once a guest has joined the room this player hosts
    uint8_t isHost;          // 1 while this player hosts a room
    uint8_t nameFromHost;    // 1 while username is what the joined room's host calls this player, not typed here
    char ipVersion;          // 'a': IPv4, the only family used
    int32_t fightTime;       // seconds, as announced by the joined room's host
    uint16_t fighter1Color;  // palette indices in a LAN fight
    uint16_t fighter2Color;
    uint16_t port;               // host order
    uint32_t receivedMsgNumber;  // highest message number accepted from the peer
    uint32_t sentMsgNumber;      // datagrams sent since the last reset
    uint32_t heartbeat;          // SDL ticks at the peer's last sign of life
    char username[USERNAME_SIZE];
    char peerUsername[USERNAME_SIZE];
    char peerIp[IP_TEXT_SIZE];
    char groupIp[IP_TEXT_SIZE];
    char roomId[ROOM_ID_SIZE];
};

extern NetInfo netInfo;
extern NetSocket socket_in_out;        // NET_NO_SOCKET while closed
extern sockaddr_in communicationAddr;  // DEST_GROUP
extern sockaddr_in bindAddr;
extern sockaddr_in fromAddr;  // sender of the last datagram received; DEST_LAST_SENDER
extern sockaddr_in toAddr;    // DEST_PEER
extern socklen_t len;

// Fills netInfo with its defaults, then opens the socket as net_open does in
// `mode` (2 joins the multicast group, 3 allows broadcast). 1 when the socket
// is usable (unicast only or with the group); 0 when LAN play is off.
int net_init(int mode);

// Opens, configures and binds the socket again in the mode of net_init, unless
// it already reaches the group; keeps netInfo. Each failed step prints its line;
// a socket that is left with no network is closed. Returns the NET_LINK_* reached.
int net_open();

// The NET_LINK_* the socket reached at its last opening.
int net_link();

// Where a peer stands: its name still being looked up, getting every group
// datagram, not found, or found to be a machine another peer already is.
inline constexpr int NET_PEER_LOOKING_UP = 0;
inline constexpr int NET_PEER_SENDING = 1;
inline constexpr int NET_PEER_NOT_FOUND = 2;
inline constexpr int NET_PEER_REPEATED = 3;

// Adds an IPv4 address, or a host name, to the peers that also get every group
// datagram, on the game's port. An address is taken at once (one already listed
// is told and not taken again); a name is looked up on a thread of its own, so
// a silent name server holds nothing back, and its peer gets datagrams once it
// is found (a name not found is told in one line then). 1 when taken; prints one
// line and returns 0 for what is no address or host name, or past NET_PEER_MAX.
int net_add_peer(const char *host);

// A look-up of `host` for net_add_peer, run on its own thread: fills *address and
// returns null, or returns why it failed (text that lives for the whole run).
using NetResolver = const char *(*)(const char *host, in_addr *address);

// Makes later look-ups use `resolver`; null brings back the system's own.
void net_set_resolver(NetResolver resolver);

// Number of peers taken, whatever their look-up came to.
int net_peer_count();

// The host of peer `index` as it was given, or null out of range.
const char *net_peer_host(int index);

// The dotted address peer `index` gets datagrams at, empty while it gets none,
// or null out of range.
const char *net_peer_address(int index);

// The NET_PEER_* of peer `index` as of now, or -1 out of range.
int net_peer_state(int index);

// Number of peers whose names are still being looked up.
int net_peer_look_ups();

// Forgets every peer; a look-up still running ends unheard, even if it fails.
void net_clear_peers();

// Closes the socket. Returns 1 when none is open any more (none was, or it
// closed); prints one line and returns 0 when the system's close failed,
// the socket being forgotten all the same.
int net_close();

// Closes the socket and ends the system's sockets, at the end of the run.
void net_teardown();

// Rebuilds the peer address from peerIp and port.
void net_setup_p2p_struct();

// Forgets the other player; keeps isHost, roomId, username and the colours.
void net_reset_peer_info();

// Debug dump of netInfo on standard output.
void net_print_info();

// Sends `length` bytes as one datagram to a destination kind; 1 when all went
// out. DEST_GROUP sends it to the group (when joined) and to every peer found
// so far, and is 1 when at least one of them took it; it counts once in
// sentMsgNumber.
int net_send_udp_abstract(char kind, const void *data, int length);

// Reads one datagram of at most 150 bytes into a zero-filled buffer of at least
// 151 bytes. Returns its byte count; 0 (quietly) for a datagram too long,
// dropped unread; NET_RECEIVE_FAILED when nothing could be read (with one
// line when the socket failed, none for a missing buffer).
unsigned net_receive_udp(char *buffer, unsigned size);

// Dotted text of the last sender's address (overwritten by the next call); null
// when the family is not IPv4.
const char *net_get_sender_ip();

// 1 when ip equals peerIp.
int net_sender_ip_match(const char *ip);

// 1 when the last datagram read came from peerIp.
int net_sender_is_peer();

// 1 when both are the same 8-character room id.
int net_room_ids_match(const char *a, const char *b);

// Waits at most the given time for the socket; returns NET_READABLE and/or
// NET_WRITABLE as asked by the mode (one of them or NET_READ_WRITE), 0 on
// failure or time-out.
int net_check_descriptor(unsigned seconds, unsigned microseconds, int mode);

// 1 when the text is a dotted IPv4 address (no leading zeros, groups up to 255).
int net_validate_ip4(const char *text);
