// src/net/net.cpp — the one UDP socket: set-up, sending by destination kind, receiving, waiting and checks.
#include "net/net.hpp"

#include <pthread.h>

#ifndef _WIN32
#include <netdb.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "base/utility.hpp"

NetInfo netInfo;
NetSocket socket_in_out = NET_NO_SOCKET;
sockaddr_in communicationAddr;
sockaddr_in bindAddr;
sockaddr_in fromAddr;
sockaddr_in toAddr;
socklen_t len;

namespace {

constexpr char IP_VERSION_4 = 'a';
constexpr char GROUP_IP[] = "239.1.1.1";
constexpr uint16_t GAME_PORT = 5555;
constexpr unsigned DATAGRAM_MAX = MESSAGE_SIZE;

sockaddr_in make_address(uint32_t address, uint16_t port) {
    sockaddr_in result;
    std::memset(&result, 0, sizeof result);
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = address;
    result.sin_port = htons(port);
    return result;
}

// inet_addr would take "255.255.255.255" for its error value; inet_pton does not.
uint32_t parse_ip4(const char *text) {
    in_addr parsed;
    if (inet_pton(AF_INET, text, &parsed) != 1) return 0;
    return parsed.s_addr;
}

int set_int_option(int level, int option, int value) { return sock_set_int(socket_in_out, level, option, value); }

// A name being looked up, shared by its peer and the thread that looks it up;
// whichever lets go last frees it, so neither a peer forgotten meanwhile nor a
// game quitting before the answer leaves the other holding a freed record.
struct PeerLookup {
    std::mutex lock;
    int holders;    // guarded by lock, as is everything below it
    int state;      // NET_PEER_LOOKING_UP until the thread has its answer
    int abandoned;  // the peer was forgotten: a failure is no longer told
    in_addr address;
    char host[NET_PEER_HOST_SIZE];  // set before the thread starts, then only read
    NetResolver resolver;           // likewise
};

struct NetPeer {
    char host[NET_PEER_HOST_SIZE];
    char address[IP_TEXT_SIZE];
    sockaddr_in destination;
    int state;
    PeerLookup *lookup;  // while the name is looked up
};

NetPeer peers[NET_PEER_MAX];
int peerCount = 0;
int openMode = NET_MODE_MULTICAST;
int reachedLink = NET_LINK_NONE;

int join_group() {
    ip_mreq membership;
    std::memset(&membership, 0, sizeof membership);
    membership.imr_multiaddr.s_addr = communicationAddr.sin_addr.s_addr;
    membership.imr_interface.s_addr = htonl(INADDR_ANY);
    if (setsockopt(socket_in_out,
                   IPPROTO_IP,
                   IP_ADD_MEMBERSHIP,
                   reinterpret_cast<const char *>(&membership),
                   sizeof membership) != 0) {
        std::printf("Setsockopt add multicast membership failed - %d\n", sock_error());
        return 0;
    }
    return 1;
}

// Returns the NET_LINK_* reached; the caller closes the socket on NET_LINK_NONE.
// The socket is bound before it joins the group, the order Winsock documents.
int open_socket(int mode) {
    socket_in_out = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket_in_out == NET_NO_SOCKET) {
        std::printf("Socket creation failed - %d\n", sock_error());
        return NET_LINK_NONE;
    }
    if (!set_int_option(SOL_SOCKET, SO_REUSEADDR, 1)) {
        std::printf("Setsockopt reuseaddr permission failed - %d\n", sock_error());
        return NET_LINK_NONE;
    }
    if (!set_int_option(SOL_SOCKET, SO_BROADCAST, mode == NET_MODE_BROADCAST ? 1 : 0)) {
        std::printf("Setsockopt broadcast permission failed - %d\n", sock_error());
        return NET_LINK_NONE;
    }
    communicationAddr = make_address(parse_ip4(netInfo.groupIp), netInfo.port);
    bindAddr = make_address(htonl(INADDR_ANY), netInfo.port);
    if (bind(socket_in_out, reinterpret_cast<const sockaddr *>(&bindAddr), sizeof bindAddr) != 0) {
        std::printf("Bind() failed - %d\n", sock_error());
        return NET_LINK_NONE;
    }

    int reached = NET_LINK_GROUP;
    if (mode == NET_MODE_MULTICAST) {
        if (!join_group()) {
            // The group can be missing while unicast still reaches other machines (a VPN,
            // an interface without multicast); with no interface up but loopback there is
            // no network at all.
            if (!sock_network_up()) return NET_LINK_NONE;
            std::printf("Could not join the multicast group %s: rooms are found only through --peer hosts\n",
                        netInfo.groupIp);
            reached = NET_LINK_UNICAST;
        }
        if (!set_int_option(IPPROTO_IP, IP_MULTICAST_LOOP, 0)) {
            std::printf("Setsockopt multicast loopback disable failed - %d\n", sock_error());
            return NET_LINK_NONE;
        }
    }
    return reached;
}

int send_datagram(const sockaddr_in *destination, const void *data, int length) {
    const auto sent = sendto(socket_in_out,
                             static_cast<const char *>(data),
                             length,
                             0,
                             reinterpret_cast<const sockaddr *>(destination),
                             sizeof *destination);
    if (sent != length) {
        std::printf("Error in sending data - %d\n", sock_error());
        return 0;
    }
    return 1;
}

const char *system_resolve(const char *host, in_addr *address) {
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    const int error = getaddrinfo(host, nullptr, &hints, &found);
    if (error != 0 || !found || !found->ai_addr) {
        if (found) freeaddrinfo(found);
        return error != 0 ? gai_strerror(error) : "no address";
    }
    sockaddr_in resolved;
    std::memcpy(&resolved, found->ai_addr, sizeof resolved);
    freeaddrinfo(found);
    *address = resolved.sin_addr;
    return nullptr;
}

NetResolver resolver = system_resolve;

void let_go(PeerLookup *lookup) {
    int left = 0;
    {
        std::lock_guard<std::mutex> hold(lookup->lock);
        left = --lookup->holders;
    }
    if (left == 0) delete lookup;
}

// The thread is detached: a name server that never answers keeps it only
// until the resolver gives up, and the game neither waits for it nor quits
// any later because of it.
void *look_up(void *argument) {
    PeerLookup *lookup = static_cast<PeerLookup *>(argument);
    in_addr address;
    address.s_addr = 0;
    const char *why = lookup->resolver(lookup->host, &address);
    {
        std::lock_guard<std::mutex> hold(lookup->lock);
        lookup->address = address;
        lookup->state = why ? NET_PEER_NOT_FOUND : NET_PEER_SENDING;
        // Told as it is known, and under the lock, so never after the peer is forgotten.
        if (why && !lookup->abandoned) std::printf("Could not resolve peer %s: %s\n", lookup->host, why);
    }
    let_go(lookup);
    return nullptr;
}

int start_look_up(NetPeer *peer) {
    PeerLookup *lookup = new (std::nothrow) PeerLookup();
    if (!lookup) {
        std::printf("Could not look up peer %s: out of memory\n", peer->host);
        return 0;
    }
    lookup->holders = 2;
    lookup->state = NET_PEER_LOOKING_UP;
    std::snprintf(lookup->host, sizeof lookup->host, "%s", peer->host);
    lookup->resolver = resolver;
    pthread_t thread;
    const int error = pthread_create(&thread, nullptr, look_up, lookup);
    if (error != 0) {
        std::printf("Could not look up peer %s: no thread - %d\n", peer->host, error);
        delete lookup;
        return 0;
    }
    pthread_detach(thread);
    peer->lookup = lookup;
    return 1;
}

int sending_to(in_addr address) {
    for (int i = 0; i < peerCount; ++i) {
        if (peers[i].state == NET_PEER_SENDING && peers[i].destination.sin_addr.s_addr == address.s_addr) return i;
    }
    return -1;
}

// Two names for one machine would send it every datagram twice.
int send_to_address(NetPeer *peer, in_addr address) {
    const int same = sending_to(address);
    if (same >= 0) {
        std::printf("Peer %s is %s again: sent to once\n", peer->host, peers[same].host);
        return 0;
    }
    inet_ntop(AF_INET, &address, peer->address, sizeof peer->address);
    peer->destination = make_address(address.s_addr, GAME_PORT);
    peer->state = NET_PEER_SENDING;
    return 1;
}

// Takes the answers that came since the last call; only the game's thread
// touches the peers, the look-ups hand over through their own record.
void collect_look_ups() {
    for (int i = 0; i < peerCount; ++i) {
        NetPeer &peer = peers[i];
        if (!peer.lookup) continue;
        int state = NET_PEER_LOOKING_UP;
        in_addr address;
        {
            std::lock_guard<std::mutex> hold(peer.lookup->lock);
            state = peer.lookup->state;
            address = peer.lookup->address;
        }
        if (state == NET_PEER_LOOKING_UP) continue;
        let_go(peer.lookup);
        peer.lookup = nullptr;
        peer.state = NET_PEER_NOT_FOUND;
        if (state == NET_PEER_SENDING && !send_to_address(&peer, address)) peer.state = NET_PEER_REPEATED;
    }
}

// The group's datagram goes unchanged to every peer too, so a game that knows
// nothing of peers reads it as if it had come through the group.
int send_to_group(const void *data, int length) {
    int sent = 0;
    if (reachedLink == NET_LINK_GROUP) sent |= send_datagram(&communicationAddr, data, length);
    collect_look_ups();
    for (int i = 0; i < peerCount; ++i) {
        if (peers[i].state == NET_PEER_SENDING) sent |= send_datagram(&peers[i].destination, data, length);
    }
    return sent;
}

// Letters, digits, '.', '-' and '_', as a settings file keeps a peer; a leading
// '-' is an option given where a host was meant.
int host_name_shaped(const char *host) {
    return host[0] != '-' && host[0] != '.' &&
           std::strspn(host, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_") == std::strlen(host);
}

}  // namespace

int net_init(int mode) {
    std::memset(&netInfo, 0, sizeof netInfo);
    std::snprintf(netInfo.groupIp, sizeof netInfo.groupIp, "%s", GROUP_IP);
    netInfo.ipVersion = IP_VERSION_4;
    netInfo.port = GAME_PORT;
    netInfo.fightTime = FIGHT_TIME_DEFAULT;
    netInfo.fighter1Color = FIGHTER_COLOR_WHITE;
    netInfo.fighter2Color = FIGHTER_COLOR_BLACK;
    openMode = mode;
    reachedLink = NET_LINK_NONE;
    if (!sock_startup()) {
        std::printf("Could not start the system's sockets - %d\n", sock_error());
        return 0;
    }
    return net_open() != NET_LINK_NONE;
}

int net_open() {
    if (reachedLink == NET_LINK_GROUP && socket_in_out != NET_NO_SOCKET) return reachedLink;
    // A second start must not leak the first socket.
    net_close();
    reachedLink = open_socket(openMode);
    if (reachedLink == NET_LINK_NONE) net_close();
    return reachedLink;
}

int net_link() { return socket_in_out != NET_NO_SOCKET ? reachedLink : NET_LINK_NONE; }

int net_add_peer(const char *host) {
    if (!host || host[0] == '\0') {
        std::puts("A peer needs a host name or an IPv4 address");
        return 0;
    }
    if (peerCount >= NET_PEER_MAX) {
        std::printf("At most %d peers: %s is left out\n", NET_PEER_MAX, host);
        return 0;
    }
    // A name cut to fit could resolve to some other machine.
    if (std::strlen(host) >= NET_PEER_HOST_SIZE) {
        std::puts("Could not resolve a peer: its host name is too long");
        return 0;
    }
    NetPeer &peer = peers[peerCount];
    std::memset(&peer, 0, sizeof peer);
    std::snprintf(peer.host, sizeof peer.host, "%s", host);
    in_addr numeric;
    if (inet_pton(AF_INET, host, &numeric) == 1) {
        collect_look_ups();
        if (send_to_address(&peer, numeric)) ++peerCount;
        return 1;
    }
    // The resolver would read "10.1" as 10.0.0.1 and "1024" as 0.0.4.0.
    if (std::strspn(host, "0123456789.") == std::strlen(host)) {
        std::printf("Could not resolve peer %s: not a dotted IPv4 address\n", host);
        return 0;
    }
    if (!host_name_shaped(host)) {
        std::printf("Could not resolve peer %s: not a host name\n", host);
        return 0;
    }
    peer.state = NET_PEER_LOOKING_UP;
    if (!start_look_up(&peer)) return 0;
    ++peerCount;
    return 1;
}

void net_set_resolver(NetResolver chosen) { resolver = chosen ? chosen : system_resolve; }

int net_peer_count() { return peerCount; }

const char *net_peer_host(int index) { return index >= 0 && index < peerCount ? peers[index].host : nullptr; }

const char *net_peer_address(int index) {
    collect_look_ups();
    return index >= 0 && index < peerCount ? peers[index].address : nullptr;
}

int net_peer_state(int index) {
    collect_look_ups();
    return index >= 0 && index < peerCount ? peers[index].state : -1;
}

int net_peer_look_ups() {
    collect_look_ups();
    int pending = 0;
    for (int i = 0; i < peerCount; ++i) pending += peers[i].state == NET_PEER_LOOKING_UP;
    return pending;
}

void net_clear_peers() {
    for (int i = 0; i < peerCount; ++i) {
        PeerLookup *lookup = peers[i].lookup;
        if (!lookup) continue;
        {
            std::lock_guard<std::mutex> hold(lookup->lock);
            lookup->abandoned = 1;
        }
        let_go(lookup);
    }
    std::memset(peers, 0, sizeof peers);
    peerCount = 0;
}

int net_close() {
    if (socket_in_out == NET_NO_SOCKET) return 1;
    int result = sock_close(socket_in_out);
    socket_in_out = NET_NO_SOCKET;
    if (result != 0) {
        std::printf("Error closing the socket - %d\n", sock_error());
        return 0;
    }
    return 1;
}

void net_teardown() {
    net_close();
    sock_cleanup();
}

void net_setup_p2p_struct() { toAddr = make_address(parse_ip4(netInfo.peerIp), netInfo.port); }

void net_reset_peer_info() {
    std::memset(&toAddr, 0, sizeof toAddr);
    std::memset(netInfo.peerUsername, 0, sizeof netInfo.peerUsername);
    std::memset(netInfo.peerIp, 0, sizeof netInfo.peerIp);
    netInfo.fightTime = FIGHT_TIME_DEFAULT;
    netInfo.guestJoined = 0;
    netInfo.receivedMsgNumber = 0;
    netInfo.sentMsgNumber = 0;
    netInfo.heartbeat = 0;
}

void net_print_info() {
    std::printf("Did guest Join? %d\n", netInfo.guestJoined);
    std::printf("Am I host? %d\n", netInfo.isHost);
    std::printf("IP type: %d\n", netInfo.ipVersion);
    std::printf("IP address: %s\n", netInfo.groupIp);
    std::printf("Peer IP address: %s\n", netInfo.peerIp);
    std::printf("Room ID: %s\n", netInfo.roomId);
    std::printf("Fight time: %d\n", netInfo.fightTime);
    std::printf("Fighter 1 color: %hu\n", netInfo.fighter1Color);
    std::printf("Fighter 2 color: %hu\n", netInfo.fighter2Color);
    std::printf("Port: %hu\n", netInfo.port);
    std::printf("Received msg number: %u\n", netInfo.receivedMsgNumber);
    std::printf("Sent msg number: %u\n", netInfo.sentMsgNumber);
    std::printf("Heartbeat: %ld\n", static_cast<long>(netInfo.heartbeat));
    std::printf("Username: %s\n", netInfo.username);
    std::printf("Peer username: %s\n", netInfo.peerUsername);
}

int net_send_udp_abstract(char kind, const void *data, int length) {
    const sockaddr_in *destination = nullptr;
    int peerValid = 0;
    switch (kind) {
    case DEST_GROUP: destination = &communicationAddr; break;
    case DEST_PEER:
        destination = &toAddr;
        peerValid = netInfo.ipVersion == IP_VERSION_4 && net_validate_ip4(netInfo.peerIp);
        break;
    case DEST_LAST_SENDER: destination = &fromAddr; break;
    default: std::puts("Unkown destination type!"); return 0;
    }
    if (netInfo.ipVersion != IP_VERSION_4) {
        std::puts("Unknown IP version");
        return 0;
    }
    if (kind == DEST_PEER && !peerValid) return 0;
    if (!data || length < 0) {
        std::printf("Error in sending data - %d\n", EINVAL);
        return 0;
    }
    const int sent = kind == DEST_GROUP ? send_to_group(data, length) : send_datagram(destination, data, length);
    if (!sent) return 0;
    ++netInfo.sentMsgNumber;
    return 1;
}

unsigned net_receive_udp(char *buffer, unsigned size) {
    len = sizeof fromAddr;
    if (!buffer || size == 0) return NET_RECEIVE_FAILED;
    std::memset(buffer, 0, size);
    // Keep the last byte for the terminator, whatever the caller's size.
    unsigned capacity = size - 1 < DATAGRAM_MAX ? size - 1 : DATAGRAM_MAX;
    // A datagram longer than any message the game sends is dropped whole
    // rather than read cut. It is dropped silently: anyone on the LAN can send
    // such datagrams, and a flood of them must not flood standard output too.
    long got = sock_receive(socket_in_out, buffer, capacity, &fromAddr);
    if (got == SOCK_RECEIVE_FAILED) {
        std::printf("Error receiving- %d\n", sock_error());
        std::memset(buffer, 0, size);
        return NET_RECEIVE_FAILED;
    }
    if (got == SOCK_RECEIVE_TOO_LONG) {
        std::memset(buffer, 0, size);
        return 0;
    }
    return static_cast<unsigned>(got);
}

const char *net_get_sender_ip() {
    if (netInfo.ipVersion != IP_VERSION_4) return nullptr;
    return inet_ntoa(fromAddr.sin_addr);
}

int net_sender_ip_match(const char *ip) {
    if (!ip) return 0;
    size_t ipLength = strnlen(ip, IP_TEXT_SIZE);
    size_t peerLength = strnlen(netInfo.peerIp, IP_TEXT_SIZE);
    return ipLength == peerLength && std::strncmp(ip, netInfo.peerIp, IP_TEXT_SIZE - 1) == 0;
}

int net_sender_is_peer() { return net_sender_ip_match(net_get_sender_ip()); }

int net_room_ids_match(const char *a, const char *b) {
    if (!a || !b) return 0;
    if (strnlen(a, ROOM_ID_SIZE) != ROOM_ID_LENGTH || strnlen(b, ROOM_ID_SIZE) != ROOM_ID_LENGTH) return 0;
    return std::memcmp(a, b, ROOM_ID_LENGTH) == 0;
}

int net_check_descriptor(unsigned seconds, unsigned microseconds, int mode) {
    int readable = (mode & NET_READABLE) != 0;
    int writable = (mode & NET_WRITABLE) != 0;
    const uint64_t wait = static_cast<uint64_t>(seconds) * 1000000u + microseconds;
    if (!sock_wait(socket_in_out, wait, &readable, &writable)) {
        std::printf("Code 25, select failed - %d\n", sock_error());
        return 0;
    }
    return (readable ? NET_READABLE : 0) | (writable ? NET_WRITABLE : 0);
}

int net_validate_ip4(const char *text) {
    if (!text) return 0;
    int dots = 0;
    int digits = 0;
    int value = 0;
    for (const char *p = text; *p; ++p) {
        if (*p == '.') {
            if (digits == 0 || dots == 3) return 0;
            ++dots;
            digits = 0;
            value = 0;
        } else if (*p >= '0' && *p <= '9') {
            if (digits == 1 && value == 0) return 0;
            value = value * 10 + (*p - '0');
            if (value > 255) return 0;
            ++digits;
        } else {
            return 0;
        }
    }
    return dots == 3 && digits > 0;
}
