// tests/screen/spine_test.cpp — start-up in-process: the record, the screen switches and the teardown.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/context.hpp"
#include "app/main.hpp"
#include "core/state_machine.hpp"
#include "fight/game.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"
#include "support/screen_fixture.hpp"

namespace {

int unloadCalls = 0;
StateFunction realUnload = nullptr;

void counting_unload(void *record) {
    ++unloadCalls;
    if (realUnload) realUnload(record);
}

// Routes the current screen's unload through the counter.
void count_unloads(StateMachine *machine) {
    unloadCalls = 0;
    realUnload = machine->unload;
    machine->unload = counting_unload;
}

}  // namespace

using Spine = ScreenTest;

TEST_F(Spine, BuildsTheRecordWithDefaults) {
    const Context *ctx = context_get();
    EXPECT_EQ(ctx->windowWidth, 800);
    EXPECT_EQ(ctx->windowHeight, 640);
    EXPECT_EQ(ctx->fontSize, 25);
    EXPECT_EQ(ctx->soundOn, 1);
    EXPECT_EQ(ctx->gameMode, MODE_CPU);
    EXPECT_EQ(ctx->difficulty, 1);
    EXPECT_EQ(ctx->fightTime, 120);
    EXPECT_EQ(ctx->fighter1Color, 1);
    EXPECT_EQ(ctx->fighter2Color, 2);
    EXPECT_EQ(ctx->netInfo, &netInfo);
    EXPECT_EQ(context_net_info(), &netInfo);
    EXPECT_EQ(context_state_machine()->currentState, STATE_MAIN_MENU);
    EXPECT_NE(context_state_machine()->stateObject, nullptr);
    EXPECT_EQ(netInfo.port, 5555);
}

TEST_F(Spine, QuitLeavesTheScreenLoadedUntilTeardown) {
    StateMachine *machine = context_state_machine();
    count_unloads(machine);
    void *record = machine->stateObject;
    machine->nextState = STATE_QUIT;
    state_change(machine);
    EXPECT_EQ(machine->currentState, STATE_QUIT);
    EXPECT_EQ(machine->previousState, STATE_MAIN_MENU);
    EXPECT_EQ(machine->stateObject, record);
    EXPECT_EQ(unloadCalls, 0);
    fixture_run_frames(1);  // the loop would stop here: no frame runs on STATE_QUIT
    EXPECT_EQ(unloadCalls, 0);
    fixture_stop();
    EXPECT_EQ(unloadCalls, 1);
}

TEST_F(Spine, TheLastOfTwoRequestsWins) {
    StateMachine *machine = context_state_machine();
    count_unloads(machine);
    machine->nextState = STATE_QUIT;
    machine->nextState = STATE_MAIN_MENU;
    state_change(machine);
    EXPECT_EQ(machine->currentState, STATE_MAIN_MENU);
    EXPECT_EQ(machine->nextState, STATE_NONE);
    EXPECT_EQ(unloadCalls, 1);  // a request for the screen shown reloads it
    state_change(machine);      // no request: nothing happens
    EXPECT_EQ(machine->currentState, STATE_MAIN_MENU);
}

TEST_F(Spine, AnUnknownStateIdIsIgnored) {
    StateMachine *machine = context_state_machine();
    void *record = machine->stateObject;
    machine->nextState = 42;
    state_change(machine);
    EXPECT_EQ(machine->currentState, STATE_MAIN_MENU);
    EXPECT_EQ(machine->stateObject, record);
    EXPECT_EQ(machine->nextState, STATE_NONE);
}

TEST(SpineFirstChange, UnloadsNothing) {
    ASSERT_EQ(fixture_start(800, 640), 1);
    StateMachine *machine = context_state_machine();
    // Start over from a fresh machine, as the main loop sees it before its first frame.
    machine->unload(machine->stateObject);
    std::free(machine->stateObject);
    const Screen *screens = machine->screens;
    state_init(machine, screens);
    EXPECT_EQ(machine->currentState, STATE_NONE);
    EXPECT_EQ(machine->nextState, STATE_MAIN_MENU);
    count_unloads(machine);
    state_change(machine);
    EXPECT_EQ(unloadCalls, 0);
    EXPECT_EQ(machine->currentState, STATE_MAIN_MENU);
    EXPECT_EQ(machine->previousState, STATE_NONE);
    fixture_stop();
}

TEST(SpineWindow, OpensTheRequestedSize) {
    ASSERT_EQ(fixture_start(1024, 768), 1);
    EXPECT_EQ(context_get()->windowWidth, 1024);
    EXPECT_EQ(context_get()->windowHeight, 768);
    EXPECT_EQ(context_get()->fontSize, 30);
    EXPECT_EQ(context_get()->unitWidth, 6);
    int w = 0, h = 0;
    SDL_GetWindowSize(gWindow, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    fixture_stop();
}

namespace {

constexpr char ROOM[] = "AB12cdEF";
constexpr char PEER_IP[] = "127.0.0.1";

std::string field(const std::string &text) { return std::to_string(text.size()) + " " + text; }

// Sends one 150-byte datagram from the peer's address to the game's port.
void send_from_peer(const std::string &text) {
    int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_GE(fd, 0);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    inet_pton(AF_INET, PEER_IP, &self.sin_addr);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr *>(&self), sizeof self), 0);
    sockaddr_in game{};
    game.sin_family = AF_INET;
    game.sin_port = htons(5555);
    inet_pton(AF_INET, PEER_IP, &game.sin_addr);
    char datagram[MESSAGE_SIZE] = {};
    std::memcpy(datagram, text.data(), text.size() < sizeof datagram ? text.size() : sizeof datagram);
    EXPECT_EQ(sendto(fd, datagram, sizeof datagram, 0, reinterpret_cast<const sockaddr *>(&game), sizeof game),
              MESSAGE_SIZE);
    close(fd);
    ASSERT_TRUE(net_check_descriptor(0, 300000, NET_READABLE) & NET_READABLE);
}

// A LAN bout entered in the given role, its peer at PEER_IP and just heard.
Game *enter_lan_bout(int host) {
    NetInfo *net = &netInfo;
    net->isHost = static_cast<uint8_t>(host);
    net->guestJoined = static_cast<uint8_t>(host);
    std::snprintf(net->roomId, sizeof net->roomId, "%s", ROOM);
    std::snprintf(net->peerIp, sizeof net->peerIp, "%s", PEER_IP);
    std::snprintf(net->peerUsername, sizeof net->peerUsername, "%s", "peer");
    net_setup_p2p_struct();
    net->heartbeat = SDL_GetTicks();
    context_get()->gameMode = MODE_LAN;
    StateMachine *machine = context_state_machine();
    machine->nextState = STATE_GAME;
    state_change(machine);
    return static_cast<Game *>(machine->stateObject);
}

}  // namespace

// The frame the tests run is the main loop's own: the host takes the guest's
// keys before the rules run, so its boxer walks in that very frame.
TEST_F(Spine, TheHostReadsTheGuestsKeysBeforeTheUpdate) {
    Game *bout = enter_lan_bout(1);
    ASSERT_NE(bout, nullptr);
    const int32_t x = bout->boxer2->x;
    const int32_t step = bout->boxer2->speedX;
    send_from_peer(std::string(1, MSG_KEY_PRESS) + field(ROOM) + " " + field("5") + " " + field("1") + " " +
                   field("0") + " " + field("0") + " " + field("0"));
    fixture_run_frames(1);
    EXPECT_EQ(bout->boxer2->velX, step);
    EXPECT_EQ(bout->boxer2->x, x + step) << "the keys reached the rules of the same frame";
}

// The guest reads the host's messages after the change of screen, so a leave
// read there ends the bout only in the next frame, which still runs the fight.
TEST_F(Spine, TheGuestsLeaveIsAppliedInTheNextFrame) {
    ASSERT_NE(enter_lan_bout(0), nullptr);
    send_from_peer(std::string(1, MSG_LEAVE_GAME) + field(ROOM) + " " + field("peer"));
    fixture_run_frames(1);
    const StateMachine *machine = context_state_machine();
    EXPECT_EQ(machine->currentState, STATE_GAME);
    EXPECT_EQ(machine->nextState, STATE_END_MENU);
    EXPECT_EQ(machine->fightResult.peerLost, 1);
    fixture_run_frames(1);
    EXPECT_EQ(machine->currentState, STATE_END_MENU);
}
