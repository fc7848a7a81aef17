// tests/unit/messages_test.cpp — the nine messages on the wire and what a received one does, through the real socket.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "app/main.hpp"
#include "core/state_machine.hpp"
#include "fight/fighter.hpp"
#include "fight/game.hpp"
#include "fight/lan_fight.hpp"
#include "media/graphics.hpp"
#include "net/linked_list.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"
#include "net/peer_list.hpp"
#include "screens/lan_menu.hpp"

namespace {

// Eight characters, the length that the tests below require of a room id.
constexpr char ROOM[] = "AB12cdEF";
constexpr char OTHER_ROOM[] = "zz99yyXX";
constexpr char PEER_IP[] = "127.0.0.1";
// Senders bind a socket to this address, so it must be set up on an interface where the tests run;
// otherwise the bind in queue_datagrams fails.
constexpr char FOREIGN_IP[] = "10.231.0.1";
// Three tenths of a second in microseconds, the longest that a test waits for a datagram it
// expects.
constexpr unsigned WAIT_US = 300000;
// Heartbeats below this mark were set by a test; the clock is past it before a case runs.
constexpr uint32_t STALE_TICKS = 1;
constexpr uint32_t CLOCK_START_MS = 20;

// A field on the wire is its length in decimal, a space and the text: "champ" becomes "5 champ",
// and an empty text becomes "0 " with nothing after the space.
std::string text_field(const std::string &text) { return std::to_string(text.size()) + " " + text; }
// Numbers travel as text, and the sign counts towards the length: -3 becomes "2 -3".
std::string number_field(long long value) { return text_field(std::to_string(value)); }

// A message text: the letter, then the fields separated by single spaces.
std::string message(char letter, std::initializer_list<std::string> fields) {
    // The first field follows the letter without a space, so 'b' with the room and "champ" gives
    // "b8 AB12cdEF 5 champ".
    std::string text(1, letter);
    bool first = true;
    for (const std::string &field : fields) {
        if (!first) text += ' ';
        text += field;
        first = false;
    }
    return text;
}

std::string encoded_record(const Message &record) {
    // Left uninitialised on purpose of the checks below: zeros found after the text, or in a
    // refused message, must have been written by messages_encode. A failed check returns a
    // sentence that matches no expected message, so the caller's comparison reports it.
    char buffer[MESSAGE_SIZE];
    if (!messages_encode(&record, buffer)) {
        for (char byte : buffer) {
            if (byte != 0) return "a refused message left bytes behind";
        }
        return std::string();
    }
    for (int i = static_cast<int>(std::strlen(buffer)); i < MESSAGE_SIZE; ++i) {
        if (buffer[i] != 0) return "bytes after the text are not zero";
    }
    return buffer;
}

// A lobby message as the lobby sends it, from netInfo and the Context's fight time.
std::string encoded(char letter) {
    Message record;
    // Returns an empty string for a letter that messages_make refuses, which callers use to test
    // for refusal.
    if (!messages_make(letter, context.fightTime, &record)) return std::string();
    return encoded_record(record);
}

// Reads everything waiting on the game's socket; the number of datagrams and the last one.
int drain(std::string *last = nullptr, unsigned *lastLength = nullptr) {
    int count = 0;
    // The two zeros make the check return at once, and bit 0 says that the UDP socket has
    // something to read. The guard ends the loop after 200 datagrams in case they keep coming.
    for (int guard = 0; guard < 200 && (net_check_descriptor(0, 0, 1) & 1); ++guard) {
        char buffer[NET_RECEIVE_BUFFER];
        unsigned length = net_receive_udp(buffer, sizeof buffer);
        // Taken as a C string, so the zero padding is left out of the text while lastLength still
        // counts it.
        if (last) *last = buffer;
        if (lastLength) *lastLength = length;
        ++count;
    }
    return count;
}

// Sends datagrams from an address of this namespace to the game's port without reading them.
void queue_datagrams(std::initializer_list<std::string> texts, const char *from = PEER_IP) {
    // A socket of its own per call, bound to `from`, gives the datagrams that source address. The
    // port stays 0, so the system picks a free one.
    int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_GE(fd, 0);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    inet_pton(AF_INET, from, &self.sin_addr);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr *>(&self), sizeof self), 0);
    sockaddr_in game{};
    game.sin_family = AF_INET;
    // The port on which the game's UDP socket listens, in network byte order.
    game.sin_port = htons(5555);
    inet_pton(AF_INET, PEER_IP, &game.sin_addr);
    for (const std::string &text : texts) {
        // Every datagram has the full message size, with zeros after the text. A longer text is
        // cut to that size, with no terminating zero.
        char datagram[MESSAGE_SIZE] = {};
        std::memcpy(datagram, text.data(), text.size() < sizeof datagram ? text.size() : sizeof datagram);
        ASSERT_EQ(sendto(fd, datagram, sizeof datagram, 0, reinterpret_cast<const sockaddr *>(&game), sizeof game),
                  MESSAGE_SIZE);
    }
    close(fd);
    // Waits until something can be read, so the caller may read right away; a datagram that never
    // arrives fails here instead of looking like a message that was ignored.
    ASSERT_TRUE(net_check_descriptor(0, WAIT_US, 1) & 1);
}

// Sends a 150-byte datagram from an address of this namespace to the game's
// port, reads it on the game's socket and hands it over the way the screen
// shown reads it: the lobby and the fight each through their own function,
// any other screen never reads the socket at all.
void deliver(const std::string &text, const char *from = PEER_IP) {
    // Removes what earlier steps left behind, including the game's own messages that came back to
    // it, so that the next read gets this text.
    drain();
    queue_datagrams({text}, from);
    char buffer[NET_RECEIVE_BUFFER];
    unsigned length = net_receive_udp(buffer, sizeof buffer);
    // Confirms the address recorded for this datagram. The functions below are handed only the
    // bytes and the length, not the sender.
    ASSERT_STREQ(net_get_sender_ip(), from);
    const StateMachine *machine = context_state_machine();
    if (machine->currentState == STATE_LAN_MENU) {
        lan_interpret(static_cast<LanMenuState *>(machine->stateObject), buffer, static_cast<int>(length));
    } else if (machine->currentState == STATE_GAME) {
        lan_fight_interpret(static_cast<Game *>(machine->stateObject), buffer, static_cast<int>(length));
    } else {
        // Neither in the lobby nor in a fight: in this situation every message has to be turned
        // down.
        const MessageSituation elsewhere = {0, 0};
        Message ignored;
        EXPECT_EQ(interpret_message(buffer, static_cast<int>(length), &elsewhere, &ignored), 0);
    }
}

// Gives a test a complete small game: a state machine, a lobby, a fight with two boxers and real
// sockets. Netinfo, context, the two preview fighters and the room list are globals shared with
// the code under test, so SetUp fills them and TearDown has to take them back.
class Messages : public ::testing::Test {
  protected:
    StateMachine machine{};
    LanMenuState lobby{};
    Game game{};
    Fighter boxer1{};
    Fighter boxer2{};
    Fighter preview1{};
    Fighter preview2{};

    // Some tests call TearDown and SetUp themselves to start again between cases, so everything a
    // case can change must be set here and not left to the member initialisers.
    void SetUp() override {
        // The tick counter starts at its first use, and "now" must differ from a stale heartbeat.
        while (SDL_GetTicks() <= CLOCK_START_MS) SDL_Delay(5);
        context = Context{};
        // These units and the ring's corner turn grid positions into pixels: column 20 and row 30
        // give x = 100 + 20 * 4 = 180 and y = 50 + 30 * 5 = 200. The position checks below use the
        // same numbers.
        context.unitWidth = 4;
        context.unitHeight = 5;
        context.ring = SDL_Rect{100, 50, 536, 480};
        context.fightTime = 120;
        context.gameMode = MODE_LAN;
        context.windowWidth = 800;
        context.windowHeight = 640;
        state_init(&machine, nullptr);
        // No change of screen is pending, so any other value found later was asked for by a
        // message.
        machine.nextState = STATE_NONE;
        context.stateMachine = &machine;
        context.netInfo = &netInfo;
        // When SetUp is called again within a test the fixture object is the same one, so the
        // lobby and the game are cleared by hand.
        lobby = LanMenuState{};
        game = Game{};
        // Opens the real sockets. The player's name is written afterwards, so it stands whatever
        // the start of the network leaves in netInfo.
        ASSERT_EQ(net_init(NET_MODE_MULTICAST), 1);
        std::snprintf(netInfo.username, sizeof netInfo.username, "%s", "champ");
        fighter_init(&boxer1, nullptr, 10, 10, 0, 1);
        fighter_init(&boxer2, nullptr, 86, 54, 1, 2);
        game.boxer1 = &boxer1;
        game.boxer2 = &boxer2;
        game.remaining = 120;
        game.running = 1;
        fighter_init(&preview1, nullptr, 19, 0, 0, 1);
        fighter_init(&preview2, nullptr, 77, 0, 1, 2);
        // The lobby shows its colours on these two globals, while the fight uses the boxers in
        // `game`. A test can therefore tell which pair a message changed.
        fighter1 = &preview1;
        fighter2 = &preview2;
    }

    void TearDown() override {
        // These globals point at members of the fixture, so they are cleared before the fixture is
        // destroyed.
        fighter1 = nullptr;
        fighter2 = nullptr;
        // The rooms collected from announcements are kept in a global list; a room left there
        // would upset the counts of the next case.
        delete_list(&creatorList);
        // Must come before the next SetUp, which opens the sockets again.
        net_close();
        context.stateMachine = nullptr;
    }

    // The state and its object have to change together, because deliver() casts stateObject to the
    // type that currentState implies.
    void show_lobby(int32_t screen) {
        machine.currentState = STATE_LAN_MENU;
        machine.stateObject = &lobby;
        lobby.screen = screen;
    }

    void show_fight() {
        machine.currentState = STATE_GAME;
        machine.stateObject = &game;
    }

    // Has no object at all; deliver() never reads stateObject for such a screen.
    void show_other() {
        machine.currentState = STATE_MAIN_MENU;
        machine.stateObject = nullptr;
    }

    // With a guest, the host has a known peer and only listens to that one. Without, guestJoined
    // and the peer fields keep the values from SetUp, which is a room with a free seat.
    void be_host(bool withGuest = true) {
        netInfo.isHost = 1;
        std::snprintf(netInfo.roomId, sizeof netInfo.roomId, "%s", ROOM);
        if (withGuest) {
            netInfo.guestJoined = 1;
            std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", PEER_IP);
            std::snprintf(netInfo.peerUsername, sizeof netInfo.peerUsername, "%s", "guest");
        }
        // Called last, because it prepares the peer's address for sending and needs peerIp filled
        // in.
        net_setup_p2p_struct();
    }

    // The host's address is the machine's own loopback address, so whatever this guest sends
    // arrives back on the game's own socket, where a test can read it.
    void be_guest() {
        netInfo.isHost = 0;
        std::snprintf(netInfo.roomId, sizeof netInfo.roomId, "%s", ROOM);
        std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", PEER_IP);
        net_setup_p2p_struct();
    }
};

// ---------------------------------------------------------------- encoding

TEST_F(Messages, EncodesEveryLobbyMessageInFieldOrder) {
    std::snprintf(netInfo.roomId, sizeof netInfo.roomId, "%s", ROOM);
    netInfo.fighter1Color = FIGHTER_COLOR_BLACK;
    netInfo.fighter2Color = FIGHTER_COLOR_WHITE;
    // Differs from the 120 of SetUp, so the 90 expected in the announcements must come from the
    // Context at the moment of sending.
    context.fightTime = 90;
    struct Case {
        char letter;
        const char *peerName;
        const char *bytes;
    };
    // An announcement holds the room, the host's name, the guest's name, the fight time and the
    // two colours. Black is 2 and white is 1, so the last two fields read "1 2 1 1".
    const Case cases[] = {
        // A room without a guest: the empty field 3 leaves "0 " and then the separator.
        {MSG_GAME_CREATE, "", "a8 AB12cdEF 5 champ 0  2 90 1 2 1 1"},
        {MSG_GAME_CREATE, "big joe", "a8 AB12cdEF 5 champ 7 big joe 2 90 1 2 1 1"},
        {MSG_JOINED_GAME, "", "b8 AB12cdEF 5 champ"},
        {MSG_STARTING_GAME, "", "c8 AB12cdEF 1 2 1 1"},
        {MSG_STARTING_GAME_ACK, "", "d8 AB12cdEF 5 champ"},
        {MSG_KICK_GAME, "", "g8 AB12cdEF 5 champ"},
        {MSG_CANCEL_GAME, "", "h8 AB12cdEF 5 champ"},
        {MSG_LEAVE_GAME, "", "i8 AB12cdEF 5 champ"},
    };
    for (const Case &c : cases) {
        std::snprintf(netInfo.peerUsername, sizeof netInfo.peerUsername, "%s", c.peerName);
        EXPECT_EQ(encoded(c.letter), c.bytes) << c.letter;
    }
}

TEST_F(Messages, EncodesTheFightStateAndTheKeys) {
    show_fight();
    std::snprintf(netInfo.roomId, sizeof netInfo.roomId, "%s", ROOM);
    netInfo.sentMsgNumber = 1234;
    // Each value differs from its neighbours where it can, so that two fields in the wrong order
    // change the text. The negative column also tests that the sign is counted in the length.
    fighter_set_pos_from_unit(-3, 40, &boxer1);
    boxer1.punchStage = 2;
    boxer1.punchArm = 1;
    boxer1.punchFrames = 4;
    boxer1.knockFrames = 0;
    boxer1.flexArm = 3;
    boxer1.score = 17;
    fighter_set_pos_from_unit(96, 64, &boxer2);
    boxer2.side = 0;
    boxer2.knockFrames = 7;
    boxer2.flexArm = 2;
    boxer2.score = 101;
    // A state message carries no velocity. These two appear only in the keys message, as "2 -8 2
    // 10".
    boxer2.velX = -8;
    boxer2.velY = 10;
    boxer2.punchStage = 1;
    game.remaining = 75;
    game.pauseState = 2;
    Message record;
    lan_fight_state_message(&game, &record);
    // After the room and the message number come nine fields per boxer: column, row, side, punch
    // stage, arm, punch frames, knock frames, flex arm and score. The remaining time and the pause
    // state close the message, 22 fields in all.
    EXPECT_EQ(encoded_record(record),
              "e8 AB12cdEF 4 1234 2 -3 2 40 1 0 1 2 1 1 1 4 1 0 1 3 2 17 "
              "2 96 2 64 1 0 1 1 1 0 1 0 1 7 1 2 3 101 2 75 1 2");
    // Changed from 2 so that the last field of the keys message shows the present pause state and
    // not the one encoded before.
    game.pauseState = 1;
    game.punchReport = 1;  // a press being told
    lan_fight_keys_message(&game, &record);
    EXPECT_EQ(encoded_record(record), "f8 AB12cdEF 4 1234 2 -8 2 10 1 1 1 1");
}

TEST_F(Messages, FightMessagesAreMadeFromTheFightOnly) {
    // The lobby has no fight to describe: it makes no fight message, nor any of an unknown letter.
    show_lobby(LAN_SCREEN_HOST);
    EXPECT_EQ(encoded(MSG_GAME_STATE), "");
    EXPECT_EQ(encoded(MSG_KEY_PRESS), "");
    EXPECT_EQ(encoded('j'), "");
    EXPECT_EQ(encoded('\0'), "");
    Message unknown{};
    // Here the letter is refused by messages_encode itself, since no call to messages_make comes
    // first; encoded_record also checks that the buffer was left all zero.
    unknown.letter = 'j';
    EXPECT_EQ(encoded_record(unknown), "");
}

TEST_F(Messages, EveryDatagramIsOneHundredFiftyBytesAndCarriesTheCountBeforeIt) {
    show_fight();
    be_guest();
    drain();
    ASSERT_EQ(messages_joined_game(), 1);
    Message keys;
    lan_fight_keys_message(&game, &keys);
    ASSERT_EQ(messages_key_press(&keys), 1);
    ASSERT_EQ(messages_key_press(&keys), 1);
    // Messages of different letters share one count: the join was the first, and the two key
    // messages the second and third.
    EXPECT_EQ(netInfo.sentMsgNumber, 3u);
    // The peer address is the game's own, so its datagrams come back to it.
    std::string text;
    unsigned length = 0;
    // Drain() polls without waiting, so the wait has to come first.
    ASSERT_TRUE(net_check_descriptor(0, WAIT_US, 1) & 1);
    EXPECT_EQ(drain(&text, &length), 3);
    EXPECT_EQ(length, static_cast<unsigned>(MESSAGE_SIZE));
    // Each message is numbered with the count before it is sent. The third goes out while two have
    // been counted, so it carries 2, and only then does the count reach 3.
    EXPECT_EQ(text.substr(0, 15), "f8 AB12cdEF 1 2");
}

TEST_F(Messages, NothingGoesToAForgottenPeer) {
    be_guest();
    // Forgets the address that be_guest had just set up, leaving a room without anyone to send to.
    net_reset_peer_info();
    drain();
    // The five messages that go to the peer alone. The cancel is tested apart, because it goes to
    // the multicast group.
    const auto builders = {messages_joined_game,
                           messages_starting_game,
                           messages_starting_game_ack,
                           messages_kick_game,
                           messages_leave_game};
    for (auto builder : builders) EXPECT_EQ(builder(), 0);
    // A message that was not sent must not use up a number.
    EXPECT_EQ(netInfo.sentMsgNumber, 0u);
    // Silence can only be shown by waiting, here for 50 milliseconds.
    EXPECT_FALSE(net_check_descriptor(0, 50000, 1) & 1);
    EXPECT_EQ(messages_cancel_game(), 1);  // the group needs no peer
    EXPECT_EQ(netInfo.sentMsgNumber, 1u);
}

// ---------------------------------------------------------- interpretation

enum Screen { LOBBY, FIGHT, OTHER };
// HOST has a guest, HOST_ALONE has a free seat, HOST_STARTING waits for its guest to acknowledge
// the start, GUEST is in a host's room and BROWSING is in none.
enum Role { HOST, HOST_ALONE, HOST_STARTING, GUEST, BROWSING };
// PEER sends from the address that netInfo holds for the other player, FOREIGN from a different
// one.
enum Sender { PEER, FOREIGN };
// LONGER begins with the complete room id, so it would pass a comparison that looks at eight bytes
// only; SHORTER is the id without its last character.
enum Room { SAME, OTHER_ID, LONGER, SHORTER };
enum Order { NEWER, OLDER };

// One row of the acceptance table: a message, the situation it arrives in, and whether its effect
// may take place.
struct Acceptance {
    char letter;
    Screen screen;
    Role role;
    Sender sender;
    Room room;
    Order order;
    bool accepted;
};

std::string room_text(Room room) {
    switch (room) {
    case SAME: return ROOM;
    case OTHER_ID: return OTHER_ROOM;
    case LONGER: return std::string(ROOM) + "XYZ";  // its first 8 bytes are the room id
    case SHORTER: return std::string(ROOM).substr(0, 7);
    }
    return "";
}

// A well-formed message of each letter; fight messages carry number 6 (newer
// than the 5 accepted before) or 5 (not newer).
std::string sample(char letter, Room room, Order order) {
    const std::string id = text_field(room_text(room));
    const long long number = order == NEWER ? 6 : 5;
    switch (letter) {
    case MSG_GAME_CREATE:
        // The colours 2 and 1 are the reverse of the ones a fresh lobby has, and the sender's name
        // is the one took_effect() looks for.
        return message(
            letter,
            {id, text_field("hostname"), text_field("champ"), number_field(90), number_field(2), number_field(1)});
    case MSG_STARTING_GAME: return message(letter, {id, number_field(2), number_field(1)});
    case MSG_GAME_STATE: {
        // Fields 3 and 4 are boxer 1's column and row, which took_effect() turns back into pixels.
        std::string text = message(letter, {id, number_field(number), number_field(20), number_field(30)});
        // Fills the other 18 fields so that the message is complete. Field 13 is boxer 2's row.
        for (int field = 5; field <= 22; ++field) text += " " + number_field(field == 13 ? 40 : 0);
        return text;
    }
    case MSG_KEY_PRESS:
        // A push to the right without a punch. The 7 is only a direction, as took_effect() shows
        // by comparing with the boxer's own speed.
        return message(letter,
                       {id, number_field(number), number_field(7), number_field(0), number_field(0), number_field(0)});
    // The other letters carry just the room and a name.
    default: return message(letter, {id, text_field("joiner")});
    }
}

class Interpretation : public Messages {
  protected:
    // Puts the fixture into the row's situation. The screen comes first, since the lobby page
    // depends on the role, and the numbers below come last, after the role helpers have written to
    // netInfo.
    void arrange(const Acceptance &c) {
        if (c.screen == LOBBY)
            show_lobby(c.role == GUEST ? LAN_SCREEN_GUEST : c.role == BROWSING ? LAN_SCREEN_ROOMS : LAN_SCREEN_HOST);
        if (c.screen == FIGHT) show_fight();
        if (c.screen == OTHER) show_other();
        switch (c.role) {
        case HOST: be_host(); break;
        case HOST_ALONE: be_host(false); break;
        case HOST_STARTING:
            be_host();
            lobby.starting = 1;
            break;
        case GUEST: be_guest(); break;
        case BROWSING: break;
        }
        // The last number accepted is 5, so sample()'s 6 is newer and its 5 is a repeat.
        netInfo.receivedMsgNumber = 5;
        // A mark that a refreshed heartbeat exceeds, because SetUp waited until the clock was past
        // it.
        netInfo.heartbeat = STALE_TICKS;
    }

    // Whether the letter's effect took place.
    bool took_effect(char letter) {
        // Every letter leaves a different trace, so each is checked on the one that this table can
        // tell apart from the starting situation.
        switch (letter) {
        case MSG_GAME_CREATE: return std::strcmp(netInfo.peerUsername, "hostname") == 0;
        case MSG_JOINED_GAME: return netInfo.heartbeat > STALE_TICKS;
        case MSG_STARTING_GAME:
        case MSG_STARTING_GAME_ACK: return machine.nextState == STATE_GAME;
        // Column 20 means x = 100 + 20 * 4 = 180. The heartbeat is asked for too, since an
        // accepted state has to move the boxer and also show that the host is alive.
        case MSG_GAME_STATE: return boxer1.x == 100 + 20 * 4 && netInfo.heartbeat > STALE_TICKS;
        case MSG_KEY_PRESS: return boxer2.velX == boxer2.speedX;
        case MSG_KICK_GAME:
        // A guest thrown out of its room forgets the id, while a host that wrongly obeyed would
        // lose its own.
        case MSG_CANCEL_GAME: return netInfo.roomId[0] == '\0';
        // Works for both roles and both screens, because a peer that leaves is forgotten in the
        // lobby and in the fight alike.
        case MSG_LEAVE_GAME: return netInfo.peerIp[0] == '\0';
        }
        return false;
    }
};

std::string describe(const Acceptance &c) {
    // The names are looked up by the enum values, so their order has to follow the enums above.
    const char *screens[] = {"lobby", "fight", "other screen"};
    const char *roles[] = {"host", "host alone", "host starting", "guest", "browsing"};
    const char *rooms[] = {"same room", "other room", "longer id", "shorter id"};
    return std::string(1, c.letter) + " " + screens[c.screen] + " " + roles[c.role] + " " +
           (c.sender == PEER ? "peer" : "foreign") + " " + rooms[c.room] + " " + (c.order == NEWER ? "newer" : "older");
}

TEST_F(Interpretation, AcceptsOnlyWhereTheScreenRoleSenderRoomAndOrderAllow) {
    // Most groups hold one accepted row and then rows that change a single condition, so a failure
    // points at the check concerned. For 'c', for example, the sender, the room and the screen are
    // varied in turn.
    const Acceptance cases[] = {
        // 'a': the guest part of an announcement needs its room and its host.
        {'a', LOBBY, GUEST, PEER, SAME, NEWER, true},
        {'a', LOBBY, GUEST, FOREIGN, SAME, NEWER, false},
        {'a', LOBBY, GUEST, PEER, OTHER_ID, NEWER, false},
        {'a', LOBBY, GUEST, PEER, LONGER, NEWER, false},
        {'a', LOBBY, HOST, PEER, SAME, NEWER, false},
        {'a', FIGHT, GUEST, PEER, SAME, NEWER, false},
        {'a', OTHER, GUEST, PEER, SAME, NEWER, false},
        // 'b': a host with a guest only hears that guest, for its room.
        {'b', LOBBY, HOST, PEER, SAME, NEWER, true},
        {'b', LOBBY, HOST, FOREIGN, SAME, NEWER, false},
        {'b', LOBBY, HOST, PEER, OTHER_ID, NEWER, false},
        {'b', LOBBY, HOST, PEER, LONGER, NEWER, false},
        {'b', LOBBY, GUEST, PEER, SAME, NEWER, false},
        {'b', FIGHT, HOST, PEER, SAME, NEWER, false},
        // A free seat goes to whoever asks for this room, and only for this room.
        {'b', LOBBY, HOST_ALONE, FOREIGN, SAME, NEWER, true},
        {'b', LOBBY, HOST_ALONE, FOREIGN, OTHER_ID, NEWER, false},
        {'b', LOBBY, HOST_ALONE, PEER, LONGER, NEWER, false},
        {'b', LOBBY, HOST_ALONE, PEER, SHORTER, NEWER, false},
        // 'c'
        {'c', LOBBY, GUEST, PEER, SAME, NEWER, true},
        {'c', LOBBY, GUEST, FOREIGN, SAME, NEWER, false},
        {'c', LOBBY, GUEST, PEER, OTHER_ID, NEWER, false},
        {'c', LOBBY, GUEST, PEER, LONGER, NEWER, false},
        {'c', LOBBY, BROWSING, FOREIGN, SAME, NEWER, false},
        {'c', FIGHT, GUEST, PEER, SAME, NEWER, false},
        {'c', OTHER, GUEST, PEER, SAME, NEWER, false},
        // 'd' only while the host waits for it.
        {'d', LOBBY, HOST_STARTING, PEER, SAME, NEWER, true},
        {'d', LOBBY, HOST, PEER, SAME, NEWER, false},
        {'d', LOBBY, HOST_STARTING, FOREIGN, SAME, NEWER, false},
        {'d', LOBBY, HOST_STARTING, PEER, OTHER_ID, NEWER, false},
        {'d', LOBBY, HOST_STARTING, PEER, LONGER, NEWER, false},
        {'d', FIGHT, HOST, PEER, SAME, NEWER, false},
        // 'e' and 'f' in the fight, newer numbers only.
        {'e', FIGHT, GUEST, PEER, SAME, NEWER, true},
        {'e', FIGHT, GUEST, PEER, SAME, OLDER, false},
        {'e', FIGHT, GUEST, FOREIGN, SAME, NEWER, false},
        {'e', FIGHT, GUEST, PEER, OTHER_ID, NEWER, false},
        {'e', FIGHT, GUEST, PEER, LONGER, NEWER, false},
        {'e', LOBBY, GUEST, PEER, SAME, NEWER, false},
        {'e', OTHER, GUEST, PEER, SAME, NEWER, false},
        {'f', FIGHT, HOST, PEER, SAME, NEWER, true},
        {'f', FIGHT, HOST, PEER, SAME, OLDER, false},
        {'f', FIGHT, HOST, FOREIGN, SAME, NEWER, false},
        {'f', FIGHT, HOST, PEER, OTHER_ID, NEWER, false},
        {'f', FIGHT, HOST, PEER, LONGER, NEWER, false},
        {'f', FIGHT, HOST, PEER, SHORTER, NEWER, false},
        {'f', LOBBY, HOST, PEER, SAME, NEWER, false},
        // Every letter only in the role that receives it: a host takes no start,
        // no state and no kick; a guest takes no acknowledgement and no keys.
        {'c', LOBBY, HOST, PEER, SAME, NEWER, false},
        {'c', LOBBY, HOST_STARTING, PEER, SAME, NEWER, false},
        {'d', LOBBY, GUEST, PEER, SAME, NEWER, false},
        {'e', FIGHT, HOST, PEER, SAME, NEWER, false},
        {'f', FIGHT, GUEST, PEER, SAME, NEWER, false},
        {'a', LOBBY, HOST_ALONE, PEER, SAME, NEWER, false},
        // 'g' reaches guests only.
        {'g', LOBBY, GUEST, PEER, SAME, NEWER, true},
        {'g', LOBBY, HOST, PEER, SAME, NEWER, false},
        {'g', LOBBY, GUEST, FOREIGN, SAME, NEWER, false},
        {'g', LOBBY, GUEST, PEER, OTHER_ID, NEWER, false},
        {'g', LOBBY, GUEST, PEER, LONGER, NEWER, false},
        {'g', FIGHT, GUEST, PEER, SAME, NEWER, false},
        // 'h' takes a guest out of its room only from its host.
        {'h', LOBBY, GUEST, PEER, SAME, NEWER, true},
        {'h', LOBBY, GUEST, FOREIGN, SAME, NEWER, false},
        {'h', LOBBY, GUEST, PEER, OTHER_ID, NEWER, false},
        {'h', LOBBY, GUEST, PEER, LONGER, NEWER, false},
        {'h', LOBBY, HOST, PEER, SAME, NEWER, false},
        {'h', FIGHT, GUEST, PEER, SAME, NEWER, false},
        // 'i' in the lobby or the fight.
        {'i', LOBBY, HOST, PEER, SAME, NEWER, true},
        {'i', FIGHT, GUEST, PEER, SAME, NEWER, true},
        {'i', FIGHT, HOST, PEER, SAME, OLDER, true},  // no order test
        {'i', LOBBY, HOST, FOREIGN, SAME, NEWER, false},
        {'i', LOBBY, HOST, PEER, OTHER_ID, NEWER, false},
        {'i', LOBBY, HOST, PEER, LONGER, NEWER, false},
        {'i', OTHER, HOST, PEER, SAME, NEWER, false},
    };
    for (const Acceptance &c : cases) {
        SCOPED_TRACE(describe(c));
        // Accepted messages change the screen, the peer or the room, so every row gets a new
        // fixture state before it is arranged.
        TearDown();
        SetUp();
        arrange(c);
        deliver(sample(c.letter, c.room, c.order), c.sender == PEER ? PEER_IP : FOREIGN_IP);
        EXPECT_EQ(took_effect(c.letter), c.accepted);
    }
}

TEST_F(Messages, UnknownLettersAndEmptyDatagramsDoNothing) {
    show_lobby(LAN_SCREEN_GUEST);
    be_guest();
    netInfo.heartbeat = 77;
    // 'j' follows the last known letter, '`' comes just before 'a' in ASCII and 'A' differs only
    // in case, so these stand at the edges of the accepted letters. The empty text becomes a
    // datagram of nothing but zeros.
    const std::string texts[] = {std::string(), "j8 AB12cdEF 5 champ", "A8 AB12cdEF 5 champ", "`8 AB12cdEF"};
    for (const std::string &text : texts) {
        deliver(text);
        EXPECT_EQ(netInfo.heartbeat, 77u) << text;
        EXPECT_STREQ(netInfo.roomId, ROOM) << text;
        EXPECT_STREQ(netInfo.peerIp, PEER_IP) << text;
        EXPECT_STREQ(netInfo.peerUsername, "") << text;
        // The colours, the screen and the room list are checked too, because different letters
        // would change different parts of the state.
        EXPECT_EQ(netInfo.fighter1Color, FIGHTER_COLOR_WHITE) << text;
        EXPECT_EQ(lobby.screen, LAN_SCREEN_GUEST) << text;
        EXPECT_EQ(machine.nextState, STATE_NONE) << text;
        EXPECT_EQ(count_list(creatorList), 0) << text;
    }
    const MessageSituation lobbySituation = {MESSAGE_IN_LOBBY, 0};
    Message record;
    EXPECT_EQ(interpret_message(nullptr, 0, &lobbySituation, &record), 0);
    // With no bytes at all there is nothing to check afterwards; the call just has to return.
    lan_interpret(&lobby, nullptr, 0);
}

// ---------------------------------------------------------------- 'a'

TEST_F(Messages, AGuestFollowsItsHostsAnnouncements) {
    show_lobby(LAN_SCREEN_GUEST);
    be_guest();
    struct Case {
        const char *guestName;
        int time, color1, color2;
        const char *username, *label;
        uint16_t shown1, shown2;
    };
    // The rows build on each other, as a guest sees them during one stay. 90 seconds show as
    // 01:30. In the third row colour 1 is still 2, so the 7 offered as colour 2 is not taken over,
    // although the time changes.
    const Case cases[] = {
        {"champ", 90, 1, 2, "champ", "Time: 01:30", 1, 2},
        {"champ", 75, 2, 1, "champ", "Time: 01:15", 2, 1},  // the previews swap
        {"champ", 60, 2, 7, "champ", "Time: 01:00", 2, 1},  // same colour 1: no change at all
        {"", 120, 2, 1, "champ", "Time: 02:00", 2, 1},      // no guest name yet: ours stays
        {"champion", 120, 1, 2, "champion", "Time: 02:00", 1, 2},
    };
    for (const Case &c : cases) {
        deliver(message(MSG_GAME_CREATE,
                        {text_field(ROOM),
                         text_field("hostname"),
                         text_field(c.guestName),
                         number_field(c.time),
                         number_field(c.color1),
                         number_field(c.color2)}));
        SCOPED_TRACE(c.label);
        EXPECT_STREQ(netInfo.peerUsername, "hostname");
        EXPECT_STREQ(netInfo.username, c.username);
        EXPECT_EQ(netInfo.fightTime, c.time);
        EXPECT_STREQ(lan_time_text(&lobby), c.label);
        EXPECT_EQ(netInfo.fighter1Color, c.shown1);
        EXPECT_EQ(netInfo.fighter2Color, c.shown2);
        // The preview boxers must follow netInfo, or the guest would see other colours than the
        // fight is going to use.
        EXPECT_EQ(preview1.color, graphics_get_color(c.shown1));
        EXPECT_EQ(preview2.color, graphics_get_color(c.shown2));
        EXPECT_GT(netInfo.heartbeat, 0u);
    }
    // Five announcements of one room make one entry in the list, because a known room is updated
    // instead of added again.
    EXPECT_EQ(count_list(creatorList), 1);
}

TEST_F(Messages, AnnouncementsListRoomsOnlyForPlayersWhoDoNotHost) {
    const std::string announcement = sample(MSG_GAME_CREATE, SAME, NEWER);
    show_lobby(LAN_SCREEN_HOST);
    be_host(false);
    // A host hears other rooms' announcements as well, but keeps no list of them.
    deliver(announcement, FOREIGN_IP);
    EXPECT_EQ(count_list(creatorList), 0);

    // Turns the host into a player without a room: neither hosting nor joined.
    netInfo.isHost = 0;
    netInfo.roomId[0] = '\0';
    show_lobby(LAN_SCREEN_ROOMS);
    deliver(announcement, FOREIGN_IP);
    // Sent twice to show that the repeated announcement adds no second entry.
    deliver(announcement, FOREIGN_IP);
    ASSERT_EQ(count_list(creatorList), 1);
    const Peer *room = get_peer_from_list(creatorList);
    EXPECT_STREQ(room->ip, FOREIGN_IP);
    EXPECT_STREQ(room->roomId, ROOM);
    EXPECT_STREQ(room->name, "hostname");
    EXPECT_GT(room->heartbeat, 0u);
    EXPECT_STREQ(netInfo.peerUsername, "");  // a browsing player has no host
}

// ---------------------------------------------------------------- 'b'

TEST_F(Messages, TheFirstJoinForTheRoomTakesTheSeatAndOnlyThatGuestKeepsIt) {
    show_lobby(LAN_SCREEN_HOST);
    be_host(false);
    // The seat is free, so the sender's address and name are taken over from this message; there
    // is no earlier peer to compare with.
    deliver(message(MSG_JOINED_GAME, {text_field(ROOM), text_field("first")}), FOREIGN_IP);
    EXPECT_EQ(netInfo.guestJoined, 1);
    EXPECT_STREQ(netInfo.peerIp, FOREIGN_IP);
    EXPECT_STREQ(netInfo.peerUsername, "first");
    // Reset so that the next two messages show separately whether they refresh the heartbeat.
    netInfo.heartbeat = STALE_TICKS;

    deliver(message(MSG_JOINED_GAME, {text_field(ROOM), text_field("second")}), PEER_IP);
    EXPECT_STREQ(netInfo.peerIp, FOREIGN_IP);
    EXPECT_STREQ(netInfo.peerUsername, "first");
    // A refused join must not keep the seat alive for a guest who may have gone.
    EXPECT_EQ(netInfo.heartbeat, STALE_TICKS);

    deliver(message(MSG_JOINED_GAME, {text_field(ROOM), text_field("first")}), FOREIGN_IP);
    EXPECT_GT(netInfo.heartbeat, STALE_TICKS);
}

// ---------------------------------------------------------------- 'c', 'd'

TEST_F(Messages, TheFirstStartIsAnsweredOnceAndTheRestFindTheFight) {
    show_lobby(LAN_SCREEN_GUEST);
    be_guest();
    // The colours arrive with the start, reversed from the fixture's, so the checks below can see
    // that they were taken over.
    const std::string start = message(MSG_STARTING_GAME, {text_field(ROOM), number_field(2), number_field(1)});
    deliver(start);
    EXPECT_EQ(machine.nextState, STATE_GAME);
    EXPECT_EQ(netInfo.fighter1Color, FIGHTER_COLOR_BLACK);
    EXPECT_EQ(netInfo.fighter2Color, FIGHTER_COLOR_WHITE);
    // The guest's peer is this very socket, so the answer comes back here.
    std::string answer;
    ASSERT_TRUE(net_check_descriptor(0, WAIT_US, 1) & 1);
    // Exactly one datagram comes back, the acknowledgement to the host.
    EXPECT_EQ(drain(&answer), 1);
    EXPECT_EQ(answer, "d8 AB12cdEF 5 champ");

    // Stands for the change of screen that the state machine would make next. Repeated starts then
    // meet a running fight, which must neither ask for another change nor send another answer.
    machine.nextState = STATE_NONE;
    show_fight();
    deliver(start);
    deliver(start);
    EXPECT_EQ(machine.nextState, STATE_NONE);
    EXPECT_FALSE(net_check_descriptor(0, 50000, 1) & 1);
}

TEST_F(Messages, TheAcknowledgementEndsTheWait) {
    show_lobby(LAN_SCREEN_HOST);
    be_host();
    deliver(message(MSG_STARTING_GAME_ACK, {text_field(ROOM), text_field("guest")}));
    EXPECT_EQ(machine.nextState, STATE_NONE);  // no start was asked for
    // Now the host waits for an acknowledgement, and the same message that did nothing before
    // starts the fight and ends the waiting.
    lobby.starting = 1;
    deliver(message(MSG_STARTING_GAME_ACK, {text_field(ROOM), text_field("guest")}));
    EXPECT_EQ(machine.nextState, STATE_GAME);
    EXPECT_EQ(lobby.starting, 0);
}

// ---------------------------------------------------------------- 'e'

std::string game_state(long long number, std::initializer_list<long long> values) {
    // The 20 values are fields 3 to 22 in wire order: nine for each boxer, then the remaining time
    // and the pause state. Giving fewer makes an incomplete message.
    std::string text = message(MSG_GAME_STATE, {text_field(ROOM), number_field(number)});
    for (long long value : values) text += " " + text_field(std::to_string(value));
    return text;
}

TEST_F(Messages, TheGuestShowsTheHostsState) {
    show_fight();
    be_guest();
    deliver(game_state(10, {20, 30, 1, 2, 1, 4, 5, 2, 17, 60, 8, 0, 3, 0, 9, 0, 3, 44, 75, 0}));
    EXPECT_EQ(boxer1.x, 100 + 20 * 4);
    EXPECT_EQ(boxer1.y, 50 + 30 * 5);
    // Listed in the order of the message, so index i is field i + 5 for boxer 1 and, further down,
    // field i + 14 for boxer 2. The failure text uses these numbers.
    const int32_t fields1[] = {boxer1.side,
                               boxer1.punchStage,
                               boxer1.punchArm,
                               boxer1.punchFrames,
                               boxer1.knockFrames,
                               boxer1.flexArm,
                               boxer1.score};
    const int32_t expected1[] = {1, 2, 1, 4, 5, 2, 17};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(fields1[i], expected1[i]) << "boxer1 field " << i + 5;
    EXPECT_EQ(boxer2.x, 100 + 60 * 4);
    EXPECT_EQ(boxer2.y, 50 + 8 * 5);
    const int32_t fields2[] = {boxer2.side,
                               boxer2.punchStage,
                               boxer2.punchArm,
                               boxer2.punchFrames,
                               boxer2.knockFrames,
                               boxer2.flexArm,
                               boxer2.score};
    const int32_t expected2[] = {0, 3, 0, 9, 0, 3, 44};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(fields2[i], expected2[i]) << "boxer2 field " << i + 14;
    EXPECT_EQ(game.remaining, 75);
    // The number is remembered as the limit that the next state has to exceed.
    EXPECT_EQ(netInfo.receivedMsgNumber, 10u);
}

TEST_F(Messages, AnOlderStateIsDroppedWithoutRefreshingTheHeartbeat) {
    show_fight();
    be_guest();
    struct Step {
        long long number;
        int32_t column;
        bool applied;
    };
    // 11 arrives after 12 and is too old, and the second 12 is a repeat; both are dropped. Boxer 1
    // then stays in column 12, at x = 100 + 12 * 4 = 148.
    const Step steps[] = {{10, 10, true}, {12, 12, true}, {11, 11, false}, {12, 13, false}};
    int32_t column = -1;
    for (const Step &s : steps) {
        // Set back before every step, so a refresh can only come from the datagram of that step.
        netInfo.heartbeat = STALE_TICKS;
        deliver(game_state(s.number, {s.column, 0, 0, 0, 0, 0, 0, 3, 0, 80, 0, 1, 0, 0, 0, 0, 3, 0, 60, 0}));
        // Remembers the column last applied, which is where the boxer must still stand after a
        // dropped state.
        if (s.applied) column = s.column;
        EXPECT_EQ(boxer1.x, 100 + column * 4) << s.number;
        EXPECT_EQ(netInfo.heartbeat > STALE_TICKS, s.applied) << s.number;
    }
    EXPECT_EQ(netInfo.receivedMsgNumber, 12u);
}

TEST_F(Messages, ReceivedNumbersAreHeldToWhatTheGameCanShow) {
    show_fight();
    be_guest();
    const long long huge = 99999999999LL;  // more than 32 bits: saturates, never wraps
    // Two datagrams, since the extremes of both boxers do not fit in one.
    deliver(game_state(1, {huge, -huge, 9, 99, -4, -1, 1000, 8, huge, 0, 0, 0, 0, 0, 0, 0, 3, 0, 60, 0}));
    // Positions are held to 1000 units either way before the conversion to pixels, which keeps the
    // products small: 100 + 1000 * 4 = 4100.
    EXPECT_EQ(boxer1.x, 100 + 1000 * 4);
    EXPECT_EQ(boxer1.y, 50 - 1000 * 5);
    // Every other field is held to its own range: a side of 9 becomes 1, stage 99 the last stage,
    // an arm of -4 and frames of -1 become 0, and flex arm 8 becomes FLEX_NONE.
    EXPECT_EQ(boxer1.side, 1);
    EXPECT_EQ(boxer1.punchStage, LAST_PUNCH_STAGE);
    EXPECT_EQ(boxer1.punchArm, 0);
    EXPECT_EQ(boxer1.punchFrames, 0);
    EXPECT_EQ(boxer1.knockFrames, KNOCK_BACK_FRAMES);
    EXPECT_EQ(boxer1.flexArm, FLEX_NONE);
    EXPECT_GE(boxer1.score, 0);
    // A message number beyond 32 bits saturates instead of wrapping to some small number.
    EXPECT_EQ(netInfo.receivedMsgNumber, 1u);
    // The same limits from the other end, now for boxer 2: column -5000 becomes -1000, row 1001
    // becomes 1000, and negative stages, scores and knock frames become 0.
    deliver(game_state(2, {0, 0, 0, 0, 0, 0, 0, 3, 0, -5000, 1001, -1, -3, 2, huge, -1, -2, -5, huge, 9}));
    EXPECT_EQ(boxer2.x, 100 - 1000 * 4);
    EXPECT_EQ(boxer2.y, 50 + 1000 * 5);
    EXPECT_EQ(boxer2.side, 0);
    EXPECT_EQ(boxer2.punchStage, 0);
    EXPECT_EQ(boxer2.punchArm, 1);
    EXPECT_GE(boxer2.punchFrames, 0);
    EXPECT_EQ(boxer2.knockFrames, 0);
    EXPECT_EQ(boxer2.flexArm, 0);
    EXPECT_EQ(boxer2.score, 0);
    EXPECT_GE(game.remaining, 0);
    EXPECT_EQ(game.pauseState, 0);  // 9 is no pause state
    EXPECT_EQ(netInfo.receivedMsgNumber, 2u);
    deliver(game_state(huge, {0, 0, 0, 0, 0, 0, 0, 3, 0, 80, 0, 1, 0, 0, 0, 0, 3, 0, 60, 0}));
    // The largest signed 32-bit number. Had the value wrapped, the message could have seemed older
    // than the ones before it.
    EXPECT_EQ(netInfo.receivedMsgNumber, 2147483647u);
}

// ---------------------------------------------------------------- pause rule

TEST_F(Messages, ThePauseRuleOnBothSides) {
    struct Case {
        int32_t mine, theirs, after;
    };
    // For each side 0 means running, 1 paused by this player and 2 paused by the other one, so the
    // sender's 1 becomes the receiver's 2. The receiver's own 1 stays whatever arrives, and values
    // outside 0 to 2 change nothing.
    const Case cases[] = {
        {0, 0, 0},
        {0, 1, 2},  // the other player paused
        {0, 2, 0},  // they show our pause, which we do not have
        {2, 0, 0},  // the other player resumed
        {2, 1, 2},
        {2, 2, 2},
        {1, 0, 1},
        {1, 1, 1},
        {1, 2, 1},  // our own pause is ours
        {0, 7, 0},
        {2, 7, 2},
        {0, -1, 0},
    };
    const char letters[] = {MSG_GAME_STATE, MSG_KEY_PRESS};
    long long number = 1;
    // The rule has to hold in both directions: states reach the guest, key messages reach the
    // host.
    for (char letter : letters) {
        TearDown();
        SetUp();
        show_fight();
        if (letter == MSG_GAME_STATE) {
            be_guest();
        } else {
            be_host();
        }
        for (const Case &c : cases) {
            game.pauseState = c.mine;
            // Raised for every case, because a number that is not newer would be dropped and the
            // pause state would stay unchanged for the wrong reason.
            ++number;
            if (letter == MSG_GAME_STATE) {
                deliver(game_state(number, {0, 0, 0, 0, 0, 0, 0, 3, 0, 80, 0, 1, 0, 0, 0, 0, 3, 0, 60, c.theirs}));
            } else {
                deliver(message(MSG_KEY_PRESS,
                                {text_field(ROOM),
                                 number_field(number),
                                 number_field(0),
                                 number_field(0),
                                 number_field(0),
                                 number_field(c.theirs)}));
            }
            EXPECT_EQ(game.pauseState, c.after) << letter << " mine " << c.mine << " theirs " << c.theirs;
        }
    }
}

// ---------------------------------------------------------------- 'f'

TEST_F(Messages, TheHostTakesOnlyTheDirectionAndThePunchRequest) {
    show_fight();
    be_host();
    struct Case {
        long long velX, velY;
        int32_t stageBefore;
        long long punch;
        int32_t signX, signY, stageAfter;
    };
    // Only the sign of a velocity counts, so 7 becomes one speedX to the right and -100000 one to
    // the left. The host applies its own speeds, and a punch request takes effect only while the
    // boxer's stage is 0.
    const Case cases[] = {
        {7, -3, 0, 1, 1, -1, 1},
        {-100000, 0, 0, 0, -1, 0, 0},
        {0, 99999999999LL, 3, 1, 0, 1, 3},  // mid-punch: the host's stage stays
        {2, 2, 0, 2, 1, 1, 0},              // only 1 starts a punch
        {-1, -99999999999LL, 6, 0, -1, -1, 6},
    };
    long long number = 1;
    for (const Case &c : cases) {
        // The second row starts with the stage the host itself holds, which decides whether a
        // request for a punch is heard.
        boxer2.punchStage = c.stageBefore;
        deliver(message(MSG_KEY_PRESS,
                        {text_field(ROOM),
                         number_field(++number),
                         number_field(c.velX),
                         number_field(c.velY),
                         number_field(c.punch),
                         number_field(0)}));
        EXPECT_EQ(boxer2.velX, c.signX * boxer2.speedX) << c.velX;
        EXPECT_EQ(boxer2.velY, c.signY * boxer2.speedY) << c.velY;
        EXPECT_EQ(boxer2.punchStage, c.stageAfter) << c.velX;
    }
    // Key messages steer boxer 2, the guest's; the host's own boxer must not move.
    EXPECT_EQ(boxer1.velX, 0);
}

// ---------------------------------------------------------------- 'g', 'h', 'i'

TEST_F(Messages, AKickSendsTheGuestBackToTheRoomList) {
    show_lobby(LAN_SCREEN_GUEST);
    be_guest();
    // Any value but 0 will do, so that the reset to 0 can be seen.
    netInfo.heartbeat = 500;
    deliver(message(MSG_KICK_GAME, {text_field(ROOM), text_field("hostname")}));
    EXPECT_EQ(lobby.screen, LAN_SCREEN_ROOMS);
    EXPECT_STREQ(netInfo.roomId, "");
    EXPECT_STREQ(netInfo.peerIp, "");
    // Cleared together with the room and the peer, so the age of the old connection cannot count
    // against the next one.
    EXPECT_EQ(netInfo.heartbeat, 0u);
}

TEST_F(Messages, ACancelDropsTheRoomEverywhereAndEmptiesItsGuest) {
    const std::string announce = sample(MSG_GAME_CREATE, SAME, NEWER);
    const std::string cancel = message(MSG_CANCEL_GAME, {text_field(ROOM), text_field("hostname")});
    struct Case {
        const char *who;
        int32_t screen;
        const char *joined;
        int32_t screenAfter;
        const char *roomAfter;
    };
    // The cancelled room disappears from the list in every row, but only the guest who sits in it
    // is sent back; a guest of another room keeps its place and its room id.
    const Case cases[] = {
        {"browsing", LAN_SCREEN_ROOMS, "", LAN_SCREEN_ROOMS, ""},
        {"guest of the room", LAN_SCREEN_GUEST, ROOM, LAN_SCREEN_ROOMS, ""},
        {"guest of another room", LAN_SCREEN_GUEST, OTHER_ROOM, LAN_SCREEN_GUEST, OTHER_ROOM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.who);
        TearDown();
        SetUp();
        show_lobby(LAN_SCREEN_ROOMS);
        // The room is listed first, while the lobby is on the room page and no room is joined.
        // Only then is the row's own screen and room put in place.
        deliver(announce);
        ASSERT_EQ(count_list(creatorList), 1);
        lobby.screen = c.screen;
        std::snprintf(netInfo.roomId, sizeof netInfo.roomId, "%s", c.joined);
        if (c.joined[0] != '\0') std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", PEER_IP);
        deliver(cancel);
        EXPECT_EQ(count_list(creatorList), 0);
        EXPECT_EQ(lobby.screen, c.screenAfter);
        EXPECT_STREQ(netInfo.roomId, c.roomAfter);
    }
}

// The same letter has two outcomes: in the fight it leads to the end menu, and in the lobby it
// frees the seat while the host keeps its room.
TEST_F(Messages, LeavingEndsTheFightOrFreesTheSeat) {
    show_fight();
    be_guest();
    netInfo.heartbeat = 900;
    deliver(message(MSG_LEAVE_GAME, {text_field(ROOM), text_field("hostname")}));
    EXPECT_EQ(machine.nextState, STATE_END_MENU);
    EXPECT_EQ(netInfo.heartbeat, 0u);

    TearDown();
    SetUp();
    show_lobby(LAN_SCREEN_HOST);
    be_host();
    deliver(message(MSG_LEAVE_GAME, {text_field(ROOM), text_field("guest")}));
    EXPECT_EQ(machine.nextState, STATE_NONE);
    EXPECT_EQ(netInfo.guestJoined, 0);
    EXPECT_STREQ(netInfo.peerUsername, "");
    // The room stays open under the same id, ready for another guest.
    EXPECT_STREQ(netInfo.roomId, ROOM);
    EXPECT_EQ(netInfo.isHost, 1);
}

TEST_F(Messages, LeavingTheRoomIsForItsGuestOnly) {
    show_lobby(LAN_SCREEN_GUEST);
    struct Case {
        uint8_t isHost;
        const char *given;
        bool leaves;
    };
    // The id has to match in full: one character less, one more or an empty id does not lead out
    // of the room, and a host is not moved even by its own id.
    const Case cases[] = {
        {0, ROOM, true},
        {1, ROOM, false},
        {0, OTHER_ROOM, false},
        {0, "AB12cdE", false},
        {0, "AB12cdEFG", false},
        {0, "", false},
    };
    for (const Case &c : cases) {
        lobby.screen = LAN_SCREEN_GUEST;
        // Puts the room and the peer back, since a row that leaves has cleared them. The role is
        // written after it because be_guest sets isHost to 0.
        be_guest();
        netInfo.isHost = c.isHost;
        lan_leave_host_room(&lobby, c.given);
        EXPECT_EQ(netInfo.roomId[0] == '\0', c.leaves) << c.given;
        EXPECT_EQ(netInfo.peerIp[0] == '\0', c.leaves) << c.given;
        EXPECT_EQ(lobby.screen == LAN_SCREEN_ROOMS, c.leaves) << c.given;
    }
}

}  // namespace

// ---------------------------------------------------------------- the fight's read windows

namespace {

// A key message with no direction, punch or pause, for tests in which only the number matters.
std::string key_press(long long number) {
    return message(
        MSG_KEY_PRESS,
        {text_field(ROOM), number_field(number), number_field(0), number_field(0), number_field(0), number_field(0)});
}

// Like key_press, but with the punch field chosen by the caller; 1 asks for a punch.
std::string key_press_text(long long number, long long punch) {
    return message(MSG_KEY_PRESS,
                   {text_field(ROOM),
                    number_field(number),
                    number_field(0),
                    number_field(0),
                    number_field(punch),
                    number_field(0)});
}

// A complete announcement of a different room, of a kind that belongs to the lobby and not to a
// fight.
std::string announcement() {
    return message(MSG_GAME_CREATE,
                   {text_field(OTHER_ROOM),
                    text_field("host"),
                    text_field(""),
                    number_field(90),
                    number_field(1),
                    number_field(2)});
}

}  // namespace

// Adds the frame timer that lan_fight_read_window measures its waiting by, and starts every test
// on the fight screen.
class ReadWindow : public Messages {
  protected:
    Timer capTimer{};

    void SetUp() override {
        // Has to come first, because it replaces the whole context and would wipe out the timer
        // pointer set below.
        Messages::SetUp();
        timer_init(&capTimer);
        context.capTimer = &capTimer;
        show_fight();
    }

    void TearDown() override {
        // The context must not go on pointing at a timer that is destroyed with this fixture.
        context.capTimer = nullptr;
        Messages::TearDown();
    }
};

TEST_F(ReadWindow, TheHostReadsTwoKeyPressesAndInterpretsTheSecond) {
    be_host();
    queue_datagrams({key_press(5), key_press(6), key_press(7)});
    // The 0 means that the window takes what is already there and does not wait. Of the numbers 5,
    // 6 and 7 it reads two, interprets 6 and leaves 7 in the socket.
    lan_fight_read_window(&game, 0);
    EXPECT_EQ(netInfo.receivedMsgNumber, 6u);
    EXPECT_EQ(drain(), 1) << "the third key press waits for the next frame";
}

TEST_F(ReadWindow, OtherLettersAreReadAndDropped) {
    be_host();
    queue_datagrams({announcement()});
    lan_fight_read_window(&game, 0);
    // Still 0, so the announcement was read from the socket without being counted or interpreted.
    EXPECT_EQ(netInfo.receivedMsgNumber, 0u);
    EXPECT_EQ(drain(), 0);
    EXPECT_EQ(creatorList, nullptr);
}

TEST_F(ReadWindow, ALeaveAfterAKeyPressIsTheOneInterpreted) {
    be_host();
    context.gameMode = MODE_LAN;
    // The window could still take a second message after key press 5, but the leave closes it at
    // once. Key press 6 stays unread, and the leave is what gets interpreted.
    queue_datagrams({key_press(5), message(MSG_LEAVE_GAME, {text_field(ROOM), text_field("guest")}), key_press(6)});
    lan_fight_read_window(&game, 0);
    EXPECT_EQ(machine.nextState, STATE_END_MENU);
    EXPECT_STREQ(netInfo.peerIp, "") << "the peer is forgotten";
    EXPECT_EQ(drain(), 1) << "the window stops at the leave message";
}

TEST_F(ReadWindow, ADatagramTheTableRefusesTakesNoPlaceInTheWindow) {
    // Every datagram goes through the acceptance check first: an older key
    // press from the peer, or one for another room, neither counts nor hides
    // the newer one behind it.
    be_host();
    const std::string otherRoom = message(
        MSG_KEY_PRESS,
        {text_field(OTHER_ROOM), number_field(9), number_field(8), number_field(0), number_field(0), number_field(0)});
    // 6 takes the first place, 4 is older and the third is for another room, so 7 gets the second
    // place. If refused datagrams were counted, the window would close before it reached 7.
    queue_datagrams({key_press(6), key_press(4), otherRoom, key_press(7)});
    lan_fight_read_window(&game, 0);
    EXPECT_EQ(netInfo.receivedMsgNumber, 7u);
    EXPECT_EQ(drain(), 0);
}

TEST_F(ReadWindow, TheGuestWaitsWithinTheFrameForTheHostsState) {
    be_guest();
    // Marks the start of the frame, from which the time left for waiting is worked out.
    timer_start(&capTimer);
    uint32_t before = SDL_GetTicks();
    lan_fight_read_window(&game, 1);  // nothing comes: the wait ends 10 ms before the frame's end
    uint32_t waited = SDL_GetTicks() - before;
    // With a frame of about 33 ms and 10 ms kept back, the wait should last some 23 ms. The bounds
    // are wide because timers and scheduling are not exact.
    EXPECT_GE(waited, 15u);
    EXPECT_LE(waited, 33u + 15u);

    // The state is already in the socket when the window opens, so this time the guest takes it
    // instead of waiting.
    queue_datagrams({game_state(10, {20, 30, 1, 0, 0, 0, 0, 3, 4, 60, 8, 1, 0, 0, 0, 0, 3, 2, 75, 0})});
    // Started again, because the first wait used up nearly the whole frame.
    timer_start(&capTimer);
    lan_fight_read_window(&game, 1);
    EXPECT_EQ(netInfo.receivedMsgNumber, 10u);
    EXPECT_EQ(boxer1.score, 4);
    EXPECT_EQ(game.remaining, 75);
}

// ---------------------------------------------------------------- what strangers and broken datagrams cannot do

TEST_F(Messages, OnlyWholeAnnouncementsOfRealRoomIdsAreListed) {
    show_lobby(LAN_SCREEN_ROOMS);
    // A letter alone, an id one character short, one a character long, and an announcement without
    // its colours. Each would otherwise put a room into the list that nobody could join properly.
    const std::string broken[] = {
        "a",
        message(MSG_GAME_CREATE,
                {text_field("AB12cdE"),
                 text_field("host"),
                 text_field(""),
                 number_field(90),
                 number_field(1),
                 number_field(2)}),
        message(MSG_GAME_CREATE,
                {text_field("AB12cdEFG"),
                 text_field("host"),
                 text_field(""),
                 number_field(90),
                 number_field(1),
                 number_field(2)}),
        message(MSG_GAME_CREATE, {text_field(ROOM), text_field("host"), text_field(""), number_field(90)}),
    };
    for (const std::string &text : broken) {
        deliver(text, FOREIGN_IP);
        EXPECT_EQ(count_list(creatorList), 0) << text;
    }
    // The same kind of message in complete form is listed, so the refusals above are not caused by
    // the setting of the test.
    deliver(
        message(
            MSG_GAME_CREATE,
            {text_field(ROOM), text_field("host"), text_field(""), number_field(90), number_field(1), number_field(2)}),
        FOREIGN_IP);
    EXPECT_EQ(count_list(creatorList), 1);
}

TEST_F(Messages, ACancelForALongerIdLeavesTheRoomListed) {
    show_lobby(LAN_SCREEN_ROOMS);
    deliver(
        message(
            MSG_GAME_CREATE,
            {text_field(ROOM), text_field("host"), text_field(""), number_field(90), number_field(1), number_field(2)}),
        FOREIGN_IP);
    ASSERT_EQ(count_list(creatorList), 1);
    // The longer id begins with the listed one, so a comparison of the first eight characters
    // would remove the wrong room.
    deliver(message(MSG_CANCEL_GAME, {text_field(std::string(ROOM) + "X"), text_field("host")}), FOREIGN_IP);
    EXPECT_EQ(count_list(creatorList), 1);
    deliver(message(MSG_CANCEL_GAME, {text_field(ROOM), text_field("host")}), FOREIGN_IP);
    EXPECT_EQ(count_list(creatorList), 0);
}

TEST_F(Messages, TheGuestsKeysFromTheFightStandForALostAcknowledgement) {
    show_lobby(LAN_SCREEN_HOST);
    be_host();
    const std::string keys = message(
        MSG_KEY_PRESS,
        {text_field(ROOM), number_field(40), number_field(0), number_field(0), number_field(0), number_field(0)});
    deliver(keys);  // not starting: nothing to acknowledge
    EXPECT_EQ(machine.nextState, STATE_NONE);
    // From here on the host waits for an acknowledgement. A guest sends key messages only once it
    // is in the fight, so one of them proves that the start arrived even if the 'd' was lost.
    lobby.starting = 1;
    deliver(keys, FOREIGN_IP);  // a stranger's keys acknowledge nothing
    EXPECT_EQ(machine.nextState, STATE_NONE);
    EXPECT_EQ(lobby.starting, 1);
    deliver(keys);
    EXPECT_EQ(machine.nextState, STATE_GAME);
    EXPECT_EQ(lobby.starting, 0);
}

TEST_F(ReadWindow, StrangersTakeNoPlaceInTheWindow) {
    be_host();
    // Two strangers' key presses and a stranger's leave, then the peer's: the peer's is the one taken.
    queue_datagrams({key_press(50), message(MSG_LEAVE_GAME, {text_field(ROOM), text_field("guest")}), key_press(51)},
                    FOREIGN_IP);
    // Waits in the socket behind the three foreign datagrams. Those carry 50 and 51, so if one
    // were taken, 7 would look old and be dropped.
    queue_datagrams({key_press(7)});
    lan_fight_read_window(&game, 0);
    EXPECT_EQ(netInfo.receivedMsgNumber, 7u);
    EXPECT_EQ(machine.nextState, STATE_NONE);
    EXPECT_STREQ(netInfo.peerIp, PEER_IP);
}

// ---------------------------------------------------------------- the mends

TEST_F(Messages, AStrangerThatTookTheSeatCannotStartTheHostsFight) {
    show_lobby(LAN_SCREEN_HOST);
    be_host(false);
    // Anyone may take a free seat with a well-formed join...
    deliver(message(MSG_JOINED_GAME, {text_field(ROOM), text_field("intruder")}), FOREIGN_IP);
    // From here the sender is the host's accepted peer and knows the room, so only the check of
    // the role can stop the start that follows.
    ASSERT_EQ(netInfo.guestJoined, 1);
    ASSERT_STREQ(netInfo.peerIp, FOREIGN_IP);
    // ...but a start is the host's to send: the host stays in its room.
    deliver(message(MSG_STARTING_GAME, {text_field(ROOM), number_field(2), number_field(1)}), FOREIGN_IP);
    EXPECT_EQ(machine.nextState, STATE_NONE);
    // The start carried black as the first colour; the unchanged white shows that no part of it
    // was applied.
    EXPECT_EQ(netInfo.fighter1Color, FIGHTER_COLOR_WHITE);
    EXPECT_EQ(drain(), 0) << "nothing is acknowledged";
    // Nor does a guest take the host's acknowledgement or keys for a start.
    show_lobby(LAN_SCREEN_GUEST);
    be_guest();
    // Set although a guest does not wait for an acknowledgement, so that the role alone has to
    // refuse the two messages below.
    lobby.starting = 1;
    deliver(message(MSG_STARTING_GAME_ACK, {text_field(ROOM), text_field("host")}));
    deliver(key_press_text(9, 1));
    EXPECT_EQ(machine.nextState, STATE_NONE);
}

TEST_F(Messages, AJoinThatCannotBeReadTakesNoSeat) {
    show_lobby(LAN_SCREEN_HOST);
    std::string zeroWhereTheNameStarts = message(MSG_JOINED_GAME, {text_field(ROOM), text_field("champ")});
    // Position 12 is the length digit of the name: one letter, "8 ", eight id characters and a
    // space come before it. The text ends there for any reader that stops at a zero.
    zeroWhereTheNameStarts[12] = '\0';
    // The name is missing, cut off by a zero, said to be nine characters long when there are five,
    // or given a negative length. In all these cases the seat must stay free.
    const std::string broken[] = {
        message(MSG_JOINED_GAME, {text_field(ROOM)}),
        zeroWhereTheNameStarts,
        message(MSG_JOINED_GAME, {text_field(ROOM), "9 champ"}),
        message(MSG_JOINED_GAME, {text_field(ROOM), "-5 champ"}),
        std::string("b8 AB12cdEF"),
    };
    for (const std::string &text : broken) {
        SCOPED_TRACE(text.c_str());
        be_host(false);
        // An unreadable join must not refresh the heartbeat either.
        netInfo.heartbeat = STALE_TICKS;
        deliver(text, FOREIGN_IP);
        EXPECT_EQ(netInfo.guestJoined, 0);
        EXPECT_STREQ(netInfo.peerIp, "");
        EXPECT_STREQ(netInfo.peerUsername, "");
        EXPECT_EQ(netInfo.heartbeat, STALE_TICKS);
    }
    // A length of 0 is a readable field, unlike a field that is missing.
    deliver(message(MSG_JOINED_GAME, {text_field(ROOM), text_field("")}), FOREIGN_IP);
    EXPECT_EQ(netInfo.guestJoined, 1) << "an empty name is a name that can be read";
}

TEST_F(Messages, AMessageWithAFieldMissingIsDroppedWhole) {
    show_fight();
    be_guest();
    boxer1.score = 3;
    // Nineteen values instead of twenty, so everything up to the remaining time could be read. The
    // number stays 0 and the score 3, which shows that decoding finishes before anything is
    // applied.
    std::string state = game_state(10, {20, 30, 1, 2, 1, 4, 5, 2, 17, 60, 8, 0, 3, 0, 9, 0, 3, 44, 75});
    deliver(state);  // the pause state is missing
    EXPECT_EQ(netInfo.receivedMsgNumber, 0u);
    EXPECT_EQ(boxer1.score, 3);
    EXPECT_EQ(netInfo.heartbeat, 0u);
}

TEST_F(Messages, TheHostGivingUpTheStartSendsTheGuestBackToItsRooms) {
    show_lobby(LAN_SCREEN_GUEST);
    be_guest();
    deliver(message(MSG_LEAVE_GAME, {text_field(ROOM), text_field("hostname")}));
    // For a guest in the lobby, its host's leave has the same result as a kick: back to the room
    // list, without room or peer.
    EXPECT_EQ(lobby.screen, LAN_SCREEN_ROOMS);
    EXPECT_STREQ(netInfo.roomId, "");
    EXPECT_STREQ(netInfo.peerIp, "");
}

TEST_F(Messages, AGuestLeavingDuringTheStartEndsIt) {
    show_lobby(LAN_SCREEN_HOST);
    be_host();
    lobby.starting = 1;
    deliver(message(MSG_LEAVE_GAME, {text_field(ROOM), text_field("guest")}));
    // The waiting has to end with the seat; otherwise the host would go on waiting for an
    // acknowledgement from nobody.
    EXPECT_EQ(lobby.starting, 0);
    EXPECT_EQ(netInfo.guestJoined, 0);
    EXPECT_EQ(machine.nextState, STATE_NONE);
}

TEST_F(Messages, TheGuestAsksForItsPunchUntilTheHostShowsIt) {
    show_fight();
    be_guest();
    Message keys;
    // The press is told in LAN_PUNCH_REPORT_FRAMES key messages at most...
    game.punchReport = LAN_PUNCH_REPORT_FRAMES;
    // Building a key message does not lower the counter, so the test counts down after each frame
    // itself.
    for (int frame = 0; frame < LAN_PUNCH_REPORT_FRAMES; ++frame) {
        lan_fight_keys_message(&game, &keys);
        EXPECT_EQ(keys.punchStage, 1) << "frame " << frame;
        // These messages come back to the game's own socket; deliver() clears them away before it
        // sends the host's state.
        ASSERT_EQ(messages_key_press(&keys), 1);
        if (game.punchReport > 0) --game.punchReport;
    }
    lan_fight_keys_message(&game, &keys);
    EXPECT_EQ(keys.punchStage, 0);
    // ...and no longer once the host's state shows the guest's boxer punching.
    game.punchReport = LAN_PUNCH_REPORT_FRAMES;
    deliver(game_state(10, {20, 30, 0, 0, 0, 0, 0, 3, 0, 60, 8, 1, 0, 0, 0, 0, 3, 0, 75, 0}));
    EXPECT_EQ(game.punchReport, LAN_PUNCH_REPORT_FRAMES) << "not punching yet";
    // The thirteenth value, boxer 2's punch stage, is now 1 where the state before had 0. That is
    // the sign that the host has taken the request, so the reporting stops at once.
    deliver(game_state(11, {20, 30, 0, 0, 0, 0, 0, 3, 0, 60, 8, 1, 1, 0, 0, 0, 3, 0, 75, 0}));
    EXPECT_EQ(game.punchReport, 0);
    lan_fight_keys_message(&game, &keys);
    EXPECT_EQ(keys.punchStage, 0) << "the first stage shown is no request: it would start the punch again";
    deliver(game_state(12, {20, 30, 0, 0, 0, 0, 0, 3, 0, 60, 8, 1, 4, 0, 0, 0, 3, 0, 75, 0}));
    lan_fight_keys_message(&game, &keys);
    EXPECT_EQ(keys.punchStage, 4) << "a later stage goes out as the host showed it";
}

TEST_F(ReadWindow, APunchInEitherOfTwoKeyMessagesOfAFrameIsTaken) {
    be_host();
    // The guest reports the press in every key message, so the one the window keeps carries it too.
    queue_datagrams({key_press_text(5, 1), key_press_text(6, 1)});
    lan_fight_read_window(&game, 0);
    // Only the second message is interpreted, so the punch must be in that one as well.
    EXPECT_EQ(netInfo.receivedMsgNumber, 6u);
    EXPECT_EQ(boxer2.punchStage, 1);
}

TEST_F(Messages, NothingMovesAfterTheBell) {
    show_fight();
    be_host();
    // The bout is over, but the guest's messages still arrive. They may only show that it is
    // there: heartbeat and number advance, while direction, punch and pause are ignored.
    game.running = 0;
    netInfo.heartbeat = STALE_TICKS;
    deliver(message(
        MSG_KEY_PRESS,
        {text_field(ROOM), number_field(9), number_field(8), number_field(-10), number_field(1), number_field(1)}));
    EXPECT_EQ(boxer2.velX, 0);
    EXPECT_EQ(boxer2.velY, 0);
    EXPECT_EQ(boxer2.punchStage, 0);
    EXPECT_EQ(game.pauseState, 0);
    // The guest is still there: its messages keep the bout from freezing until the end screen.
    EXPECT_GT(netInfo.heartbeat, STALE_TICKS);
    EXPECT_EQ(netInfo.receivedMsgNumber, 9u);
}

// ---------------------------------------------------------------- decoding alone

TEST(MessageDecoding, EveryLetterDecodesItsFieldsAndNoneWithOneMissing) {
    struct Case {
        char letter;
        std::vector<std::string> fields;
    };
    // Some values lie outside what a record may hold, so that the limits are tested without a
    // socket: colour 65538 is 65536 + 2 and keeps 2, column 2000 becomes 1000, score 1000 becomes
    // 999 and a remaining time of -5 becomes 0.
    const std::vector<Case> cases = {
        {MSG_GAME_CREATE,
         {text_field(ROOM),
          text_field("host"),
          text_field("big joe"),
          number_field(90),
          number_field(65538),
          number_field(1)}},
        {MSG_JOINED_GAME, {text_field(ROOM), text_field("champ")}},
        {MSG_STARTING_GAME, {text_field(ROOM), number_field(2), number_field(1)}},
        {MSG_STARTING_GAME_ACK, {text_field(ROOM), text_field("champ")}},
        {MSG_GAME_STATE, {text_field(ROOM), number_field(77), number_field(2000), number_field(-3), number_field(5),
                          number_field(2),  number_field(1),  number_field(4),    number_field(7),  number_field(3),
                          number_field(17), number_field(60), number_field(8),    number_field(0),  number_field(9),
                          number_field(0),  number_field(1),  number_field(0),    number_field(0),  number_field(1000),
                          number_field(-5), number_field(1)}},
        {MSG_KEY_PRESS,
         {text_field(ROOM), number_field(78), number_field(-8), number_field(10), number_field(1), number_field(2)}},
        {MSG_KICK_GAME, {text_field(ROOM), text_field("host")}},
        {MSG_CANCEL_GAME, {text_field(ROOM), text_field("host")}},
        {MSG_LEAVE_GAME, {text_field(ROOM), text_field("")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(1, c.letter));
        std::string text(1, c.letter);
        // No space goes before the first field, as on the wire.
        for (size_t i = 0; i < c.fields.size(); ++i) text += (i ? " " : "") + c.fields[i];
        Message m;
        ASSERT_EQ(messages_decode(text.c_str(), static_cast<int>(text.size()), &m), 1);
        EXPECT_EQ(m.letter, c.letter);
        EXPECT_STREQ(m.roomId, ROOM);
        EXPECT_EQ(m.roomIdLength, 8);
        switch (c.letter) {
        case MSG_GAME_CREATE:
            EXPECT_STREQ(m.name, "host");
            EXPECT_STREQ(m.guestName, "big joe");
            EXPECT_EQ(m.fightTime, 90);
            EXPECT_EQ(m.fighter1Color, 2) << "the low 16 bits";
            EXPECT_EQ(m.fighter2Color, 1);
            break;
        case MSG_STARTING_GAME:
            EXPECT_EQ(m.fighter1Color, 2);
            EXPECT_EQ(m.fighter2Color, 1);
            break;
        case MSG_GAME_STATE:
            EXPECT_EQ(m.number, 77u);
            EXPECT_EQ(m.fighters[0].unitX, 1000) << "held within the ring's reach";
            // -3 is within the limits and arrives unchanged, so the sign is read and not merely
            // dropped.
            EXPECT_EQ(m.fighters[0].unitY, -3);
            EXPECT_EQ(m.fighters[0].side, 1);
            EXPECT_EQ(m.fighters[0].punchStage, 2);
            EXPECT_EQ(m.fighters[0].score, 17);
            EXPECT_EQ(m.fighters[1].unitX, 60);
            EXPECT_EQ(m.fighters[1].punchStage, MESSAGE_LAST_PUNCH_STAGE) << "held to the stages a boxer has";
            EXPECT_EQ(m.fighters[1].score, 999);
            EXPECT_EQ(m.remaining, 0);
            EXPECT_EQ(m.pauseState, 1);
            break;
        case MSG_KEY_PRESS:
            EXPECT_EQ(m.number, 78u);
            // -8 becomes -1 and 10 becomes 1 already while decoding; the fight multiplies them by
            // the boxer's speed.
            EXPECT_EQ(m.velX, -1) << "only the direction";
            EXPECT_EQ(m.velY, 1);
            EXPECT_EQ(m.punchStage, 1);
            EXPECT_EQ(m.pauseState, 2);
            break;
        case MSG_LEAVE_GAME: EXPECT_STREQ(m.name, ""); break;
        default:
            EXPECT_STREQ(m.name, c.letter == MSG_JOINED_GAME || c.letter == MSG_STARTING_GAME_ACK ? "champ" : "host");
        }
        // The same message without its last field is no message at all.
        std::string cut(1, c.letter);
        // Written as i + 1 < size because size() is unsigned.
        for (size_t i = 0; i + 1 < c.fields.size(); ++i) cut += (i ? " " : "") + c.fields[i];
        // The record still holds the complete message decoded above, so a letter of 0 afterwards
        // shows that the failed decoding cleared it.
        EXPECT_EQ(messages_decode(cut.c_str(), static_cast<int>(cut.size()), &m), 0);
        EXPECT_EQ(m.letter, 0) << "and leaves an empty record";
    }
    Message m;
    // Complete in every field, so only the unknown letter can be the reason for the refusal; 19 is
    // the exact length of the text.
    EXPECT_EQ(messages_decode("j8 AB12cdEF 5 champ", 19, &m), 0);
    EXPECT_EQ(messages_decode("", 0, &m), 0);
    EXPECT_EQ(messages_decode(nullptr, 0, &m), 0);
}
