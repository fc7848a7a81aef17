// tests/support/net_fixture.cpp — a held game port, and the test-namespace check.
#include "support/net_fixture.hpp"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

// Takes UDP port 5555 on every local address, with no reuse option set, and gives it up on
// release. A failed bind closes the socket, so fd is 0 or above only while the port is held.
PortHolder::PortHolder() {
    fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = htons(5555);
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr *>(&any), sizeof any) != 0) release();
}

PortHolder::~PortHolder() { release(); }

void PortHolder::release() {
    if (fd >= 0) close(fd);
    // With fd at -1, the destructor's release after an explicit one does nothing.
    fd = -1;
}

int fixture_in_test_namespace() {
    const char *flag = std::getenv("KANVEL_IN_NETNS");
    return flag && std::strcmp(flag, "1") == 0;
}
