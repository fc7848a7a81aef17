// src/net/net.cpp — the one UDP socket: set-up, sending by destination kind, receiving, waiting and checks.
#include "net/net.hpp"

#include <arpa/inet.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/utility.hpp"

NetInfo netInfo;
int socket_in_out = -1;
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
constexpr unsigned RECEIVE_FAILED = NET_RECEIVE_BUFFER;

sockaddr_in make_address(in_addr_t address, uint16_t port) {
    sockaddr_in result;
    std::memset(&result, 0, sizeof result);
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = address;
    result.sin_port = htons(port);
    return result;
}

// inet_addr would take "255.255.255.255" for its error value; inet_pton does not.
in_addr_t parse_ip4(const char *text) {
    in_addr parsed;
    if (inet_pton(AF_INET, text, &parsed) != 1) return 0;
    return parsed.s_addr;
}

int set_int_option(int level, int option, int value) {
    return setsockopt(socket_in_out, level, option, &value, sizeof value) == 0;
}

}  // namespace

int net_init(int mode) {
    // A second start must not leak the first socket.
    net_close();
    std::memset(&netInfo, 0, sizeof netInfo);
    std::snprintf(netInfo.groupIp, sizeof netInfo.groupIp, "%s", GROUP_IP);
    netInfo.ipVersion = IP_VERSION_4;
    netInfo.port = GAME_PORT;
    netInfo.fightTime = FIGHT_TIME_DEFAULT;
    netInfo.fighter1Color = 1;
    netInfo.fighter2Color = 2;

    socket_in_out = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket_in_out < 0) {
        std::printf("Socket creation failed - %d\n", errno);
        return 0;
    }
    if (!set_int_option(SOL_SOCKET, SO_REUSEADDR, 1)) {
        std::printf("Setsockopt reuseaddr permission failed - %d\n", errno);
        return 0;
    }
    if (!set_int_option(SOL_SOCKET, SO_BROADCAST, mode == NET_MODE_BROADCAST ? 1 : 0)) {
        std::printf("Setsockopt broadcast permission failed - %d\n", errno);
        return 0;
    }
    communicationAddr = make_address(parse_ip4(netInfo.groupIp), netInfo.port);
    bindAddr = make_address(htonl(INADDR_ANY), netInfo.port);

    if (mode == NET_MODE_MULTICAST) {
        ip_mreq membership;
        std::memset(&membership, 0, sizeof membership);
        membership.imr_multiaddr.s_addr = communicationAddr.sin_addr.s_addr;
        membership.imr_interface.s_addr = htonl(INADDR_ANY);
        if (setsockopt(socket_in_out, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0) {
            std::printf("Setsockopt add multicast membership failed - %d\n", errno);
            return 0;
        }
        if (!set_int_option(IPPROTO_IP, IP_MULTICAST_LOOP, 0)) {
            std::printf("Setsockopt multicast loopback disable failed - %d\n", errno);
            return 0;
        }
    }
    if (bind(socket_in_out, reinterpret_cast<const sockaddr *>(&bindAddr), sizeof bindAddr) != 0) {
        std::printf("Bind() failed - %d\n", errno);
        return 0;
    }
    return 1;
}

int net_close() {
    if (socket_in_out < 0) return -1;
    int result = close(socket_in_out);
    socket_in_out = -1;
    return result;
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
    ssize_t sent = sendto(socket_in_out,
                          data,
                          static_cast<size_t>(length),
                          0,
                          reinterpret_cast<const sockaddr *>(destination),
                          sizeof *destination);
    if (sent != length) {
        std::printf("Error in sending data - %d\n", errno);
        return 0;
    }
    ++netInfo.sentMsgNumber;
    return 1;
}

unsigned net_receive_udp(char *buffer, unsigned size) {
    len = sizeof fromAddr;
    if (!buffer || size == 0) return RECEIVE_FAILED;
    std::memset(buffer, 0, size);
    // Keep the last byte for the terminator, whatever the caller's size.
    unsigned capacity = size - 1 < DATAGRAM_MAX ? size - 1 : DATAGRAM_MAX;
    // MSG_TRUNC makes Linux report the datagram's real length, so one longer
    // than any message the game sends is dropped whole rather than read cut.
    // It is dropped silently: anyone on the LAN can send such datagrams, and a
    // flood of them must not flood standard output too.
    ssize_t got = recvfrom(socket_in_out, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr *>(&fromAddr), &len);
    if (got < 0) {
        std::printf("Error receiving- %d\n", errno);
        std::memset(buffer, 0, size);
        return RECEIVE_FAILED;
    }
    if (static_cast<size_t>(got) > capacity) {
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

int net_room_ids_match(const char *a, const char *b) {
    if (!a || !b) return 0;
    if (strnlen(a, ROOM_ID_SIZE) != ROOM_ID_LENGTH || strnlen(b, ROOM_ID_SIZE) != ROOM_ID_LENGTH) return 0;
    return std::memcmp(a, b, ROOM_ID_LENGTH) == 0;
}

int net_check_descriptor(unsigned seconds, unsigned microseconds, int mode) {
    // FD_SET on a closed or out-of-range descriptor is undefined, so answer as
    // select itself would for a bad descriptor.
    if (socket_in_out < 0 || socket_in_out >= FD_SETSIZE) {
        std::printf("Code 25, select failed - %d\n", EBADF);
        return 0;
    }
    fd_set readSet;
    fd_set writeSet;
    FD_ZERO(&readSet);
    FD_ZERO(&writeSet);
    int askRead = (mode & NET_READABLE) != 0;
    int askWrite = (mode & NET_WRITABLE) != 0;
    if (askRead) FD_SET(socket_in_out, &readSet);
    if (askWrite) FD_SET(socket_in_out, &writeSet);
    timeval wait;
    wait.tv_sec = static_cast<time_t>(seconds + microseconds / 1000000u);
    wait.tv_usec = static_cast<suseconds_t>(microseconds % 1000000u);
    if (select(socket_in_out + 1, &readSet, &writeSet, nullptr, &wait) < 0) {
        std::printf("Code 25, select failed - %d\n", errno);
        return 0;
    }
    int result = 0;
    if (askRead && FD_ISSET(socket_in_out, &readSet)) result |= NET_READABLE;
    if (askWrite && FD_ISSET(socket_in_out, &writeSet)) result |= NET_WRITABLE;
    return result;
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
