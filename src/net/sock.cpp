// src/net/sock.cpp — the socket calls on Linux and on Windows, each platform in its own section.
#include "net/sock.hpp"

#ifdef _WIN32

#include <iphlpapi.h>

#include <cstdlib>

namespace {

// Gives the rest of the program one set of socket calls whose results mean the same on both
// platforms. Each section turns its system's return values and error codes into the shared ones,
// and supplies two small helpers that hide how select identifies a socket. The wait at the end is
// written once on top of those helpers. On Windows this flag pairs one successful WSAStartup with
// one WSACleanup, and sock_startup has to succeed before the other calls can work.
int started = 0;

}  // namespace

int sock_startup() {
    if (started) return 1;
    WSADATA data;
    // The flag is set only after success, so a later call can try again after a failure.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 0;
    started = 1;
    return 1;
}

void sock_cleanup() {
    if (!started) return;
    WSACleanup();
    started = 0;
}

int sock_error() { return WSAGetLastError(); }

int sock_close(NetSocket socket) { return closesocket(socket) == 0 ? 0 : -1; }

int sock_set_int(NetSocket socket, int level, int option, int value) {
    return setsockopt(socket, level, option, reinterpret_cast<const char *>(&value), sizeof value) == 0;
}

int sock_network_up() {
    ULONG size = 16 * 1024;
    for (int attempt = 0; attempt < 3; ++attempt) {
        IP_ADAPTER_ADDRESSES *all = static_cast<IP_ADAPTER_ADDRESSES *>(std::malloc(size));
        if (!all) return 0;
        ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
        // When the buffer is too small, the call writes the size it needs into size and reports an
        // overflow, and the next pass allocates that much. Adapters can change in between, hence
        // more than one retry.
        ULONG result = GetAdaptersAddresses(AF_INET, flags, nullptr, all, &size);
        int found = 0;
        if (result == NO_ERROR) {
            for (const IP_ADAPTER_ADDRESSES *a = all; a && !found; a = a->Next) {
                found = a->OperStatus == IfOperStatusUp && a->IfType != IF_TYPE_SOFTWARE_LOOPBACK &&
                        a->FirstUnicastAddress != nullptr;
            }
        }
        std::free(all);
        if (result != ERROR_BUFFER_OVERFLOW) return found;
    }
    return 0;
}

long sock_receive(NetSocket socket, char *buffer, size_t capacity, sockaddr_in *from) {
    int length = sizeof *from;
    int got = recvfrom(socket, buffer, static_cast<int>(capacity), 0, reinterpret_cast<sockaddr *>(from), &length);
    // Winsock fills the buffer and fails a datagram longer than it, where Linux says how long it was.
    if (got == SOCKET_ERROR) return WSAGetLastError() == WSAEMSGSIZE ? SOCK_RECEIVE_TOO_LONG : SOCK_RECEIVE_FAILED;
    return got;
}

namespace {

// Winsock's sets hold sockets by handle, not by number: any socket fits, and
// select takes no highest number.
int fits_a_set(NetSocket) { return 1; }
int highest_plus_one(NetSocket) { return 0; }

}  // namespace

#else

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>

int sock_startup() { return 1; }

void sock_cleanup() {}

int sock_error() { return errno; }

int sock_close(NetSocket socket) { return close(socket); }

int sock_set_int(NetSocket socket, int level, int option, int value) {
    return setsockopt(socket, level, option, &value, sizeof value) == 0;
}

int sock_network_up() {
    ifaddrs *all = nullptr;
    if (getifaddrs(&all) != 0) return 0;
    int found = 0;
    for (const ifaddrs *entry = all; entry && !found; entry = entry->ifa_next) {
        // An interface can be listed with no address at all, so the pointer is tested before its
        // family is read.
        found = entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET && (entry->ifa_flags & IFF_UP) &&
                !(entry->ifa_flags & IFF_LOOPBACK);
    }
    freeifaddrs(all);
    return found;
}

long sock_receive(NetSocket socket, char *buffer, size_t capacity, sockaddr_in *from) {
    // Goes in as the room available for the address and comes back as the length used, so it must
    // be set before each call.
    socklen_t length = sizeof *from;
    // MSG_TRUNC makes Linux report the datagram's real length.
    ssize_t got = recvfrom(socket, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr *>(from), &length);
    // Failure is tested first because -1 cast to size_t would be huge and pass for a datagram that
    // is too long.
    if (got < 0) return SOCK_RECEIVE_FAILED;
    // With a capacity of 150, a 200-byte datagram returns 200 although only 150 bytes were stored.
    if (static_cast<size_t>(got) > capacity) return SOCK_RECEIVE_TOO_LONG;
    return static_cast<long>(got);
}

namespace {

// FD_SET on a closed or out-of-range descriptor is undefined: such a socket is
// refused as select would refuse it.
int fits_a_set(NetSocket socket) {
    if (socket >= 0 && socket < FD_SETSIZE) return 1;
    // Set by hand because no system call has failed here, so that sock_error can still give a
    // reason.
    errno = EBADF;
    return 0;
}

// On this platform select looks at descriptors below its first argument, so socket 5 needs 6.
int highest_plus_one(NetSocket socket) { return socket + 1; }

}  // namespace

#endif

// The two flags are both question and answer: the caller sets them before the call. When 0 is
// returned they still hold the question, so the result must be checked first.
int sock_wait(NetSocket socket, uint64_t microseconds, int *readable, int *writable) {
    if (!fits_a_set(socket)) return 0;
    fd_set readSet;
    fd_set writeSet;
    FD_ZERO(&readSet);
    FD_ZERO(&writeSet);
    if (*readable) FD_SET(socket, &readSet);
    if (*writable) FD_SET(socket, &writeSet);
    timeval wait;
    // The microseconds field has to stay below one million, so 2500000 becomes 2 seconds and
    // 500000 microseconds.
    wait.tv_sec = static_cast<decltype(wait.tv_sec)>(microseconds / 1000000u);
    wait.tv_usec = static_cast<decltype(wait.tv_usec)>(microseconds % 1000000u);
    // A time-out is not a failure: select returns 0 with both sets emptied, so the function
    // returns 1 with both answers 0.
    if (select(highest_plus_one(socket), &readSet, &writeSet, nullptr, &wait) < 0) return 0;
    *readable = *readable && FD_ISSET(socket, &readSet);
    *writable = *writable && FD_ISSET(socket, &writeSet);
    return 1;
}
