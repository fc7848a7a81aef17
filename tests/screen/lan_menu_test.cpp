// tests/screen/lan_menu_test.cpp — the LAN lobby in-process: name, room list, hosting, start handshake, layout.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "app/main.hpp"
#include "media/settings.hpp"
#include "core/state_machine.hpp"
#include "fight/fighter.hpp"
#include "media/graphics.hpp"
#include "net/linked_list.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"
#include "net/peer_list.hpp"
#include "screens/lan_menu.hpp"
#include "support/screen_fixture.hpp"

namespace {

// An address on the test's veth subnet that nobody owns: what is sent there stays unanswered.
constexpr char SILENT_PEER[] = "10.231.0.2";

// Sees every IPv4 datagram that leaves the namespace's veth pair for the game's
// port and one address: the group, or a peer.
struct GroupCapture {
    // Stays -1 when the socket could not be opened, which needs rights an ordinary user lacks. The
    // tests assert on it, since a capture without a socket would see nothing and make "no message
    // sent" pass.
    int fd = -1;
    // The group's address in network byte order, ready to be compared with the bytes of a packet's
    // header. The constructor overwrites it when a peer's address is given.
    unsigned char to[4] = {239, 1, 1, 1};

    explicit GroupCapture(const char *address = nullptr) {
        if (address) {
            inet_pton(AF_INET, address, to);
            // Nobody answers for the address: a fixed neighbour entry lets what
            // is sent there leave through the veth pair instead of waiting for an answer.
            const std::string neighbour =
                std::string("ip neigh replace ") + address + " lladdr 02:00:00:00:00:02 dev kvtest0 nud permanent";
            if (std::system(neighbour.c_str()) != 0) std::puts("could not set the neighbour entry");
        }
        // A packet socket of this kind strips the link header, so what recv() delivers begins with
        // the IPv4 header. It does not block, because the waiting is done by poll() in letters().
        fd = socket(AF_PACKET, SOCK_DGRAM | SOCK_NONBLOCK, htons(ETH_P_IP));
        sockaddr_ll where{};
        where.sll_family = AF_PACKET;
        where.sll_protocol = htons(ETH_P_IP);
        where.sll_ifindex = static_cast<int>(if_nametoindex("kvtest1"));
        // Binds to the far end of the pair: what the game sends out through kvtest0 arrives at
        // kvtest1. Without the bind the socket would take IPv4 packets from every interface.
        if (fd >= 0) bind(fd, reinterpret_cast<const sockaddr *>(&where), sizeof where);
    }
    ~GroupCapture() {
        if (fd >= 0) close(fd);
    }
    // A copy would own the same descriptor, and the two destructors would close it twice.
    GroupCapture(const GroupCapture &) = delete;
    GroupCapture &operator=(const GroupCapture &) = delete;

    // The type letters of the datagrams seen until 200 ms pass without one;
    // a datagram that is not 150 bytes long shows as '?'.
    std::string letters() const {
        // Reading takes the datagrams off the socket, so each call reports only what came since
        // the one before. Tests also call it and drop the result, to clear away earlier traffic
        // before the step they measure.
        std::string seen;
        unsigned char packet[2048];
        // The limit ends the loop even if traffic never pauses for 200 ms.
        for (int guard = 0; guard < 500; ++guard) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 200) != 1) break;
            ssize_t got = recv(fd, packet, sizeof packet, 0);
            // 28 bytes are the shortest IPv4 header, 20, and the UDP header, 8. Anything shorter,
            // a failed recv() included, is passed over before its fields are read.
            if (got < 28) continue;
            // The low half of the first byte gives the header's length in 32-bit words: 0x45 means
            // 5 * 4 = 20 bytes. Options make it longer, so the UDP fields are found from this
            // value.
            const size_t header = static_cast<size_t>(packet[0] & 0x0F) * 4;
            // Byte 9 of the header names the protocol, and bytes 16 to 19 hold the destination
            // address.
            if (packet[9] != IPPROTO_UDP || std::memcmp(packet + 16, to, 4) != 0) continue;
            // Asks for the UDP header and at least one byte of payload, since the letter is read
            // from that byte further down.
            if (static_cast<size_t>(got) < header + 9) continue;
            // The destination port lies in the third and fourth byte of the UDP header, high byte
            // first: 0x15 and 0xB3 make 5555.
            const int port = packet[header + 2] << 8 | packet[header + 3];
            if (port != 5555) continue;
            // What is left after both headers: a packet of 178 bytes with a plain header gives 178
            // - 20 - 8 = 150, one full message.
            const size_t payload = static_cast<size_t>(got) - header - 8;
            seen += payload == static_cast<size_t>(MESSAGE_SIZE) ? static_cast<char>(packet[header + 8]) : '?';
        }
        return seen;
    }
};

size_t count_of(const std::string &text, char letter) {
    size_t n = 0;
    for (char c : text) n += c == letter;
    return n;
}

// Where the ink of a texture lies when it is drawn at (0, 0), at its size or `size`.
SDL_Rect ink_at_origin(const Texture &texture, const SDL_Rect *size = nullptr) {
    // The texture is drawn alone on a window-sized target filled with the menu colour, so whatever
    // differs from that colour is its ink. The frame on the window is not touched.
    const Context *ctx = context_get();
    SDL_Texture *target = SDL_CreateTexture(
        gRenderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, ctx->windowWidth, ctx->windowHeight);
    SDL_SetRenderTarget(gRenderer, target);
    graphics_set_draw_color(bg_color_menus);
    SDL_RenderClear(gRenderer);
    texture_render(&texture, 0, 0, nullptr, size);
    // Must come before the target is reset: reading takes the pixels of the current target, which
    // would then be the window again.
    std::vector<uint32_t> frame = fixture_read_frame();
    SDL_SetRenderTarget(gRenderer, nullptr);
    SDL_DestroyTexture(target);
    const int w = size ? size->w : texture.width;
    const int h = size ? size->h : texture.height;
    return fixture_drawn_in(frame, SDL_Rect{0, 0, w, h});
}

// SDL_Rect has no comparison of its own. As text, such as "266,320 268x64", two boxes can be
// compared by gtest and are readable when they differ.
std::string box_text(SDL_Rect r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

// The texture's ink is in the frame exactly where drawing it at (x, y) puts it.
void expect_drawn_at(const std::vector<uint32_t> &frame, const Texture &texture, int x, int y, const char *what,
                     const SDL_Rect *size = nullptr) {
    // The ink is usually smaller than its texture, so the box found at the origin is moved by (x,
    // y): ink starting at (2, 5) in a texture drawn at (100, 256) must start at (102, 261) in the
    // frame.
    SDL_Rect ink = ink_at_origin(texture, size);
    // A texture without ink would match any empty part of the frame, so the check would prove
    // nothing.
    ASSERT_GT(ink.w, 0) << what;
    const int w = size ? size->w : texture.width;
    const int h = size ? size->h : texture.height;
    SDL_Rect found = fixture_drawn_in(frame, SDL_Rect{x, y, w, h});
    SDL_Rect expected{x + ink.x, y + ink.y, ink.w, ink.h};
    EXPECT_EQ(box_text(found), box_text(expected)) << what << " at " << x << "," << y;
}

// A text as the lobby makes it, for finding where a changing text was drawn.
struct Text {
    // Made with the lobby's font and dark text colour, so the result can be compared pixel by
    // pixel with a frame. The object owns the texture, hence the deleted copies: two owners would
    // destroy it twice.
    Texture texture{};
    explicit Text(const char *text) { texture_load_from_rendered_text(text, &texture, gFont, text_color_dark); }
    ~Text() { texture_destroy(&texture); }
    Text(const Text &) = delete;
    Text &operator=(const Text &) = delete;
};

class LanLobby : public ScreenTest {
  protected:
    // The mode is set before the change of state so that the lobby is entered as it is from the
    // menu. Every test then starts on the first screen, in no room.
    void SetUp() override {
        ScreenTest::SetUp();
        context_get()->gameMode = MODE_LAN;
        context_state_machine()->nextState = STATE_LAN_MENU;
        state_change(context_state_machine());
    }

    // The modifier state and the room list are shared by the whole process. Left alone, a held
    // Ctrl or a listed room would reach the next test.
    void TearDown() override {
        SDL_SetModState(KMOD_NONE);
        delete_list(&creatorList);
        ScreenTest::TearDown();
    }

    // The cast is unchecked and right only while the lobby is the current state. Tests that leave
    // it ask the state machine for its current state instead.
    LanMenuState *menu() { return static_cast<LanMenuState *>(context_state_machine()->stateObject); }

    void press(SDL_Keycode key, int frames = 1) {
        fixture_push_key(key);
        fixture_run_frames(frames);
    }

    void type(const char *text) {
        fixture_push_text(text);
        fixture_run_frames(1);
    }

    // Writes the name without going through the lobby, so the texture of the name field is not
    // made anew. A test that needs the field to agree calls lan_load_username_texture afterwards.
    void name(const char *text) { std::snprintf(netInfo.username, sizeof netInfo.username, "%s", text); }

    // Rooms heard just now, listed first to last as rooms[0], rooms[1], ...
    void hear_rooms(int count) {
        // insert() puts a room at the head, so counting down leaves room 0 first: with two rooms
        // host1 goes in, then host0 before it. The peers belong to the list from then on, and
        // TearDown deletes it.
        for (int i = count - 1; i >= 0; --i) {
            Peer *peer = static_cast<Peer *>(std::calloc(1, sizeof(Peer)));
            ASSERT_NE(peer, nullptr);
            // Keeps every number to one digit. More than ten rooms would therefore repeat ids, and
            // no test asks for that many.
            const unsigned n = static_cast<unsigned>(i) % 10u;
            std::snprintf(peer->ip, sizeof peer->ip, "10.231.0.%u", 10u + n);
            std::snprintf(peer->name, sizeof peer->name, "host%u", n);
            std::snprintf(peer->roomId, sizeof peer->roomId, "ROOM%04u", n);
            peer->heartbeat = SDL_GetTicks();
            ASSERT_EQ(insert(&creatorList, peer), 1);
        }
    }

    // From the first screen with the name field selected: "Create".
    void host_room(bool withGuest) {
        // Creating a room needs a name, so it comes first. The two Downs go from the name field
        // over "Join" to "Create", and would end elsewhere if the selection had been moved before.
        name("champ");
        press(SDLK_DOWN);
        press(SDLK_DOWN);
        press(SDLK_RETURN);
        ASSERT_EQ(menu()->screen, LAN_SCREEN_HOST);
        if (withGuest) guest_joins();
    }

    // Writes down what the lobby would have kept after a guest's join, without any traffic. The
    // heartbeat must be the present time, or the guest would count as silent and be dropped in the
    // next frame.
    void guest_joins() {
        netInfo.guestJoined = 1;
        std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", SILENT_PEER);
        std::snprintf(netInfo.peerUsername, sizeof netInfo.peerUsername, "%s", "rival");
        netInfo.heartbeat = SDL_GetTicks();
    }

    // The key-down events waiting in the queue, in order.
    std::vector<SDL_Keycode> queued_keys() {
        // Peeks without removing, so the keys are still there for the lobby to read in a later
        // frame.
        SDL_Event events[64];
        int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
        std::vector<SDL_Keycode> keys;
        for (int i = 0; i < n; ++i) keys.push_back(events[i].key.keysym.sym);
        return keys;
    }
};

// ---------------------------------------------------------------- entering

TEST_F(LanLobby, ArrivesInNoRoomWithTheNameKeptAndThePreviewsPlaced) {
    const Context *ctx = context_get();
    EXPECT_EQ(menu()->screen, LAN_SCREEN_MENU);
    EXPECT_EQ(netInfo.isHost, 0);
    EXPECT_STREQ(netInfo.roomId, "");
    EXPECT_EQ(ctx->unitWidth, 2);
    EXPECT_EQ(ctx->unitHeight, 2);
    EXPECT_EQ(box_text(ctx->ring), box_text(SDL_Rect{266, 320, 268, 64}));
    ASSERT_NE(fighter1, nullptr);
    ASSERT_NE(fighter2, nullptr);
    // The previews stand at columns 19 and 77 of a grid whose columns are 2 pixels wide here: 266
    // + 38 = 304 and 266 + 154 = 420, both inside the ring.
    EXPECT_EQ(fighter1->x, 266 + 19 * 2);
    EXPECT_EQ(fighter2->x, 266 + 77 * 2);
    EXPECT_EQ(fighter1->side, 0);
    EXPECT_EQ(fighter2->side, 1);

    // Back from a network fight: the name stays, the room does not.
    name("champ");
    // Leaves the state as a hosted fight would and enters the lobby a second time. The room id and
    // the host's role must be cleared while the name stays, with five full stops for its five free
    // bytes.
    netInfo.isHost = 1;
    std::snprintf(netInfo.roomId, sizeof netInfo.roomId, "%s", "AB12cdEF");
    context_state_machine()->nextState = STATE_LAN_MENU;
    state_change(context_state_machine());
    EXPECT_STREQ(netInfo.username, "champ");
    EXPECT_STREQ(netInfo.roomId, "");
    EXPECT_EQ(netInfo.isHost, 0);
    EXPECT_STREQ(lan_username_text(menu()), ".....champ");

    context_state_machine()->nextState = STATE_MAIN_MENU;
    state_change(context_state_machine());
    EXPECT_EQ(fighter1, nullptr);
    EXPECT_EQ(ctx->unitWidth, 4);  // the fight's grid is back
}

// ---------------------------------------------------------------- the name

TEST_F(LanLobby, TypingKeepsTenBytesAndOnlyWholeCharacters) {
    type("abc");
    EXPECT_STREQ(lan_username_text(menu()), ".......abc");
    const char *letters[] = {"d", "e", "f", "g", "h", "i", "j", "k"};
    // Seven of these letters fill the name to ten bytes, up to "j". The "k" finds no room and is
    // dropped, leaving the name as it was.
    for (const char *letter : letters) type(letter);
    EXPECT_STREQ(netInfo.username, "abcdefghij");
    EXPECT_STREQ(lan_username_text(menu()), "abcdefghij");

    struct Case {
        const char *before, *typed, *after;
    };
    const Case cases[] = {
        {"abcdefgh", "\xc3\xa9\xe2\x82\xac", "abcdefgh\xc3\xa9"},  // é fits, the euro sign would not
        {"abcdefghi", "\xc3\xa9", "abcdefghi"},                    // no half character
        {"", "big joe", "big joe"},                                // spaces are taken
        {"abcdefg", "\xf0\x9f\xa5\x8a", "abcdefg"},                // a 4-byte glove in 3 free bytes
        {"abcdef", "\xf0\x9f\xa5\x8a", "abcdef\xf0\x9f\xa5\x8a"},
    };
    for (const Case &c : cases) {
        // Each case starts from a name written directly, so that only the typing under test
        // decides what is added to it.
        name(c.before);
        type(c.typed);
        EXPECT_STREQ(netInfo.username, c.after) << c.before << " + " << c.typed;
    }
}

TEST_F(LanLobby, BackspaceAndTypingActOnlyOnTheNameField) {
    // An empty name must survive a Backspace. The rest of the test moves the selection on and
    // shows that neither a letter nor a Backspace changes the name from "Join", nor a letter from
    // "Create".
    press(SDLK_BACKSPACE);
    EXPECT_STREQ(netInfo.username, "");
    type("abc");
    press(SDLK_BACKSPACE);
    EXPECT_STREQ(netInfo.username, "ab");
    EXPECT_STREQ(lan_username_text(menu()), "........ab");
    press(SDLK_DOWN);  // "Join"
    type("x");
    press(SDLK_BACKSPACE);
    EXPECT_STREQ(netInfo.username, "ab");
    press(SDLK_DOWN);  // "Create"
    type("y");
    EXPECT_STREQ(netInfo.username, "ab");
}

TEST_F(LanLobby, ClipboardKeysCopyAndPasteWithoutTypingTheLetter) {
    // Not every video driver offers a clipboard. Where it is missing, the same text is handed to
    // lan_paste_username, so the cut to ten bytes is still tested.
    const bool clipboard = SDL_SetClipboardText("abcdefghijklmno") == 0;
    type("xyz");
    if (clipboard) {
        // A real keyboard may send the letter as text along with the key, so both events are
        // pushed. Ctrl is set in SDL's own state as well as in the key event, because a text event
        // carries no modifiers.
        SDL_SetModState(KMOD_LCTRL);
        fixture_push_key_event(SDL_KEYDOWN, SDLK_v, 0, KMOD_LCTRL);
        fixture_push_text("v");
        fixture_run_frames(1);
    } else {
        lan_paste_username(menu(), "abcdefghijklmno");
    }
    EXPECT_STREQ(netInfo.username, "abcdefghij");  // replaced, not appended, and cut to 10
    if (clipboard) {
        SDL_SetClipboardText("abc");
        fixture_push_key_event(SDL_KEYDOWN, SDLK_v, 0, KMOD_LCTRL);
        fixture_push_text("v");
        fixture_run_frames(1);
        EXPECT_STREQ(netInfo.username, "abc");
    }

    name("champ");
    // The name was written directly, so the field is remade here before the copy is tried. The "c"
    // that follows as text must not be added.
    lan_load_username_texture(menu());
    SDL_SetModState(KMOD_LCTRL);
    fixture_push_key_event(SDL_KEYDOWN, SDLK_c, 0, KMOD_LCTRL);
    fixture_push_text("c");
    fixture_run_frames(1);
    EXPECT_STREQ(netInfo.username, "champ");
    if (clipboard) {
        // SDL returns a copy that the caller owns, hence the SDL_free.
        char *copied = SDL_GetClipboardText();
        EXPECT_STREQ(copied, "champ");
        SDL_free(copied);
    }
    SDL_SetModState(KMOD_NONE);
    type("v");
    EXPECT_STREQ(netInfo.username, "champv");  // without Ctrl a v is a letter
}

TEST_F(LanLobby, BackspaceRemovesOneWholeCharacter) {
    struct Case {
        const char *before, *after;
    };
    // A character goes as a whole only when its bytes form one. In the row with the stray byte,
    // \x80 follows an é that is already complete, so it belongs to nothing and is removed by
    // itself.
    const Case cases[] = {
        {"Jos\xc3\xa9", "Jos"},                // é is two bytes
        {"ab\xe2\x82\xac", "ab"},              // € is three
        {"abcdef\xf0\x9f\xa5\x8a", "abcdef"},  // a glove is four
        {"\xc5\x81", ""},
        {"ab\xc3\xa9\x80", "ab\xc3\xa9"},  // a stray byte goes alone, the é stays whole
        {"abc", "ab"},
    };
    for (const Case &c : cases) {
        name(c.before);
        lan_load_username_texture(menu());
        press(SDLK_BACKSPACE);
        EXPECT_STREQ(netInfo.username, c.after) << c.before;
    }
    name("Jos\xc3\xa9");
    press(SDLK_BACKSPACE);
    EXPECT_STREQ(lan_username_text(menu()), ".......Jos");
    type("\xc3\xa9");
    EXPECT_STREQ(netInfo.username, "Jos\xc3\xa9");
    EXPECT_STREQ(lan_username_text(menu()), ".....Jos\xc3\xa9");  // one full stop per free byte
}

TEST_F(LanLobby, PastingTakesWholeCharactersOfOneLine) {
    struct Case {
        const char *pasted, *name;
    };
    // In the first row the accented capital takes two bytes, "and" three, the next accented letter
    // two, the space and "P" one each: nine in all. One byte is free, too few for the two-byte é.
    const Case cases[] = {
        {"\xc3\x91"
         "and\xc3\xba P\xc3\xa9rez",
         "\xc3\x91"
         "and\xc3\xba P"},                     // é would need bytes 10 and 11
        {"\xc5\x81ukasz\n", "\xc5\x81ukasz"},  // a copied line ends in a line break
        {"M\xc3\xbcller", "M\xc3\xbcller"},
        {"ab\xff"
         "cd",
         "abcd"},  // bytes that are no text are left out
        {"", ""},
    };
    const bool clipboard = SDL_SetClipboardText("x") == 0;
    for (const Case &c : cases) {
        // An old name stands in the field each time, so a paste that did nothing, or that
        // appended, cannot pass for one that replaced it.
        name("old");
        if (clipboard && c.pasted[0] != '\0') {
            ASSERT_EQ(SDL_SetClipboardText(c.pasted), 0);
            SDL_SetModState(KMOD_LCTRL);
            fixture_push_key_event(SDL_KEYDOWN, SDLK_v, 0, KMOD_LCTRL);
            fixture_run_frames(1);
            SDL_SetModState(KMOD_NONE);
        } else {
            lan_paste_username(menu(), c.pasted);
        }
        EXPECT_STREQ(netInfo.username, c.name) << c.pasted;
    }
}

TEST_F(LanLobby, AnAccentedNameIsDrawnWithItsOwnGlyphs) {
    type("Jos\xc3\xa9");
    fixture_run_frames(1);
    std::vector<uint32_t> frame = fixture_read_frame();
    // The name takes five of the ten bytes, the é counting as two, so five full stops go before it
    // although only four characters are seen.
    Text field(".....Jos\xc3\xa9");
    const int x = (800 - field.texture.width) / 2;
    expect_drawn_at(frame, field.texture, x, 256, "name field");
    // The box check finds only where the ink lies; this one compares the pixels and so tells one
    // glyph from another. The text without the accent must then fail the same comparison, which
    // shows that it can.
    EXPECT_EQ(fixture_texture_mismatches(frame, &field.texture, x, 256), 0);
    Text bare(".....Jose");
    EXPECT_GT(fixture_texture_mismatches(frame, &bare.texture, x, 256), 0) << "the accent is drawn";
    EXPECT_EQ(field.texture.height, bare.texture.height) << "the accent stays inside the line";
}

TEST_F(LanLobby, AnotherMachinesNameThatIsNotUtf8ShowsOneReplacementPerBadByte) {
    host_room(true);
    struct Case {
        const char *received, *shown;
    };
    // The rule is one replacement for each byte that belongs to no valid character. The overlong
    // form and the surrogate in the fourth row are such bytes too, even though their bit patterns
    // look well formed. The null stands for the text of ten replacements built below.
    const Case cases[] = {
        {"Jos\xc3", "Jos\xef\xbf\xbd"},  // cut inside the é by the sender
        {"\xff\xfe"
         "ab",
         "\xef\xbf\xbd\xef\xbf\xbd"
         "ab"},
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},  // an overlong '/'
        {"\xed\xa0\x80x", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdx"},
        {"\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", nullptr},  // ten bad bytes: ten replacements
        {"\xc3\xb8ystein", "\xc3\xb8ystein"},
    };
    std::string ten;
    for (int i = 0; i < 10; ++i) ten += "\xef\xbf\xbd";
    for (const Case &c : cases) {
        std::snprintf(netInfo.peerUsername, sizeof netInfo.peerUsername, "%s", c.received);
        fixture_run_frames(1);
        std::vector<uint32_t> frame = fixture_read_frame();
        Text shown(c.shown ? c.shown : ten.c_str());
        ASSERT_NE(shown.texture.texture, nullptr);
        // The guest's name is centred on three quarters of the window's width, and the cast cuts
        // off the half pixel as the lobby does: a width of 85 gives 557.5 and is drawn at 557.
        const int x = static_cast<int>(600 - shown.texture.width * 0.5);
        expect_drawn_at(frame, shown.texture, x, 256, c.received);
        EXPECT_EQ(fixture_texture_mismatches(frame, &shown.texture, x, 256), 0) << c.received;
    }

    // The same for a room heard with such a name.
    netInfo.guestJoined = 0;
    // The guest is taken away and the screen set directly, which leaves the room without the
    // messages that closing it would send.
    menu()->screen = LAN_SCREEN_ROOMS;
    Peer *peer = static_cast<Peer *>(std::calloc(1, sizeof(Peer)));
    ASSERT_NE(peer, nullptr);
    std::snprintf(peer->ip, sizeof peer->ip, "%s", SILENT_PEER);
    // The name ends in the first two bytes of a three-byte character, so the row shows two
    // replacements after the three letters that are whole.
    std::snprintf(peer->name, sizeof peer->name, "%s", "\xc5\x81uk\xe2\x82");
    std::snprintf(peer->roomId, sizeof peer->roomId, "%s", "ROOM0001");
    peer->heartbeat = SDL_GetTicks();
    ASSERT_EQ(insert(&creatorList, peer), 1);
    fixture_run_frames(1);
    std::vector<uint32_t> frame = fixture_read_frame();
    Text row("\xc5\x81uk\xef\xbf\xbd\xef\xbf\xbd (ROOM0001)");
    const int x = (800 - row.texture.width) / 2;
    expect_drawn_at(frame, row.texture, x, 256, "room row");
    EXPECT_EQ(fixture_texture_mismatches(frame, &row.texture, x, 256), 0);
}

TEST_F(LanLobby, JoinAndCreateNeedAName) {
    // Return on "Create" without a name must leave no trace: no room id and no host's role. The
    // selection stays there, so after the name is set the same key opens the room.
    press(SDLK_DOWN);
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    EXPECT_EQ(menu()->screen, LAN_SCREEN_MENU);
    EXPECT_STREQ(netInfo.roomId, "");
    EXPECT_EQ(netInfo.isHost, 0);

    name("champ");
    press(SDLK_RETURN);
    EXPECT_EQ(menu()->screen, LAN_SCREEN_HOST);
    EXPECT_EQ(netInfo.isHost, 1);
    EXPECT_EQ(std::strlen(netInfo.roomId), 8u);

    // The first screen comes back with "Create" still selected, which is why one Up is enough to
    // reach "Join".
    press(SDLK_ESCAPE);
    press(SDLK_UP);  // "Join"
    press(SDLK_RETURN);
    EXPECT_EQ(menu()->screen, LAN_SCREEN_ROOMS);
    EXPECT_EQ(netInfo.isHost, 0);
    press(SDLK_ESCAPE);
    EXPECT_EQ(menu()->screen, LAN_SCREEN_MENU);
    press(SDLK_ESCAPE);
    EXPECT_EQ(context_state_machine()->currentState, STATE_MAIN_MENU);
}

// ---------------------------------------------------------------- the room list

TEST_F(LanLobby, TheRoomListScrollsByOneRoomAtItsEdges) {
    hear_rooms(6);
    menu()->screen = LAN_SCREEN_ROOMS;
    struct Step {
        SDL_Keycode key;
        int32_t row, offset;
    };
    // Four rooms are shown at a time, and row counts from 1 among those four. The room chosen is
    // offset + row, so row 4 with offset 2 is the last of six. The offset moves only when the row
    // is already at its edge.
    const Step steps[] = {
        {SDLK_DOWN, 1, 0},
        {SDLK_DOWN, 2, 0},
        {SDLK_DOWN, 3, 0},
        {SDLK_DOWN, 4, 0},
        {SDLK_DOWN, 4, 1},
        {SDLK_DOWN, 4, 2},
        {SDLK_DOWN, 4, 2},
        {SDLK_UP, 3, 2},
        {SDLK_UP, 2, 2},
        {SDLK_UP, 1, 2},
        {SDLK_UP, 1, 1},
        {SDLK_UP, 1, 0},
        {SDLK_UP, 1, 0},
    };
    int i = 0;
    for (const Step &s : steps) {
        press(s.key);
        EXPECT_EQ(menu()->roomRow, s.row) << "step " << i;
        EXPECT_EQ(menu()->roomOffset, s.offset) << "step " << i;
        ++i;
    }
}

TEST_F(LanLobby, AShortListStopsAtItsLastRoomAndReturnJoinsTheHighlightedOne) {
    menu()->screen = LAN_SCREEN_ROOMS;
    press(SDLK_RETURN);  // nothing to join
    EXPECT_EQ(menu()->screen, LAN_SCREEN_ROOMS);

    hear_rooms(2);
    // One Down more than there are rooms: the row must stop at 2, the last room, and not run on to
    // an empty row.
    press(SDLK_DOWN);
    press(SDLK_DOWN);
    press(SDLK_DOWN);
    EXPECT_EQ(menu()->roomRow, 2);
    EXPECT_STREQ(menu()->selectedRoomId, "ROOM0001");  // written by the drawing
    // Taken before joining, to show that the guest starts with the time the room was last heard
    // and not with the time of joining. A room that had just fallen silent is then given up no
    // later than from the list.
    const uint32_t heard = get_peer_from_list(creatorList->next)->heartbeat;
    press(SDLK_RETURN);
    EXPECT_EQ(menu()->screen, LAN_SCREEN_GUEST);
    EXPECT_STREQ(netInfo.roomId, "ROOM0001");
    EXPECT_STREQ(netInfo.peerIp, "10.231.0.11");
    EXPECT_EQ(netInfo.heartbeat, heard);

    press(SDLK_ESCAPE);  // leave the room again
    EXPECT_EQ(menu()->screen, LAN_SCREEN_ROOMS);
    EXPECT_STREQ(netInfo.roomId, "");
    EXPECT_STREQ(netInfo.peerIp, "");
}

TEST_F(LanLobby, AnEnteredRoomThatWentAwayCannotBeJoined) {
    hear_rooms(1);
    menu()->screen = LAN_SCREEN_ROOMS;
    press(SDLK_DOWN);
    ASSERT_STREQ(menu()->selectedRoomId, "ROOM0000");
    // The drawing has already written down the highlighted id. Removing the room leaves that id
    // naming nothing, as when a room expires between a frame and the key press.
    delete_peer_from_list(&creatorList, "ROOM0000");
    fixture_push_key(SDLK_RETURN);
    fixture_push_key(SDLK_ESCAPE);
    fixture_run_frames(1);
    EXPECT_EQ(menu()->screen, LAN_SCREEN_ROOMS);
    EXPECT_STREQ(netInfo.roomId, "");
    EXPECT_EQ(queued_keys(), std::vector<SDL_Keycode>{SDLK_ESCAPE});  // the rest of the frame waits
}

// ---------------------------------------------------------------- the host's room

TEST_F(LanLobby, TheHostCyclesTheTimeAndSwapsTheColours) {
    host_room(false);
    press(SDLK_DOWN);  // the time
    // The time grows by 15 seconds with each Return, and after 120 starts again at 60, which is
    // how the last entry is reached.
    const int32_t cycle[] = {60, 75, 90, 105, 120, 60};
    for (int32_t seconds : cycle) {
        press(SDLK_RETURN);
        EXPECT_EQ(context_get()->fightTime, seconds);
    }
    EXPECT_STREQ(lan_time_text(menu()), "Time: 01:00");

    press(SDLK_UP);  // the previews
    // Return exchanges the two colours, so the numbers go to 2 and 1, and a second press puts them
    // back to 1 and 2. The previews must follow each time.
    press(SDLK_RETURN);
    EXPECT_EQ(netInfo.fighter1Color, 2);
    EXPECT_EQ(netInfo.fighter2Color, 1);
    EXPECT_EQ(fighter1->color, graphics_get_color(2));
    EXPECT_EQ(fighter2->color, graphics_get_color(1));
    press(SDLK_RETURN);
    EXPECT_EQ(fighter1->color, graphics_get_color(1));
    EXPECT_EQ(fighter2->color, graphics_get_color(2));
}

TEST_F(LanLobby, StartAndKickNeedAGuest) {
    host_room(false);
    press(SDLK_DOWN);
    press(SDLK_DOWN);  // "Start Game"
    // With no guest seated the start must not begin. The guest joins only after this check, so the
    // kick below has someone to remove; the host keeps its room and role.
    press(SDLK_RETURN);
    EXPECT_EQ(menu()->starting, 0);
    guest_joins();
    press(SDLK_DOWN);  // "Kick"
    press(SDLK_RETURN);
    EXPECT_EQ(netInfo.guestJoined, 0);
    EXPECT_STREQ(netInfo.peerIp, "");
    EXPECT_EQ(menu()->screen, LAN_SCREEN_HOST);
    EXPECT_EQ(netInfo.isHost, 1);
}

TEST_F(LanLobby, ClosingTheRoomSendsThreeCancelsToTheGroup) {
    // Opened before the room is, since a packet socket sees only what passes after it was set up.
    GroupCapture capture;
    ASSERT_GE(capture.fd, 0);
    host_room(true);
    fixture_run_frames(2);
    // Reads off everything sent up to here, so the count after closing holds only what the closing
    // sent. It also shows that no cancel goes out while the room stands.
    const std::string before = capture.letters();
    EXPECT_EQ(count_of(before, MSG_CANCEL_GAME), 0u);
    EXPECT_EQ(count_of(before, '?'), 0u);
    // Three frames run after the key, so that a cancel sent again in each frame would be counted
    // as more than three.
    press(SDLK_ESCAPE, 3);
    const std::string after = capture.letters();
    EXPECT_EQ(count_of(after, MSG_CANCEL_GAME), 3u) << after;
    EXPECT_EQ(count_of(after, '?'), 0u);
    EXPECT_EQ(menu()->screen, LAN_SCREEN_MENU);
    EXPECT_EQ(netInfo.isHost, 0);
    EXPECT_STREQ(netInfo.roomId, "");
    EXPECT_EQ(netInfo.guestJoined, 0);
}

TEST_F(LanLobby, TheHostAnnouncesItsRoomOnceASecond) {
    GroupCapture capture;
    ASSERT_GE(capture.fd, 0);
    host_room(false);
    // Moves the last sending one period back, so an announcement is due at once. The frames that
    // follow take far less than a second, so a second "a" would mean that the period is ignored.
    menu()->lastSendTicks = SDL_GetTicks() - LAN_SEND_PERIOD;
    fixture_run_frames(3);
    EXPECT_EQ(capture.letters(), "a");
}

// ---------------------------------------------------------------- the start handshake

TEST_F(LanLobby, StartingSendsThreeStartsPerFrameAndKeepsTheQueue) {
    host_room(true);
    press(SDLK_DOWN);
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    ASSERT_EQ(menu()->starting, 1);
    menu()->lastSendTicks = SDL_GetTicks();  // no announcement due in the next frame
    const uint32_t sent = netInfo.sentMsgNumber;
    // These events arrive while the start is waiting for its answer. They must neither move the
    // selection nor be thrown away, because the screen that comes next still has to read them in
    // order.
    fixture_push_key(SDLK_DOWN);
    fixture_push_text("q");
    fixture_push_key(SDLK_UP, false);
    fixture_run_frames(1);
    EXPECT_EQ(netInfo.sentMsgNumber - sent, 3u);
    EXPECT_EQ(menu()->hostSelected, 2);
    EXPECT_EQ(queued_keys(), (std::vector<SDL_Keycode>{SDLK_DOWN, SDLK_UP}));
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT), 1);
    EXPECT_EQ(context_state_machine()->currentState, STATE_LAN_MENU);
}

TEST_F(LanLobby, EscapeGivesUpTheStartAndLeavesTheOtherEventsInOrder) {
    host_room(true);
    press(SDLK_DOWN);
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    ASSERT_EQ(menu()->starting, 1);
    // Escape stands between two other keys, so the lobby has to pick it out from the middle of the
    // queue and leave both neighbours where they are.
    fixture_push_key(SDLK_DOWN, false);
    fixture_push_key(SDLK_ESCAPE, false);
    fixture_push_key(SDLK_UP, false);
    fixture_run_frames(1);
    EXPECT_EQ(menu()->starting, 0);
    EXPECT_EQ(menu()->screen, LAN_SCREEN_HOST);
    EXPECT_EQ(menu()->hostSelected, 2);
    EXPECT_EQ(queued_keys(), (std::vector<SDL_Keycode>{SDLK_DOWN, SDLK_UP}));
    // The next frame reads the two keys left over: Down moves the selection from 2 to 3 and Up
    // back to 2. The empty queue is what shows that they were read at all.
    fixture_run_frames(1);  // read as usual again
    EXPECT_EQ(menu()->hostSelected, 2);
    EXPECT_TRUE(queued_keys().empty());
    EXPECT_EQ(netInfo.isHost, 1);
}

TEST_F(LanLobby, ClosingTheWindowWhileStartingQuits) {
    GroupCapture toGuest(SILENT_PEER);
    ASSERT_GE(toGuest.fd, 0);
    host_room(true);
    // Enters the waiting state without the keys. startingSince has to be set with it, since the
    // time limit is measured from there.
    menu()->starting = 1;
    menu()->startingSince = SDL_GetTicks();
    menu()->lastSendTicks = SDL_GetTicks();
    fixture_run_frames(1);
    // Clears the start messages of the first frame, so the count at the end holds only what
    // follows the closing.
    toGuest.letters();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // A key is put ahead of the quit event, which must be found although the keys before it are
    // left unread.
    fixture_push_key(SDLK_DOWN);
    SDL_PushEvent(&quit);
    fixture_run_frames(1);
    EXPECT_EQ(context_state_machine()->currentState, STATE_QUIT);
    // The guest, perhaps already in its fight, is told the start is over.
    EXPECT_EQ(count_of(toGuest.letters(), MSG_LEAVE_GAME), 3u);
}

TEST_F(LanLobby, AStartWithoutAnswerIsGivenUpAfterFiveSeconds) {
    GroupCapture toGuest(SILENT_PEER);
    ASSERT_GE(toGuest.fd, 0);
    host_room(true);
    menu()->starting = 1;
    // 4700 ms of waiting are still within the limit, while the 5000 set below have reached it. The
    // 300 ms between leave time for the frame to run.
    menu()->startingSince = SDL_GetTicks() - (5000 - 300);
    fixture_run_frames(1);
    EXPECT_EQ(menu()->starting, 1);
    menu()->startingSince = SDL_GetTicks() - 5000;
    menu()->lastSendTicks = SDL_GetTicks();  // no announcement due in the next frame
    // Keeps the guest from counting as silent, so that only the start's own time limit can end the
    // wait here.
    netInfo.heartbeat = SDL_GetTicks();
    toGuest.letters();
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    fixture_run_frames(1);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(menu()->starting, 0);
    EXPECT_EQ(printed, "Start cancelled: no answer from the guest\n");
    EXPECT_EQ(menu()->screen, LAN_SCREEN_HOST);
    // The guest may be in the fight already, or still in the room: told it is
    // over, it leaves either; the seat is free again.
    EXPECT_EQ(toGuest.letters(), "iii");
    EXPECT_EQ(netInfo.guestJoined, 0);
    EXPECT_STREQ(netInfo.peerIp, "");
}

TEST_F(LanLobby, GivingUpTheStartTellsTheGuestAndFreesTheKeys) {
    GroupCapture toGuest(SILENT_PEER);
    ASSERT_GE(toGuest.fd, 0);
    host_room(true);
    press(SDLK_DOWN);
    press(SDLK_DOWN);
    menu()->lastSendTicks = SDL_GetTicks();
    press(SDLK_RETURN);
    ASSERT_EQ(menu()->starting, 1);
    // Clears away the start messages sent while Return was handled, before Escape is pressed.
    toGuest.letters();
    press(SDLK_ESCAPE);
    EXPECT_EQ(menu()->starting, 0);
    EXPECT_EQ(count_of(toGuest.letters(), MSG_LEAVE_GAME), 3u);
    // The seat is emptied along with the start. The Up after it is read as usual, taking the
    // selection from 2 to 1.
    EXPECT_EQ(netInfo.guestJoined, 0);
    press(SDLK_UP);
    EXPECT_EQ(menu()->hostSelected, 1) << "the host's keys work again";
}

TEST_F(LanLobby, AGuestGoneDuringTheStartEndsIt) {
    host_room(true);
    menu()->starting = 1;
    menu()->startingSince = SDL_GetTicks();
    // No announcement falls due in the next frames. The counter compared below would otherwise
    // rise without any start message having been sent.
    menu()->lastSendTicks = SDL_GetTicks();
    // The guest fell silent: the lobby forgets it, and with it the start.
    netInfo.heartbeat = SDL_GetTicks() - 5001;
    fixture_run_frames(2);
    EXPECT_EQ(netInfo.guestJoined, 0);
    EXPECT_EQ(menu()->starting, 0);
    // Read only after the start has ended; two more frames must leave it unchanged, since each
    // frame of a running start adds to it.
    const uint32_t sent = netInfo.sentMsgNumber;
    fixture_run_frames(2);
    EXPECT_EQ(netInfo.sentMsgNumber, sent) << "no more start messages";
    press(SDLK_DOWN);
    EXPECT_EQ(menu()->hostSelected, 1) << "the host's keys work again";
}

// ---------------------------------------------------------------- the lobby's clocks

TEST_F(LanLobby, AListedRoomLeavesFiveSecondsAfterItWasLastHeard) {
    hear_rooms(2);
    menu()->screen = LAN_SCREEN_ROOMS;
    const uint32_t now = SDL_GetTicks();
    // The first room is half a second short of the limit and the second just past it, so one frame
    // must remove exactly one of them. The three frames that follow take much less than the time
    // left to the first.
    get_peer_from_list(creatorList)->heartbeat = now - 4500;
    get_peer_from_list(creatorList->next)->heartbeat = now - 5001;
    fixture_run_frames(1);
    ASSERT_EQ(count_list(creatorList), 1);
    EXPECT_STREQ(get_peer_from_list(creatorList)->roomId, "ROOM0000");
    fixture_run_frames(3);
    EXPECT_EQ(count_list(creatorList), 1) << "not before its five seconds";
    get_peer_from_list(creatorList)->heartbeat = SDL_GetTicks() - 5001;
    fixture_run_frames(1);
    EXPECT_EQ(count_list(creatorList), 0);
}

// Runs lobby frames at about the main loop's pace for `ms` milliseconds.
void run_for(uint32_t ms) {
    // The time is taken as a difference of unsigned tick counts, which stays right even when the
    // counter wraps. The delay only keeps the loop from spinning; a slow frame makes fewer rounds,
    // not a longer run.
    const uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < ms) {
        fixture_run_frames(1);
        SDL_Delay(20);
    }
}

TEST_F(LanLobby, AnnouncementsAndJoinsGoOnceASecond) {
    GroupCapture group;
    ASSERT_GE(group.fd, 0);
    host_room(false);
    // The first sending is due at once and the second after 1000 ms. The run ends at 1500, half a
    // second before a third, so small delays do not change the count.
    menu()->lastSendTicks = SDL_GetTicks() - LAN_SEND_PERIOD;
    // Sends at the start and one second later; a shorter period would send more.
    run_for(1500);
    EXPECT_EQ(group.letters(), "aa");

    press(SDLK_ESCAPE);
    // Clears the cancels that closing the room has just sent to the group.
    group.letters();
    hear_rooms(1);
    // A time a minute ahead keeps the room in the list however long the test waits. Its address is
    // then changed to the one that toHost listens for.
    get_peer_from_list(creatorList)->heartbeat = SDL_GetTicks() + 60000;
    std::snprintf(get_peer_from_list(creatorList)->ip, IP_TEXT_SIZE, "%s", SILENT_PEER);
    GroupCapture toHost(SILENT_PEER);
    ASSERT_GE(toHost.fd, 0);
    press(SDLK_UP);  // from "Create" to "Join"
    press(SDLK_RETURN);
    ASSERT_EQ(menu()->screen, LAN_SCREEN_ROOMS);
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    ASSERT_EQ(menu()->screen, LAN_SCREEN_GUEST);
    netInfo.heartbeat = SDL_GetTicks() + 60000;  // the silent host is not given up meanwhile
    toHost.letters();                            // a join may have gone out on joining
    menu()->lastSendTicks = SDL_GetTicks() - LAN_SEND_PERIOD;
    run_for(1500);
    EXPECT_EQ(toHost.letters(), "bb");
}

// ---------------------------------------------------------------- drawing

TEST_F(LanLobby, TheFirstScreenIsLaidOutOnTheWindowsFractions) {
    fixture_run_frames(1);
    std::vector<uint32_t> frame = fixture_read_frame();
    const LanTexts &texts = menu()->texts;
    const int nameX = (800 - texts.name.width) / 2;
    // The arrows are drawn 40 wide and as high as the line they point at, not at the size of their
    // own texture, so the ink is measured at this size too.
    const SDL_Rect arrow{0, 0, 40, texts.name.height};
    expect_drawn_at(frame, texts.title, (800 - texts.title.width) / 2, 32, "title");
    expect_drawn_at(frame, texts.name, nameX, 256, "name field");
    expect_drawn_at(frame, texts.join, (800 - texts.join.width) / 2, 320, "Join");
    expect_drawn_at(frame, texts.create, (800 - texts.create.width) / 2, 384, "Create");
    // The right-pointing arrow starts 60 before the text: its own 40 and a gap of 20. The other
    // one starts 20 after the text ends, so both stand equally far from it.
    expect_drawn_at(frame, to_right_menu_arrow, nameX - 60, 256, "right arrow", &arrow);
    expect_drawn_at(frame, to_left_menu_arrow, nameX + texts.name.width + 20, 256, "left arrow", &arrow);
    // Without a name "Join" and "Create" are dimmed, so their text colour is nowhere.
    const SDL_Rect join{(800 - texts.join.width) / 2, 320, texts.join.width, texts.join.height};
    const SDL_Rect create{(800 - texts.create.width) / 2, 384, texts.create.width, texts.create.height};
    // Dimming blends the text with the background, so no pixel keeps the exact dark colour. The
    // same search in the same places must find it once a name has been typed.
    EXPECT_EQ(fixture_find_color(frame, text_color_dark, join).w, 0);
    EXPECT_EQ(fixture_find_color(frame, text_color_dark, create).w, 0);

    type("a");
    press(SDLK_DOWN);
    frame = fixture_read_frame();
    const int typedX = (800 - texts.name.width) / 2;  // the field was remade
    EXPECT_GT(fixture_find_color(frame, text_color_dark, join).w, 0);
    EXPECT_GT(fixture_find_color(frame, text_color_dark, create).w, 0);
    const SDL_Rect typedArrow{0, 0, 40, texts.name.height};
    expect_drawn_at(frame, to_right_menu_arrow, typedX - 60, 320, "right arrow on Join", &typedArrow);
}

TEST_F(LanLobby, TheRoomListShowsFourRowsAndItsScrollArrows) {
    // One room more than the four rows can show, so there is something below to scroll to and
    // nothing above.
    hear_rooms(5);
    menu()->screen = LAN_SCREEN_ROOMS;
    fixture_run_frames(1);
    std::vector<uint32_t> frame = fixture_read_frame();
    const LanTexts &texts = menu()->texts;
    expect_drawn_at(frame, texts.created, (800 - texts.created.width) / 2, 128, "ROOMS");
    const int rows[] = {256, 320, 384, 448};
    for (int r = 0; r < 4; ++r) {
        char text[32];
        std::snprintf(text, sizeof text, "host%d (ROOM%04d)", r, r);
        Text row(text);
        expect_drawn_at(frame, row.texture, (800 - row.texture.width) / 2, rows[r], text);
    }
    expect_drawn_at(frame, to_down_menu_arrow, (800 - to_down_menu_arrow.width) / 2, 512, "down arrow");
    EXPECT_EQ(fixture_drawn_in(frame, SDL_Rect{0, 192, 800, to_up_menu_arrow.height}).w, 0) << "no up arrow";
    EXPECT_EQ(fixture_drawn_in(frame, SDL_Rect{0, 256, 200, 250}).w, 0) << "no selection arrows";

    // Four presses bring the row to 4 and the fifth moves the list by one. Offset 1 and row 4 make
    // the fifth room, ROOM0004, and now the list goes on above instead of below.
    for (int i = 0; i < 5; ++i) press(SDLK_DOWN);
    EXPECT_EQ(menu()->roomOffset, 1);
    frame = fixture_read_frame();
    expect_drawn_at(frame, to_up_menu_arrow, (800 - to_up_menu_arrow.width) / 2, 192, "up arrow");
    EXPECT_EQ(fixture_drawn_in(frame, SDL_Rect{0, 512, 800, to_down_menu_arrow.height}).w, 0) << "no down arrow";
    const SDL_Rect arrow{0, 0, 40, texts.created.height};
    expect_drawn_at(frame, to_right_menu_arrow, 80, 448, "right arrow", &arrow);
    expect_drawn_at(frame, to_left_menu_arrow, 680, 448, "left arrow", &arrow);
    EXPECT_STREQ(menu()->selectedRoomId, "ROOM0004");
}

TEST_F(LanLobby, TheHostsRoomShowsBothSidesAndDimsWhatNeedsAGuest) {
    host_room(false);
    fixture_run_frames(1);
    std::vector<uint32_t> frame = fixture_read_frame();
    char line[32];
    std::snprintf(line, sizeof line, "ROOM: %s", netInfo.roomId);
    Text room(line);
    Text own("champ");
    expect_drawn_at(frame, room.texture, (800 - room.texture.width) / 2, 128, "room line");
    const LanTexts &texts = menu()->texts;
    // The two columns are centred on a quarter and three quarters of the 800 pixels, 200 and 600,
    // with the half pixel cut off.
    expect_drawn_at(frame, texts.host, static_cast<int>(200 - texts.host.width * 0.5), 192, "Host");
    expect_drawn_at(frame, texts.joined, static_cast<int>(600 - texts.joined.width * 0.5), 192, "Joined");
    expect_drawn_at(frame, own.texture, static_cast<int>(200 - own.texture.width * 0.5), 256, "host name");
    const SDL_Rect arrow{0, 0, 40, texts.startGame.height};
    const int half = (800 - texts.startGame.width) / 2;
    expect_drawn_at(frame, to_right_menu_arrow, half - 60, 332, "arrow at the previews", &arrow);
    expect_drawn_at(frame, texts.time, (800 - texts.time.width) / 2, 416, "time");
    expect_drawn_at(frame, texts.startGame, half, 480, "Start Game");
    expect_drawn_at(frame, texts.kick, (800 - texts.kick.width) / 2, 544, "Kick");
    // The "?", "Start Game" and "Kick" are dimmed.
    EXPECT_EQ(fixture_find_color(frame, text_color_dark, SDL_Rect{400, 256, 400, 40}).w, 0);
    EXPECT_GT(fixture_drawn_in(frame, SDL_Rect{400, 256, 400, 40}).w, 0);
    const SDL_Rect start{half, 480, texts.startGame.width, texts.startGame.height};
    const SDL_Rect kick{(800 - texts.kick.width) / 2, 544, texts.kick.width, texts.kick.height};
    EXPECT_EQ(fixture_find_color(frame, text_color_dark, start).w, 0);
    EXPECT_EQ(fixture_find_color(frame, text_color_dark, kick).w, 0);
    // The previews stand on the ring's top, at 0.5 of the height.
    SDL_Rect white = fixture_find_color(frame, SDL_Color{255, 255, 255, 255}, SDL_Rect{0, 300, 800, 110});
    // Both ends are bounded: the white pixels begin no higher than the ring's top at 320 and end
    // no lower than 384, 64 further down.
    EXPECT_GE(white.y, 320);
    EXPECT_LT(white.y + white.h, 320 + 64 + 1);

    guest_joins();
    // The rows that three Downs visit after the previews: time, start, kick. The arrows keep one x
    // for all of them, because they are placed by the width of "Start Game" and not by the
    // selected line.
    const int32_t rows[] = {416, 480, 544};
    for (int32_t y : rows) {
        press(SDLK_DOWN);
        frame = fixture_read_frame();
        expect_drawn_at(frame, to_left_menu_arrow, half + texts.startGame.width + 20, y, "left arrow", &arrow);
    }
    Text guest("rival");
    expect_drawn_at(frame, guest.texture, static_cast<int>(600 - guest.texture.width * 0.5), 256, "guest name");
    expect_drawn_at(frame, texts.startGame, half, 480, "Start Game");
    EXPECT_GT(fixture_find_color(frame, text_color_dark, start).w, 0);
    EXPECT_GT(fixture_find_color(frame, text_color_dark, kick).w, 0);
}

TEST_F(LanLobby, TheGuestSeesTheHostOnTheLeftAndNoButtons) {
    name("champ");
    std::snprintf(netInfo.roomId, sizeof netInfo.roomId, "%s", "AB12cdEF");
    std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", SILENT_PEER);
    netInfo.heartbeat = SDL_GetTicks();
    // The guest's room is entered by writing what a join leaves behind. The host's name stays
    // empty, as it is between joining and the first announcement.
    menu()->screen = LAN_SCREEN_GUEST;
    fixture_run_frames(1);
    std::vector<uint32_t> frame = fixture_read_frame();
    EXPECT_EQ(fixture_drawn_in(frame, SDL_Rect{0, 240, 400, 60}).w, 0) << "no host name before its announcement";
    std::snprintf(netInfo.peerUsername, sizeof netInfo.peerUsername, "%s", "boss");
    fixture_run_frames(1);
    frame = fixture_read_frame();
    Text room("ROOM: AB12cdEF");
    Text host("boss");
    Text own("champ");
    expect_drawn_at(frame, room.texture, (800 - room.texture.width) / 2, 128, "room line");
    expect_drawn_at(frame, host.texture, static_cast<int>(200 - host.texture.width * 0.5), 256, "host name");
    expect_drawn_at(frame, own.texture, static_cast<int>(600 - own.texture.width * 0.5), 256, "own name");
    const LanTexts &texts = menu()->texts;
    expect_drawn_at(frame, texts.time, (800 - texts.time.width) / 2, 416, "time");
    // Below the time nothing at all may be drawn: starting and kicking are the host's.
    EXPECT_EQ(fixture_drawn_in(frame, SDL_Rect{0, 470, 800, 170}).w, 0) << "no buttons";
}

// The room's host calls its guest by the name it seated: a second player
// trying the same room is shown the seated one's. The lobby shows what the
// host says, but only a name typed or pasted here goes into the settings.
TEST_F(LanLobby, ANameTheHostGaveIsShownButNeverSaved) {
    char path[SETTINGS_PATH_SIZE];
    ASSERT_TRUE(settings_path(path, sizeof path));
    // Reads the file anew at each call, so it shows what has been saved and not what is in memory.
    // The key with its " = " is 11 characters long, and "(none)" tells a missing line from an
    // empty name.
    auto saved_name = [&path] {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("lan_name = ", 0) == 0) return line.substr(11);
        }
        return std::string("(none)");
    };
    // Loading comes before watching, so that only changes made after this point are saved.
    settings_load();
    settings_watch();
    type("champ");
    EXPECT_EQ(saved_name(), "champ");

    std::snprintf(netInfo.roomId, sizeof netInfo.roomId, "%s", "AB12cdEF");
    std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", SILENT_PEER);
    netInfo.heartbeat = SDL_GetTicks();
    menu()->screen = LAN_SCREEN_GUEST;
    Message announcement{};
    announcement.letter = MSG_GAME_CREATE;
    std::snprintf(announcement.roomId, sizeof announcement.roomId, "%s", "AB12cdEF");
    std::snprintf(announcement.name, sizeof announcement.name, "%s", "boss");
    std::snprintf(announcement.guestName, sizeof announcement.guestName, "%s", "rival");
    announcement.fightTime = 120;
    announcement.fighter1Color = 1;
    announcement.fighter2Color = 2;
    char datagram[MESSAGE_SIZE];
    ASSERT_EQ(messages_encode(&announcement, datagram), 1);
    // The lobby looks at the sender's address as well as at the room id. The datagram is handed
    // over without a socket, so the address is set here to that of the room's host.
    inet_pton(AF_INET, SILENT_PEER, &fromAddr.sin_addr);
    lan_interpret(menu(), datagram, MESSAGE_SIZE);
    fixture_run_frames(2);
    EXPECT_STREQ(netInfo.username, "rival") << "the lobby shows the host's view";
    EXPECT_EQ(saved_name(), "champ");
    // Changes another setting to bring about a save while the host's name is in the lobby. The
    // name written must still be the one the player typed.
    context_get()->soundOn = !context_get()->soundOn;
    fixture_run_frames(1);
    EXPECT_EQ(saved_name(), "champ") << "nor does the next save take it";

    // Once the player edits it, the name is the player's.
    menu()->screen = LAN_SCREEN_MENU;
    netInfo.roomId[0] = '\0';
    // The "s" is added to the name the host gave, and typing it makes the whole name the player's
    // own: "rivals" is saved.
    type("s");
    EXPECT_EQ(saved_name(), "rivals");
    settings_forget();
}

// ---------------------------------------------------------------- silence

// The start message is the host speaking: a guest whose host last announced
// its room almost a second ago goes into a fight that does not open on the
// notice of a silent peer.
TEST_F(LanLobby, AGuestsFightStartsFromTheStartMessageAsLastHeard) {
    name("champ");
    std::snprintf(netInfo.roomId, sizeof netInfo.roomId, "%s", "AB12cdEF");
    // The game's own start message, looped back, reads as the host's.
    std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", "127.0.0.1");
    menu()->screen = LAN_SCREEN_GUEST;
    // 900 ms of silence and the 200 waited below make more than a second. The ring stays clear
    // only if the start message itself renewed the time.
    netInfo.heartbeat = SDL_GetTicks() - 900;
    net_setup_p2p_struct();
    messages_starting_game();
    // The datagram travels through a real socket and may take a few frames to arrive. The limit
    // keeps the loop from running forever if it does not.
    for (int i = 0; i < 50 && context_state_machine()->currentState != STATE_GAME; ++i) fixture_run_frames(1);
    ASSERT_EQ(context_state_machine()->currentState, STATE_GAME);
    SDL_Delay(200);
    fixture_run_frames(1);
    const SDL_Color ring = fixture_pixel(fixture_read_frame(), 132, 300);
    EXPECT_EQ((std::vector<int>{ring.r, ring.g, ring.b}), (std::vector<int>{0, 90, 100}))
        << "the ring is veiled: the fight took the host for silent";
}

TEST_F(LanLobby, ASilentPeerIsDropped) {
    hear_rooms(1);
    menu()->screen = LAN_SCREEN_ROOMS;
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    ASSERT_EQ(menu()->screen, LAN_SCREEN_GUEST);
    get_peer_from_list(creatorList)->heartbeat = SDL_GetTicks() + 60000;  // the list keeps it; the guest must not
    // One millisecond past the limit is enough. The guest goes back to the list, and the room is
    // removed from it although its own entry still looks fresh.
    netInfo.heartbeat = SDL_GetTicks() - NET_PEER_SILENCE_MS - 1;
    fixture_run_frames(1);
    EXPECT_EQ(menu()->screen, LAN_SCREEN_ROOMS);
    EXPECT_EQ(count_list(creatorList), 0);
    EXPECT_STREQ(netInfo.roomId, "");

    press(SDLK_ESCAPE);
    // The first screen's selection was never moved, since the room list was opened directly, so
    // host_room() starts from the name field as it needs to. For a host, silence only empties the
    // seat; the room itself stays open.
    host_room(true);
    netInfo.heartbeat = SDL_GetTicks() - NET_PEER_SILENCE_MS - 1;
    fixture_run_frames(1);
    EXPECT_EQ(netInfo.guestJoined, 0);
    EXPECT_EQ(menu()->screen, LAN_SCREEN_HOST);
    EXPECT_STRNE(netInfo.roomId, "");
}

}  // namespace
