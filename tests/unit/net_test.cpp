// tests/unit/net_test.cpp — the network record, address checks and the real UDP socket inside the test's namespace.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "net/net.hpp"
#include "support/net_fixture.hpp"

namespace {

// The same 200 ms in two units: net_check_descriptor takes microseconds and poll takes
// milliseconds, so change both together. A check that nothing arrives costs this whole wait, so a
// longer value slows the run and a much shorter one could miss a datagram that is on its way.
constexpr int SHORT_WAIT_US = 200000;
constexpr int SHORT_WAIT_MS = 200;

// A socket of "another program" on this machine, bound to an ephemeral loopback port.
struct PlainSocket {
    int fd = -1;
    PlainSocket() {
        fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in self{};
        self.sin_family = AF_INET;
        self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        self.sin_port = 0;
        if (fd >= 0) bind(fd, reinterpret_cast<const sockaddr *>(&self), sizeof self);
    }
    ~PlainSocket() {
        if (fd >= 0) close(fd);
    }
    // The descriptor has one owner. A copy would close the same number a second time, when it may
    // already belong to another open file.
    PlainSocket(const PlainSocket &) = delete;
    PlainSocket &operator=(const PlainSocket &) = delete;

    ssize_t send_to_game(const void *data, size_t size) const {
        sockaddr_in game{};
        game.sin_family = AF_INET;
        game.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        game.sin_port = htons(5555);
        return sendto(fd, data, size, 0, reinterpret_cast<const sockaddr *>(&game), sizeof game);
    }

    // Waits a bounded time; the received bytes, or an empty text when nothing came.
    std::string receive() const {
        pollfd p{fd, POLLIN, 0};
        // With one descriptor polled, 1 is the only result that means an event. A timeout gives 0
        // and an error -1, and both end as the empty text.
        if (poll(&p, 1, SHORT_WAIT_MS) != 1) return std::string();
        char buffer[512];
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        // The bytes carry no terminator of their own, so the text is built from the received
        // length. An empty datagram cannot be told from silence here.
        return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
    }
};

// net_check_descriptor answers in bits, 1 for readable and 2 for writable, and the mask keeps the
// first. It returns as soon as a datagram is waiting and uses the whole short wait only when none
// comes.
int readable_soon() { return net_check_descriptor(0, SHORT_WAIT_US, 1) & 1; }

}  // namespace

TEST(NetValidateIp4, AcceptsOnlyPlainDottedQuads) {
    struct Case {
        const char *text;
        int valid;
    };
    const Case cases[] = {
        {"239.1.1.1", 1}, {"0.0.0.0", 1},   {"255.255.255.255", 1}, {"10.231.0.1", 1}, {"", 0},
        {"1.2.3", 0},     {"1.2.3.4.5", 0}, {"1..2.3", 0},          {".1.2.3", 0},     {"1.2.3.4.", 0},
        {"01.2.3.4", 0},  {"1.2.3.00", 0},  {"1.2.3.256", 0},       {"1.2.3.1000", 0}, {"1.2.3.4 ", 0},
        {" 1.2.3.4", 0},  {"a.b.c.d", 0},   {"1.2.-3.4", 0},        {"1.2.+3.4", 0},   {"1.2.3.\xc3\xa9", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(net_validate_ip4(c.text), c.valid) << '"' << c.text << '"';
    EXPECT_EQ(net_validate_ip4(nullptr), 0);
}

TEST(NetRoomIdsMatch, OnlyEqualEightCharacterIds) {
    struct Case {
        const char *a, *b;
        int match;
    };
    // Equality alone is not enough. Two empty ids are equal and still do not match, so a blank
    // record cannot match a blank id. The nine-character rows would pass a comparison that stopped
    // after eight characters, so the length of both texts has to count.
    const Case cases[] = {
        {"AB12cdEF", "AB12cdEF", 1},
        {"AB12cdEF", "AB12cdEG", 0},
        {"AB12cdEF", "AB12cdE", 0},
        {"", "", 0},
        {"AB12cdEFx", "AB12cdEFx", 0},
        {"AB12cdEFx", "AB12cdEF", 0},
        {nullptr, "AB12cdEF", 0},
        {"AB12cdEF", nullptr, 0},
        {nullptr, nullptr, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(net_room_ids_match(c.a, c.b), c.match) << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)");
    }
}

TEST(NetSenderIpMatch, ComparesWithThePeerAddress) {
    // netInfo is one global record shared by the tests in this program, so it is blanked first to
    // drop what an earlier test left there.
    netInfo = NetInfo{};
    EXPECT_EQ(net_sender_ip_match("10.0.0.2"), 0);
    EXPECT_EQ(net_sender_ip_match(""), 1);  // an empty peer matches only an empty text
    std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", "10.0.0.2");
    EXPECT_EQ(net_sender_ip_match("10.0.0.2"), 1);
    EXPECT_EQ(net_sender_ip_match("10.0.0.20"), 0);
    EXPECT_EQ(net_sender_ip_match("10.0.0."), 0);
    EXPECT_EQ(net_sender_ip_match(""), 0);
    EXPECT_EQ(net_sender_ip_match(nullptr), 0);
}

TEST(NetResetPeerInfo, ForgetsThePeerAndKeepsTheRoom) {
    netInfo = NetInfo{};
    // The fields get values that differ from what the reset writes, so a field it skips shows up.
    // A fight time of 45, for example, has to turn into 120.
    netInfo.guestJoined = 1;
    netInfo.isHost = 1;
    netInfo.ipVersion = 'a';
    netInfo.fightTime = 45;
    netInfo.fighter1Color = FIGHTER_COLOR_BLACK;
    netInfo.fighter2Color = FIGHTER_COLOR_WHITE;
    netInfo.port = 5555;
    netInfo.receivedMsgNumber = 17;
    netInfo.sentMsgNumber = 33;
    netInfo.heartbeat = 9000;
    std::snprintf(netInfo.username, sizeof netInfo.username, "%s", "champ");
    std::snprintf(netInfo.peerUsername, sizeof netInfo.peerUsername, "%s", "rival");
    std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", "10.0.0.2");
    std::snprintf(netInfo.groupIp, sizeof netInfo.groupIp, "%s", "239.1.1.1");
    std::snprintf(netInfo.roomId, sizeof netInfo.roomId, "%s", "AB12cdEF");
    // Builds toAddr from the peer address and port in netInfo, so it has to run after both are
    // filled in. Later changes to peerIp do not reach toAddr by themselves.
    net_setup_p2p_struct();
    EXPECT_EQ(toAddr.sin_family, AF_INET);
    EXPECT_EQ(toAddr.sin_port, htons(5555));
    EXPECT_EQ(toAddr.sin_addr.s_addr, inet_addr("10.0.0.2"));

    net_reset_peer_info();

    const sockaddr_in zero{};
    // Compares the whole structure, so address family and port must be cleared along with the
    // address.
    EXPECT_EQ(std::memcmp(&toAddr, &zero, sizeof zero), 0);
    const char zeros[IP_TEXT_SIZE] = {};
    EXPECT_EQ(std::memcmp(netInfo.peerIp, zeros, sizeof netInfo.peerIp), 0);
    EXPECT_EQ(std::memcmp(netInfo.peerUsername, zeros, sizeof netInfo.peerUsername), 0);
    EXPECT_EQ(netInfo.guestJoined, 0);
    // The fight time goes back to its default of 120, the value net_init also gives, while the
    // counters and the heartbeat go to zero.
    EXPECT_EQ(netInfo.fightTime, 120);
    EXPECT_EQ(netInfo.receivedMsgNumber, 0u);
    EXPECT_EQ(netInfo.sentMsgNumber, 0u);
    EXPECT_EQ(netInfo.heartbeat, 0u);

    // From here on the fields describe the room and the local player rather than the peer, so the
    // reset must leave them as they were set above.
    EXPECT_EQ(netInfo.isHost, 1);
    EXPECT_STREQ(netInfo.roomId, "AB12cdEF");
    EXPECT_STREQ(netInfo.username, "champ");
    EXPECT_EQ(netInfo.fighter1Color, FIGHTER_COLOR_BLACK);
    EXPECT_EQ(netInfo.fighter2Color, FIGHTER_COLOR_WHITE);
    EXPECT_STREQ(netInfo.groupIp, "239.1.1.1");
    EXPECT_EQ(netInfo.port, 5555);
    EXPECT_EQ(netInfo.ipVersion, 'a');
}

TEST(NetSend, RefusesUnknownKindsAndIpVersions) {
    netInfo = NetInfo{};
    netInfo.ipVersion = 'a';
    const char data[] = "x";
    testing::internal::CaptureStdout();
    // The IP version is a known one here, so the refusal can only come from the kind 'z'. Below it
    // is the other way round, a known kind with the unknown version 'b', and each message is tied
    // to its own cause.
    EXPECT_EQ(net_send_udp_abstract('z', data, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unkown destination type!\n");

    netInfo.ipVersion = 'b';
    testing::internal::CaptureStdout();
    EXPECT_EQ(net_send_udp_abstract(DEST_GROUP, data, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown IP version\n");
    // The version is still 'b', for which no sender text is given, hence null. Neither refused
    // send may raise the message counter.
    EXPECT_EQ(net_get_sender_ip(), nullptr);
    EXPECT_EQ(netInfo.sentMsgNumber, 0u);
}

TEST(NetSocket, CloseAndWaitWithoutASocketAreHarmless) {
    // The first call brings the module to a known state, whatever an earlier test left open. The
    // second one then tests closing with no socket.
    net_close();
    EXPECT_EQ(socket_in_out, -1);
    EXPECT_EQ(net_close(), 1) << "no socket left open is no failure";
    testing::internal::CaptureStdout();
    // Mode 3 asks for reading and writing together. With no socket the wait itself fails, and the
    // 0 returned reads to a caller as "not ready".
    EXPECT_EQ(net_check_descriptor(0, 0, 3), 0);
    // rfind with position 0 can match only at the very start, so this is a "begins with" test. The
    // error text after the dash is left open.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Code 25, select failed - ", 0), 0u);
}

class NetSocketTest : public testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so the tests below can count on an
    // open socket and a record with its defaults.
    void SetUp() override { ASSERT_EQ(net_init(NET_MODE_MULTICAST), 1); }
    void TearDown() override {
        // Frees port 5555 for the next test's net_init. It also works after a test that closed the
        // socket itself, since closing without one is no failure.
        net_close();
        EXPECT_EQ(socket_in_out, -1);
    }
};

TEST_F(NetSocketTest, InitFillsTheDefaults) {
    testing::internal::CaptureStdout();
    net_print_info();
    // The IP type is the character 'a' printed as its code, 97. Texts that are still empty print
    // nothing after the colon and blank.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Did guest Join? 0\n"
              "Am I host? 0\n"
              "IP type: 97\n"
              "IP address: 239.1.1.1\n"
              "Peer IP address: \n"
              "Room ID: \n"
              "Fight time: 120\n"
              "Fighter 1 color: 1\n"
              "Fighter 2 color: 2\n"
              "Port: 5555\n"
              "Received msg number: 0\n"
              "Sent msg number: 0\n"
              "Heartbeat: 0\n"
              "Username: \n"
              "Peer username: \n");
    EXPECT_GE(socket_in_out, 0);
    EXPECT_EQ(communicationAddr.sin_addr.s_addr, inet_addr("239.1.1.1"));
    EXPECT_EQ(communicationAddr.sin_port, htons(5555));
    EXPECT_EQ(bindAddr.sin_addr.s_addr, htonl(INADDR_ANY));
    EXPECT_EQ(net_check_descriptor(0, 0, 2), 2);  // an idle UDP socket can always be written
}

TEST_F(NetSocketTest, CloseSaysWhetherTheSocketClosed) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(net_close(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(socket_in_out, -1);

    // The first half has used up the fixture's socket, so the failing close needs a fresh one.
    ASSERT_EQ(net_init(NET_MODE_MULTICAST), 1);
    // A descriptor closed behind the module's back fails to close again. The
    // capture opens its file first, so that it cannot take the freed number.
    testing::internal::CaptureStdout();
    close(socket_in_out);
    EXPECT_EQ(net_close(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Error closing the socket - ", 0), 0u);
    EXPECT_EQ(socket_in_out, -1) << "a socket that failed to close is forgotten all the same";
}

TEST_F(NetSocketTest, GroupSendCountsAndOwnMulticastDoesNotComeBack) {
    // The rest of the 150 bytes is zero, and the whole array is sent, not just the text.
    char message[150] = "a8 AB12cdEF";
    EXPECT_EQ(net_send_udp_abstract(DEST_GROUP, message, sizeof message), 1);
    EXPECT_EQ(net_send_udp_abstract(DEST_GROUP, message, sizeof message), 1);
    EXPECT_EQ(netInfo.sentMsgNumber, 2u);
    // Waits the full 200 ms. A result of 0 means that neither of the two datagrams was handed back
    // to the sending socket.
    EXPECT_EQ(net_check_descriptor(0, SHORT_WAIT_US, 1), 0);
}

TEST_F(NetSocketTest, PeerSendGoesToThePeerAndNotAfterReset) {
    // The address goes into the record first and net_setup_p2p_struct then copies it to toAddr. In
    // the other order the send would have no peer to go to.
    std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", "127.0.0.1");
    net_setup_p2p_struct();
    const char message[] = "b8 AB12cdEF 5 champ";
    // The peer address is this very socket, so what went out comes back.
    ASSERT_EQ(net_send_udp_abstract(DEST_PEER, message, sizeof message), 1);
    EXPECT_EQ(netInfo.sentMsgNumber, 1u);
    // Fatal on purpose: without a waiting datagram the receive below would have nothing to read.
    ASSERT_TRUE(readable_soon());
    char buffer[NET_RECEIVE_BUFFER];
    // sizeof counts the terminator, so 19 characters travel as 20 bytes and 20 is the length
    // expected back.
    EXPECT_EQ(net_receive_udp(buffer, sizeof buffer), sizeof message);
    EXPECT_STREQ(buffer, message);
    EXPECT_STREQ(net_get_sender_ip(), "127.0.0.1");

    net_reset_peer_info();
    testing::internal::CaptureStdout();
    // The reset has emptied peerIp and toAddr. A send to the peer is then refused quietly: it
    // returns 0, prints nothing and leaves the counter, which the reset put to 0, alone.
    EXPECT_EQ(net_send_udp_abstract(DEST_PEER, message, sizeof message), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(netInfo.sentMsgNumber, 0u);
    EXPECT_FALSE(readable_soon());

    // A last part with a leading zero is not an address by the rules of net_validate_ip4, so this
    // text does not bring the peer back.
    std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", "127.0.0.01");
    EXPECT_EQ(net_send_udp_abstract(DEST_PEER, message, sizeof message), 0);
}

TEST_F(NetSocketTest, ReceivesAnotherProgramsDatagramAndAnswersTheLastSender) {
    PlainSocket other;
    ASSERT_GE(other.fd, 0);
    const char hello[] = "hello";
    ASSERT_EQ(other.send_to_game(hello, 5), 5);
    ASSERT_TRUE(readable_soon());
    char buffer[NET_RECEIVE_BUFFER];
    // Filling the buffer with 'x' proves that the terminator found at index 5 was written by
    // net_receive_udp. Only five bytes were sent, with no terminator among them.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(net_receive_udp(buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(buffer[5], '\0');
    EXPECT_STREQ(net_get_sender_ip(), "127.0.0.1");
    EXPECT_EQ(len, sizeof(sockaddr_in));

    // The reply goes to the address kept from the last receive. The other socket has a port chosen
    // by the system, not 5555, so the port has to be kept along with the IP address.
    EXPECT_EQ(net_send_udp_abstract(DEST_LAST_SENDER, "back", 4), 1);
    EXPECT_EQ(other.receive(), "back");
}

TEST_F(NetSocketTest, FullDatagramIsKeptAndLongerOneIsDroppedWhole) {
    PlainSocket other;
    ASSERT_GE(other.fd, 0);
    char buffer[NET_RECEIVE_BUFFER];

    // 150 bytes is the size of the padded messages these tests send. Keeping them all takes at
    // least 151 bytes of buffer because of the terminator.
    std::string full(150, 'f');
    ASSERT_EQ(other.send_to_game(full.data(), full.size()), 150);
    ASSERT_TRUE(readable_soon());
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(net_receive_udp(buffer, sizeof buffer), 150u);
    EXPECT_EQ(std::string(buffer), full);

    std::string flood(200, 'z');
    ASSERT_EQ(other.send_to_game(flood.data(), flood.size()), 200);
    ASSERT_TRUE(readable_soon());
    std::memset(buffer, 'x', sizeof buffer);
    testing::internal::CaptureStdout();
    // A datagram that does not fit gives length 0 and an all-zero buffer, without a message. No
    // cut-off beginning is left that a caller could take for a real message.
    EXPECT_EQ(net_receive_udp(buffer, sizeof buffer), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const char zeros[NET_RECEIVE_BUFFER] = {};
    EXPECT_EQ(std::memcmp(buffer, zeros, sizeof buffer), 0);

    // The dropped datagram must also be gone from the queue: this next one, 11 bytes long, is read
    // whole and on its own.
    ASSERT_EQ(other.send_to_game("i8 AB12cdEF", 11), 11);
    ASSERT_TRUE(readable_soon());
    EXPECT_EQ(net_receive_udp(buffer, sizeof buffer), 11u);
    EXPECT_STREQ(buffer, "i8 AB12cdEF");
}

TEST_F(NetSocketTest, SmallBufferStillEndsInATerminator) {
    PlainSocket other;
    ASSERT_GE(other.fd, 0);
    ASSERT_EQ(other.send_to_game("abc", 3), 3);
    ASSERT_TRUE(readable_soon());
    // Four bytes are the exact limit for "abc": three characters and the terminator. The four
    // characters of "abcd" would need five bytes, so that datagram is dropped.
    char buffer[4];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(net_receive_udp(buffer, sizeof buffer), 3u);
    EXPECT_STREQ(buffer, "abc");

    ASSERT_EQ(other.send_to_game("abcd", 4), 4);
    ASSERT_TRUE(readable_soon());
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(net_receive_udp(buffer, sizeof buffer), 0u);  // would not fit with its terminator
    EXPECT_EQ(buffer[0], '\0');
}

namespace {

using Clock = std::chrono::steady_clock;

// A name server the test answers for: each look-up waits until the test opens
// the gate (at most a few seconds, so a failed test cannot hang), then answers
// from a table of its own.
struct FakeNameServer {
    // Guards the three numbers below, which look-up threads and the test's own thread both use.
    // The condition variable is signalled when the gate opens and when a look-up is answered.
    std::mutex lock;
    std::condition_variable changed;
    int open = 0;
    // Neither count goes back to zero between tests, so only their comparison means something:
    // while asked is larger than answered, a look-up is still held at the gate.
    int asked = 0;
    int answered = 0;
};

FakeNameServer nameServer;
// The gate limit has to stay above the answer limit. A test gives up waiting after 3 seconds,
// before a closed gate lets a look-up through at 5, so a peer cannot seem settled merely because
// the gate ran out.
constexpr auto GATE_LIMIT = std::chrono::seconds(5);
constexpr auto ANSWER_LIMIT = std::chrono::seconds(3);

// Runs on the look-up threads. A null result means success with the address filled in; any other
// result is the reason that ends up in the "Could not resolve peer" line. The reasons are string
// literals, so they stay valid after the return.
const char *fake_resolve(const char *host, in_addr *address) {
    std::unique_lock<std::mutex> hold(nameServer.lock);
    ++nameServer.asked;
    // Waiting lets go of the lock, so several look-ups can stand at the gate together and
    // open_gate can get in. If the gate is already open, the condition holds at once and there is
    // no wait.
    nameServer.changed.wait_for(hold, GATE_LIMIT, [] { return nameServer.open != 0; });
    // The lock is held until the function returns, so a thread waiting for this count goes on only
    // after the table has been searched.
    ++nameServer.answered;
    nameServer.changed.notify_all();
    struct Known {
        const char *host, *address;
    };
    const Known known[] = {{"slow.example", "127.0.0.2"}, {"twin.example", "127.0.0.1"}};
    for (const Known &k : known) {
        if (std::strcmp(host, k.host) == 0) return inet_pton(AF_INET, k.address, address) == 1 ? nullptr : "bad table";
    }
    return "no such host";
}

void open_gate() {
    std::lock_guard<std::mutex> hold(nameServer.lock);
    // The gate stays open until the next SetUp closes it, so look-ups started later in the same
    // test are answered without delay. All waiters are woken, as more than one look-up may be
    // held.
    nameServer.open = 1;
    nameServer.changed.notify_all();
}

// Every look-up asked so far has had its answer; a thread then needs only
// moments to hand it over.
void wait_for_answers() {
    std::unique_lock<std::mutex> hold(nameServer.lock);
    // True at once if no look-up is waiting for its answer. On a timeout it simply returns, so it
    // cannot hang the clean-up.
    nameServer.changed.wait_for(hold, ANSWER_LIMIT, [] { return nameServer.answered == nameServer.asked; });
}

// Waits a bounded time for peer `index` to leave NET_PEER_LOOKING_UP; its state then.
int settled_state(int index) {
    const auto end = Clock::now() + ANSWER_LIMIT;
    // Asks again every 5 ms. After 3 seconds it returns NET_PEER_LOOKING_UP, which fails the
    // caller's comparison instead of blocking the test.
    while (net_peer_state(index) == NET_PEER_LOOKING_UP && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return net_peer_state(index);
}

// Sends one group datagram and counts the copies that come back to the game's own port within a short wait.
int copies_of_one_group_datagram() {
    char message[150] = "a8 AB12cdEF 5 champ 0  3 120 1 1 1 2";
    if (net_send_udp_abstract(DEST_GROUP, message, sizeof message) != 1) return 0;
    int copies = 0;
    char buffer[NET_RECEIVE_BUFFER];
    // Ends at the first short wait in which nothing arrives. The bound, one more than the largest
    // number of peers, leaves room to notice one copy too many without reading forever.
    while (copies < NET_PEER_MAX + 1 && readable_soon()) {
        // A wrong length or different bytes give -1, which no count can equal, so a changed or
        // foreign datagram fails the test.
        if (net_receive_udp(buffer, sizeof buffer) != sizeof message || std::memcmp(buffer, message, sizeof message))
            return -1;
        ++copies;
    }
    return copies;
}

class NetPeerTest : public testing::Test {
  protected:
    // Starts with no peers and a closed gate. No socket is opened here: a test calls net_init
    // itself, at the point where its peers, routes or held port are ready.
    void SetUp() override {
        net_clear_peers();
        std::lock_guard<std::mutex> hold(nameServer.lock);
        nameServer.open = 0;
    }
    void TearDown() override {
        // The order matters. Opening the gate lets held threads finish, waiting lets them get
        // through fake_resolve, and only then are the peers dropped and the fake resolver taken
        // out.
        open_gate();
        wait_for_answers();
        net_clear_peers();
        net_set_resolver(nullptr);
        net_close();
    }
};

}  // namespace

TEST_F(NetPeerTest, TakesAddressesAndNamesAndRefusesWhatIsNeither) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(net_add_peer("10.2.0.7"), 1);
    EXPECT_EQ(net_add_peer("localhost"), 1);  // the system's own resolver, on its thread
    // These are refused on the spot, without a look-up. "10.1" consists of digits and dots and is
    // judged as an address, not as a name. The messages are collected in order and compared as one
    // text, which also shows that the two accepted peers print nothing.
    const char *refused[][2] = {
        {"", "A peer needs a host name or an IPv4 address\n"},
        {nullptr, "A peer needs a host name or an IPv4 address\n"},
        {"10.1", "Could not resolve peer 10.1: not a dotted IPv4 address\n"},
        {"--help", "Could not resolve peer --help: not a host name\n"},
        {"lisa laptop", "Could not resolve peer lisa laptop: not a host name\n"},
        {".lan", "Could not resolve peer .lan: not a host name\n"},
    };
    std::string expected;
    for (const auto &r : refused) {
        EXPECT_EQ(net_add_peer(r[0]), 0) << (r[0] ? r[0] : "null");
        expected += r[1];
    }
    EXPECT_EQ(net_add_peer(std::string(300, 'a').c_str()), 0);
    expected += "Could not resolve a peer: its host name is too long\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);

    // A refused entry takes no place in the list, so the accepted peers sit at 0 and 1.
    ASSERT_EQ(net_peer_count(), 2);
    EXPECT_STREQ(net_peer_host(0), "10.2.0.7");
    EXPECT_EQ(net_peer_state(0), NET_PEER_SENDING);
    EXPECT_STREQ(net_peer_address(0), "10.2.0.7");
    EXPECT_STREQ(net_peer_host(1), "localhost");
    // The address of a name can be read only once its look-up has ended, so the state is awaited
    // first. An index outside the list gives null for the texts and -1 for the state.
    ASSERT_EQ(settled_state(1), NET_PEER_SENDING);
    EXPECT_STREQ(net_peer_address(1), "127.0.0.1");
    EXPECT_EQ(net_peer_host(2), nullptr);
    EXPECT_EQ(net_peer_host(-1), nullptr);
    EXPECT_EQ(net_peer_address(2), nullptr);
    EXPECT_EQ(net_peer_state(2), -1);
}

TEST_F(NetPeerTest, ASilentNameServerHoldsBackNeitherTheStartNorThePeersFound) {
    // Has to come before the names are added, because net_add_peer starts their look-ups.
    net_set_resolver(fake_resolve);
    const auto before = Clock::now();
    ASSERT_EQ(net_add_peer("127.0.0.1"), 1);
    ASSERT_EQ(net_add_peer("slow.example"), 1);
    ASSERT_EQ(net_add_peer("gone.example"), 1);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before).count();
    // The gate is closed, so looking up the two names in turn inside net_add_peer would take about
    // 10 seconds. Half a second leaves ample room for a slow machine.
    EXPECT_LT(took, 500) << "the names were looked up before the game went on";
    ASSERT_EQ(net_peer_count(), 3);
    EXPECT_STREQ(net_peer_host(1), "slow.example");
    EXPECT_EQ(net_peer_state(1), NET_PEER_LOOKING_UP);
    EXPECT_EQ(net_peer_state(2), NET_PEER_LOOKING_UP);
    EXPECT_EQ(net_peer_look_ups(), 2);
    // A listed peer without an address gives an empty text; null is kept for an index outside the
    // list.
    EXPECT_STREQ(net_peer_address(1), "");

    // Meanwhile the group's datagrams go to the peer that is known, and only to it.
    ASSERT_EQ(net_init(NET_MODE_MULTICAST), 1);
    ASSERT_EQ(net_link(), NET_LINK_GROUP);
    EXPECT_EQ(copies_of_one_group_datagram(), 1);

    // Capturing starts before the gate opens, since the line about gone.example can be printed as
    // soon as its answer is in.
    testing::internal::CaptureStdout();
    open_gate();
    EXPECT_EQ(settled_state(1), NET_PEER_SENDING);
    EXPECT_EQ(settled_state(2), NET_PEER_NOT_FOUND);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not resolve peer gone.example: no such host\n");
    EXPECT_EQ(net_peer_look_ups(), 0);
    EXPECT_STREQ(net_peer_address(1), "127.0.0.2");
    EXPECT_STREQ(net_peer_address(2), "");
    EXPECT_STREQ(net_peer_host(2), "gone.example");  // still listed, so still kept for later runs

    // The answer that came late is used from the next datagram on.
    EXPECT_EQ(copies_of_one_group_datagram(), 2);
    // Counts calls and not copies: the two group sends put one and then two datagrams on the way
    // to peers, yet the number is 2.
    EXPECT_EQ(netInfo.sentMsgNumber, 2u);
}

TEST_F(NetPeerTest, AMachineGivenTwiceIsOnePeer) {
    net_set_resolver(fake_resolve);
    ASSERT_EQ(net_add_peer("127.0.0.1"), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(net_add_peer("twin.example"), 1);
    EXPECT_EQ(net_add_peer("127.0.0.1"), 1);
    open_gate();
    EXPECT_EQ(settled_state(1), NET_PEER_REPEATED);
    // The order is fixed by the gate. The repeated address is noticed at once, while the name can
    // be compared only after its answer, which comes after open_gate.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Peer 127.0.0.1 is 127.0.0.1 again: sent to once\nPeer twin.example is 127.0.0.1 again: sent to once\n");
    // Both repeats were accepted with 1 but end differently. The repeated address adds no entry,
    // while the name had its place before its address was known and keeps it, marked
    // NET_PEER_REPEATED and with no address.
    EXPECT_EQ(net_peer_count(), 2);
    EXPECT_STREQ(net_peer_address(1), "");

    ASSERT_EQ(net_init(NET_MODE_MULTICAST), 1);
    EXPECT_EQ(copies_of_one_group_datagram(), 1);
}

TEST_F(NetPeerTest, APeerForgottenWhileItIsLookedUpIsNeverTold) {
    net_set_resolver(fake_resolve);
    // A name that is not found would normally print a line, so it is the one that shows whether an
    // answer still reaches a cleared list.
    ASSERT_EQ(net_add_peer("gone.example"), 1);
    ASSERT_EQ(net_add_peer("slow.example"), 1);
    testing::internal::CaptureStdout();
    net_clear_peers();
    open_gate();
    wait_for_answers();
    // The threads hand their answers to no one and free what they shared with the peers.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(net_peer_count(), 0);

    // A name taken now is looked up afresh.
    ASSERT_EQ(net_add_peer("slow.example"), 1);
    // The gate is still open from above, so this look-up is answered straight away, and the
    // emptied list gives the peer index 0.
    EXPECT_EQ(settled_state(0), NET_PEER_SENDING);
    EXPECT_STREQ(net_peer_address(0), "127.0.0.2");
}

TEST_F(NetPeerTest, TakesAtMostEightPeers) {
    for (int i = 0; i < NET_PEER_MAX; ++i) {
        const std::string host = "10.9.0." + std::to_string(i + 1);
        ASSERT_EQ(net_add_peer(host.c_str()), 1) << host;
    }
    testing::internal::CaptureStdout();
    // The address is well formed and new, so the full list is the only reason left to refuse it.
    EXPECT_EQ(net_add_peer("10.9.0.99"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "At most 8 peers: 10.9.0.99 is left out\n");
    EXPECT_EQ(net_peer_count(), NET_PEER_MAX);
    EXPECT_STREQ(net_peer_host(NET_PEER_MAX - 1), "10.9.0.8");
    net_clear_peers();
    EXPECT_EQ(net_peer_count(), 0);
}

TEST_F(NetPeerTest, GroupDatagramAlsoGoesUnchangedToEachPeer) {
    ASSERT_EQ(net_add_peer("127.0.0.1"), 1);
    ASSERT_EQ(net_init(NET_MODE_MULTICAST), 1);
    ASSERT_EQ(net_link(), NET_LINK_GROUP);
    char message[150] = "a8 AB12cdEF 5 champ 0  3 120 1 1 1 2";
    ASSERT_EQ(net_send_udp_abstract(DEST_GROUP, message, sizeof message), 1);
    // One message, whatever the number of destinations it went to.
    EXPECT_EQ(netInfo.sentMsgNumber, 1u);
    // Multicast loopback is off, so the one copy that comes back is the peer's.
    ASSERT_TRUE(readable_soon());
    char buffer[NET_RECEIVE_BUFFER];
    EXPECT_EQ(net_receive_udp(buffer, sizeof buffer), sizeof message);
    // Compares all 150 bytes, so the zero padding after the text has to arrive unchanged too.
    EXPECT_EQ(std::memcmp(buffer, message, sizeof message), 0);
    EXPECT_STREQ(net_get_sender_ip(), "127.0.0.1");
    EXPECT_FALSE(readable_soon());

    // The peer gets only what goes to the group.
    std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", "10.231.0.2");
    net_setup_p2p_struct();
    ASSERT_EQ(net_send_udp_abstract(DEST_PEER, message, sizeof message), 1);
    EXPECT_FALSE(readable_soon());
}

TEST_F(NetPeerTest, PortThatCannotBeBoundLeavesLanPlayOffUntilItIsFree) {
    // Has to exist before net_init, so that the port is already taken when the module tries to
    // bind it.
    PortHolder holder;
    ASSERT_GE(holder.fd, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(net_init(NET_MODE_MULTICAST), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bind() failed - 98\n");
    EXPECT_EQ(net_link(), NET_LINK_NONE);
    EXPECT_EQ(socket_in_out, -1);
    EXPECT_EQ(netInfo.port, 5555);  // the defaults are there all the same
    EXPECT_STREQ(netInfo.groupIp, "239.1.1.1");

    // Set after net_init, which writes the defaults, so that the check further down can show that
    // net_open leaves the record alone.
    std::snprintf(netInfo.username, sizeof netInfo.username, "%s", "champ");
    testing::internal::CaptureStdout();
    EXPECT_EQ(net_open(), NET_LINK_NONE);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bind() failed - 98\n");

    holder.release();
    EXPECT_EQ(net_open(), NET_LINK_GROUP);
    EXPECT_EQ(net_link(), NET_LINK_GROUP);
    EXPECT_GE(socket_in_out, 0);
    EXPECT_STREQ(netInfo.username, "champ");  // opening again keeps the record

    // Once the group is reached, opening again keeps the socket as it is.
    const int socket = socket_in_out;
    // The descriptor number is compared before and after: a second net_open in the group state
    // must not replace a working socket.
    EXPECT_EQ(net_open(), NET_LINK_GROUP);
    EXPECT_EQ(socket_in_out, socket);
}

TEST_F(NetPeerTest, WithoutMulticastRouteOnlyPeersGetGroupDatagrams) {
    if (!fixture_in_test_namespace()) GTEST_SKIP() << "changes routes, so runs only in the test's own namespace";
    // The route has to be gone before net_init, which is where joining the group is tried.
    ASSERT_EQ(std::system("ip route del 224.0.0.0/4"), 0);
    ASSERT_EQ(net_add_peer("127.0.0.1"), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(net_init(NET_MODE_MULTICAST), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Setsockopt add multicast membership failed - 19\n"
              "Could not join the multicast group 239.1.1.1: rooms are found only through --peer hosts\n");
    // The socket is open although the join failed, so net_init still returns 1 and the link state
    // tells the two cases apart.
    EXPECT_EQ(net_link(), NET_LINK_UNICAST);

    char message[150] = "h8 AB12cdEF 5 champ";
    testing::internal::CaptureStdout();
    ASSERT_EQ(net_send_udp_abstract(DEST_GROUP, message, sizeof message), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the group is not tried, so no error either
    ASSERT_TRUE(readable_soon());
    char buffer[NET_RECEIVE_BUFFER];
    EXPECT_EQ(net_receive_udp(buffer, sizeof buffer), sizeof message);
    EXPECT_STREQ(buffer, message);

    // Without peers a group datagram has nowhere to go.
    net_clear_peers();
    EXPECT_EQ(net_send_udp_abstract(DEST_GROUP, message, sizeof message), 0);
    // The send that reached no one is not counted; the 1 comes from the send to the peer above.
    EXPECT_EQ(netInfo.sentMsgNumber, 1u);

    // The route comes back: opening again joins the group.
    ASSERT_EQ(std::system("ip route add 224.0.0.0/4 dev kvtest0"), 0);
    EXPECT_EQ(net_open(), NET_LINK_GROUP);
}

TEST_F(NetPeerTest, LoopbackOnlyIsNoNetworkAtAll) {
    if (!fixture_in_test_namespace()) GTEST_SKIP() << "changes links, so runs only in the test's own namespace";
    ASSERT_EQ(std::system("ip link set kvtest0 down && ip link set kvtest1 down"), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(net_init(NET_MODE_MULTICAST), 0);
    // Only the failed join is printed, without the advice about peers, because here no link is
    // left at all and net_init gives up with 0.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Setsockopt add multicast membership failed - 19\n");
    EXPECT_EQ(net_link(), NET_LINK_NONE);
    EXPECT_EQ(socket_in_out, -1);

    // Linux drops the routes of a link that goes down, so the multicast route has to be added
    // again once the links are up. Without it the join would fail once more.
    ASSERT_EQ(std::system("ip link set kvtest0 up && ip link set kvtest1 up && ip route add 224.0.0.0/4 dev kvtest0"),
              0);
    EXPECT_EQ(net_open(), NET_LINK_GROUP);
}
