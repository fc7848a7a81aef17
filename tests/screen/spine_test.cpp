// tests/screen/spine_test.cpp — start-up in-process: the record, the screen switches and the teardown.
#include <gtest/gtest.h>

#include "core/context.hpp"
#include "core/main.hpp"
#include "core/state_machine.hpp"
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
