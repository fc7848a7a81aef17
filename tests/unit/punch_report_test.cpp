// tests/unit/punch_report_test.cpp — one press of the LAN guest starts one punch on the host at any delay: the
// reports of a press against the shortest punch, and both machines' frames through a network that delays.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "core/context.hpp"
#include "media/keymap.hpp"
#include "core/state_machine.hpp"
#include "fight/game.hpp"
#include "fight/lan_fight.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"
#include "support/fight_fixture.hpp"
#include "support/key_events.hpp"

namespace {

constexpr char ROOM[] = "AB12cdEF";
constexpr char PEER_IP[] = "127.0.0.1";
// What the read window of either machine takes in one frame, keeping the last.
constexpr int READ_PER_FRAME = 2;
// The guest's frame in which its player presses the punch key, unless a case says otherwise.
constexpr int PRESS_FRAME = 5;

// Where the guest's boxer (fighter 2) throws its upper arm at the host's: a
// nose at half reach, one at full reach, nothing to hit, or a nose at half
// reach already knocked back (which skips the hold at full reach).
enum Target { TARGET_HALF_REACH, TARGET_FULL_REACH, TARGET_FAR, TARGET_KNOCKED };

const char *target_name(Target target) {
    switch (target) {
    case TARGET_HALF_REACH: return "a hit at half reach";
    case TARGET_FULL_REACH: return "a hit at full reach";
    case TARGET_FAR: return "a miss";
    case TARGET_KNOCKED: return "a miss at a knocked-back boxer";
    }
    return "";
}

// One machine of the fight: its bout and its side of the connection.
struct Side {
    Game *game = nullptr;
    NetInfo net{};
};

struct Datagram {
    int arrivesMs;
    std::string text;
};

// Both machines in one process. They share the game's socket, which sends to
// itself; what it reads is held back by the delay of a network between them
// before the other machine's read window takes it.
class PunchReport : public ::testing::Test {
  protected:
    StateMachine machine{};
    Side host, guest;
    Side *current = nullptr;
    std::deque<Datagram> toHost, toGuest;
    int delayMs = 0;
    int reportsToLose = 0;
    int hostPausedUntilMs = 0;
    int pressFrame = PRESS_FRAME;
    int punchesStarted = 0;

    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        while (SDL_GetTicks() < 50) SDL_Delay(5);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        keymap_reset(&keymap);
        fixture_fight_context();
        context.gameMode = MODE_LAN;
        fixture_fight_machine(&machine);
        ASSERT_EQ(net_init(NET_MODE_MULTICAST), 1);
        std::snprintf(netInfo.roomId, sizeof netInfo.roomId, "%s", ROOM);
        std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", PEER_IP);
        net_setup_p2p_struct();
        for (Side *side : {&host, &guest}) {
            side->game = static_cast<Game *>(std::calloc(1, sizeof(Game)));
            ASSERT_NE(side->game, nullptr);
        }
        fresh_bout();
    }

    void TearDown() override {
        for (Side *side : {&host, &guest}) {
            if (!side->game) continue;
            game_unload(side->game);
            std::free(side->game);
        }
        net_close();
        context.stateMachine = nullptr;
        SDL_Quit();
    }

    // Both machines start a bout afresh, with nothing on the way between them.
    void fresh_bout() {
        if (current) current->net = netInfo;
        current = nullptr;
        netInfo.receivedMsgNumber = 0;
        netInfo.sentMsgNumber = 0;
        netInfo.heartbeat = SDL_GetTicks();
        host.net = netInfo;
        host.net.isHost = 1;
        guest.net = netInfo;
        guest.net.isHost = 0;
        for (Side *side : {&host, &guest}) {
            use(*side);
            if (side->game->boxer1) game_unload(side->game);
            game_load(side->game);
        }
        // The guest's first keys tell the socket who the peer is, before a test's datagrams are interpreted.
        guest_frame(0, false);
        toHost.clear();
        toGuest.clear();
        delayMs = 0;
        reportsToLose = 0;
        hostPausedUntilMs = 0;
        pressFrame = PRESS_FRAME;
        punchesStarted = 0;
    }

    // The global network record is the machine's that acts next.
    void use(Side &side) {
        if (current) current->net = netInfo;
        netInfo = side.net;
        current = &side;
    }

    // The host's boxer faces the guest's, which punches with its upper arm.
    void place(Target target) {
        Fighter *hosts = host.game->boxer1;
        Fighter *guests = host.game->boxer2;
        hosts->side = 1;
        guests->side = 0;
        fighter_set_pos_from_unit(20, 40, guests);
        const int32_t gap = target == TARGET_FULL_REACH ? 10 : target == TARGET_FAR ? 70 : 0;
        fighter_set_pos_from_unit(20 + gap, 28, hosts);
        if (target == TARGET_KNOCKED) hosts->knockFrames = KNOCK_BACK_FRAMES;
    }

    static bool asks_for_punch(const std::string &text) {
        Message decoded;
        return messages_decode(text.data(), static_cast<int>(text.size()), &decoded) &&
               decoded.letter == MSG_KEY_PRESS && decoded.punchStage == 1;
    }

    // Everything the machine sent goes on its way; the first reports of the press may be lost.
    void send_from_socket(int nowMs) {
        for (int guard = 0; guard < 64 && (net_check_descriptor(0, 0, NET_READABLE) & NET_READABLE); ++guard) {
            char buffer[NET_RECEIVE_BUFFER] = {};
            unsigned length = net_receive_udp(buffer, sizeof buffer);
            ASSERT_STREQ(net_get_sender_ip(), PEER_IP);
            std::string text(buffer, std::min<unsigned>(length, MESSAGE_SIZE));
            if (buffer[0] == MSG_KEY_PRESS) {
                if (asks_for_punch(text) && reportsToLose > 0) {
                    --reportsToLose;
                    continue;
                }
                toHost.push_back({nowMs + delayMs, text});
            } else if (buffer[0] == MSG_GAME_STATE) {
                toGuest.push_back({nowMs + delayMs, text});
            }
        }
    }

    // The read window of a frame: up to two datagrams that have arrived, the last of them interpreted.
    void read_window(std::deque<Datagram> *queue, Side &side, int nowMs) {
        use(side);
        std::string kept;
        for (int read = 0; read < READ_PER_FRAME && !queue->empty() && queue->front().arrivesMs <= nowMs; ++read) {
            kept = queue->front().text;
            queue->pop_front();
        }
        if (kept.empty()) return;
        const int32_t before = side.game->boxer2->punchStage;
        lan_fight_interpret(side.game, kept.data(), static_cast<int>(kept.size()));
        if (&side == &host && before == 0 && side.game->boxer2->punchStage == 1) ++punchesStarted;
    }

    static void press_space() {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) fixture_push_key_at(type, SDLK_SPACE, SDL_SCANCODE_SPACE);
    }

    // The guest's frame: its keys go out, its update, then its read window takes the host's state.
    void guest_frame(int nowMs, bool press) {
        use(guest);
        if (press) press_space();
        game_handle_input(guest.game);
        send_from_socket(nowMs);
        game_update(guest.game);
        read_window(&toGuest, guest, nowMs);
    }

    // The host's frame: its read window takes the guest's keys, its update runs the rules and sends the state.
    void host_frame(int nowMs) {
        read_window(&toHost, host, nowMs);
        use(host);
        if (hostPausedUntilMs > 0) host.game->pauseState = nowMs < hostPausedUntilMs ? PAUSED_HERE : PAUSE_RUNNING;
        game_update(host.game);
        send_from_socket(nowMs);
    }

    // The guest presses once; both machines run their frames, each at its own
    // pace, until every datagram of the press has long arrived. Returns the
    // punches the host started for the guest's boxer.
    int run_press(int guestFrameMs, int hostFrameMs, int hostOffsetMs) {
        // The last report arrives a delay after the press and the window, or
        // two after the host's pause; a second punch would start within the
        // frames of the first.
        const int endMs = (pressFrame + 20) * std::max(guestFrameMs, hostFrameMs) + delayMs +
                          std::max(0, hostPausedUntilMs + delayMs);
        int guestFrames = 0, hostFrames = 0;
        for (int guard = 0; guard < 4000; ++guard) {
            const int guestAt = guestFrames * guestFrameMs;
            const int hostAt = hostOffsetMs + hostFrames * hostFrameMs;
            if (std::min(guestAt, hostAt) > endMs) break;
            if (hostAt <= guestAt) {
                host_frame(hostAt);
                ++hostFrames;
            } else {
                guest_frame(guestAt, guestFrames == pressFrame);
                ++guestFrames;
            }
        }
        return punchesStarted;
    }
};

// The host starts the guest's punch when a key message asks for one and the
// boxer is idle: a punch swallows the requests of the frames it lasts. The
// reports of one press must be fewer, so that the last one arrives while the
// punch the first started is still under way, however late all of them come.
TEST_F(PunchReport, APressIsToldInFewerKeyMessagesThanTheShortestPunchLasts) {
    int shortest = 0;
    for (Target target : {TARGET_HALF_REACH, TARGET_FULL_REACH, TARGET_FAR, TARGET_KNOCKED}) {
        SCOPED_TRACE(target_name(target));
        fresh_bout();
        place(target);
        use(host);
        // A key message asking for a punch in every frame, as a guest that
        // never stops asking: the frames between two punches started are the
        // frames one punch keeps the host from starting another.
        int firstStart = -1, lasts = 0;
        for (int frame = 0; frame < 40 && lasts == 0; ++frame) {
            Message keys{};
            keys.letter = MSG_KEY_PRESS;
            std::snprintf(keys.roomId, sizeof keys.roomId, "%s", ROOM);
            keys.number = netInfo.receivedMsgNumber + 1;
            keys.punchStage = 1;
            char datagram[MESSAGE_SIZE];
            ASSERT_EQ(messages_encode(&keys, datagram), 1);
            const int32_t before = host.game->boxer2->punchStage;
            lan_fight_interpret(host.game, datagram, MESSAGE_SIZE);
            if (before == 0 && host.game->boxer2->punchStage == 1) {
                if (firstStart < 0) {
                    firstStart = frame;
                } else {
                    lasts = frame - firstStart;
                }
            }
            game_update(host.game);
        }
        ASSERT_GT(lasts, 0) << "a second punch never started";
        shortest = shortest == 0 ? lasts : std::min(shortest, lasts);
        std::printf("%s keeps the guest's boxer busy for %d frames\n", target_name(target), lasts);
    }
    std::printf("a press is told in %d key messages\n", LAN_PUNCH_REPORT_FRAMES);
    EXPECT_LT(LAN_PUNCH_REPORT_FRAMES, shortest) << "a press told in more key messages than the shortest punch lasts "
                                                    "can start a second punch when they all come late";
    EXPECT_GE(LAN_PUNCH_REPORT_FRAMES, 4) << "a press is to survive two lost key messages in a row, and the "
                                             "last of its reports may also be one the host's read window drops";
}

// The whole road at delays from none to a second each way: the guest's
// frames as the cap times them, a little slower or faster than the host's,
// the host's frames starting anywhere within the guest's; all its reports
// arriving, or only the last two (a guest faster than the host has the host
// read two key messages in some frames and keep the second); pressed before
// the first state of the host has come, or once they come every frame.
TEST_F(PunchReport, OnePressStartsOnePunchAtAnyDelay) {
    struct Road {
        Target target;
        int guestFrameMs, hostFrameMs, hostOffsetMs;
    };
    const Road roads[] = {
        {TARGET_HALF_REACH, 33, 33, 0},
        {TARGET_HALF_REACH, 33, 33, 16},
        {TARGET_HALF_REACH, 40, 33, 8},
        {TARGET_HALF_REACH, 33, 40, 8},
        {TARGET_FAR, 33, 33, 8},
    };
    int cases = 0;
    for (const Road &road : roads) {
        for (int lost : {0, LAN_PUNCH_REPORT_FRAMES - 2}) {
            for (bool statesFlow : {false, true}) {
                for (int delay = 0; delay <= 1000; delay += 20) {
                    fresh_bout();
                    place(road.target);
                    delayMs = delay;
                    reportsToLose = lost;
                    if (statesFlow) pressFrame += (2 * delay + 100) / road.guestFrameMs;
                    const int started = run_press(road.guestFrameMs, road.hostFrameMs, road.hostOffsetMs);
                    ++cases;
                    ASSERT_EQ(started, 1)
                        << target_name(road.target) << ", " << delay << " ms each way, guest frames of "
                        << road.guestFrameMs << " ms, host's of " << road.hostFrameMs << " ms from "
                        << road.hostOffsetMs << " ms on, the first " << lost << " reports lost, pressed in frame "
                        << pressFrame;
                    if (road.target == TARGET_HALF_REACH) {
                        ASSERT_EQ(host.game->boxer2->score, 2) << delay << " ms: the punch did not land";
                    }
                }
            }
        }
    }
    EXPECT_GT(cases, 0);
}

// A press the host takes while it is paused shows as the punch's first stage
// until the host resumes; the guest holds that stage meanwhile, and must not
// ask with it again once the punch has run.
TEST_F(PunchReport, APressTakenDuringTheHostsPauseStartsOnePunchAfterIt) {
    constexpr int FRAME_MS = 33;
    for (int delay = 0; delay <= 1000; delay += 17) {
        fresh_bout();
        place(TARGET_HALF_REACH);
        delayMs = delay;
        hostPausedUntilMs = PRESS_FRAME * FRAME_MS + delay + 10 * FRAME_MS;
        ASSERT_EQ(run_press(FRAME_MS, FRAME_MS, 0), 1) << delay << " ms each way";
        ASSERT_EQ(host.game->boxer2->score, 2) << delay << " ms: the punch did not land";
    }
}

}  // namespace
