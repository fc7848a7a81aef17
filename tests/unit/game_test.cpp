// tests/unit/game_test.cpp — the fight's keys, rules, countdown, end, pause menu and LAN freeze, without a window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/context.hpp"
#include "media/keymap.hpp"
#include "core/state_machine.hpp"
#include "fight/game.hpp"
#include "media/graphics.hpp"
#include "net/net.hpp"
#include "support/fight_fixture.hpp"
#include "support/key_events.hpp"

namespace {

// A fight record reached through a state machine of its own, on the 800 x 640 grid.
class GameTest : public ::testing::Test {
  protected:
    StateMachine machine{};
    Game *game = nullptr;

    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Heartbeats are set in the past relative to the tick counter: let it pass 0 first.
        while (SDL_GetTicks() < 50) SDL_Delay(5);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        fixture_fight_context();
        std::memset(&netInfo, 0, sizeof netInfo);
        fixture_fight_machine(&machine);
    }

    void TearDown() override {
        keymap_reset(&keymap);
        if (game) {
            game_unload(game);
            std::free(game);
        }
        context.stateMachine = nullptr;
        SDL_Quit();
    }

    void enter(uint8_t mode) {
        context.gameMode = mode;
        game = static_cast<Game *>(std::calloc(1, sizeof(Game)));
        machine.stateObject = game;
        game_load(game);
    }

    static void key(Uint32 type, SDL_Keycode sym, int repeat = 0) {
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.type = type;
        event.key.repeat = static_cast<Uint8>(repeat);
        event.key.keysym.sym = sym;
        // The fight reads positions. Without a video subsystem SDL knows no
        // layout, but its names of keys and of positions agree on US keys.
        event.key.keysym.scancode = SDL_GetScancodeFromName(SDL_GetKeyName(sym));
        SDL_PushEvent(&event);
    }
    static void press(SDL_Keycode sym) { key(SDL_KEYDOWN, sym); }
    static void release(SDL_Keycode sym) { key(SDL_KEYUP, sym); }
    static void tap(SDL_Keycode sym) {
        press(sym);
        release(sym);
    }

    // Both fighters facing each other, fighter 1 below and 10 units left of
    // fighter 2: fighter 1's upper arm reaches fighter 2's nose at half reach.
    void face_off() {
        fighter_set_pos_from_unit(20, 40, game->boxer1);
        fighter_set_pos_from_unit(20, 28, game->boxer2);
    }

    static int32_t now() { return static_cast<int32_t>(std::time(nullptr)); }
};

}  // namespace

TEST_F(GameTest, LoadPlacesTheFightersAndStartsTheClock) {
    context.fightTime = 90;
    int32_t before = now();
    enter(MODE_CPU);
    EXPECT_EQ(game->pauseItem, 1);
    EXPECT_EQ(game->running, 1);
    EXPECT_EQ(game->pauseState, 0);
    EXPECT_EQ(game->distance, 0);
    EXPECT_EQ(game->remaining, 90);
    EXPECT_EQ(game->endScreenAt, 0);
    EXPECT_GE(game->endTime, before + 90);
    EXPECT_LE(game->endTime, now() + 90);
    EXPECT_EQ(game->boxer1->x, 172);
    EXPECT_EQ(game->boxer1->y, 130);
    EXPECT_EQ(game->boxer1->side, 0);
    EXPECT_EQ(game->boxer2->x, 132 + 86 * 4);
    EXPECT_EQ(game->boxer2->y, 80 + 54 * 5);
    EXPECT_EQ(game->boxer2->side, 1);
    EXPECT_EQ(game->boxer1->color, graphics_get_color(FIGHTER_COLOR_WHITE));
    EXPECT_EQ(game->boxer2->color, graphics_get_color(FIGHTER_COLOR_BLACK));
    ASSERT_NE(game->cpu, nullptr);
    EXPECT_EQ(game->cpu->nextTacticAt, 0);
}

TEST_F(GameTest, ModesPickTheOpponentAndTheColours) {
    netInfo.fighter1Color = FIGHTER_COLOR_BLACK;
    netInfo.fighter2Color = FIGHTER_COLOR_WHITE;
    struct Case {
        uint8_t mode;
        bool cpu;
        uint16_t color1, color2;
    };
    const Case cases[] = {{MODE_LOCAL, false, FIGHTER_COLOR_WHITE, FIGHTER_COLOR_BLACK},
                          {MODE_LAN, false, FIGHTER_COLOR_BLACK, FIGHTER_COLOR_WHITE},
                          {MODE_CPU, true, FIGHTER_COLOR_WHITE, FIGHTER_COLOR_BLACK}};
    for (const Case &c : cases) {
        enter(c.mode);
        EXPECT_EQ(game->cpu != nullptr, c.cpu) << "mode " << int(c.mode);
        EXPECT_EQ(game->boxer1->color, graphics_get_color(c.color1)) << "mode " << int(c.mode);
        EXPECT_EQ(game->boxer2->color, graphics_get_color(c.color2)) << "mode " << int(c.mode);
        game_unload(game);
        EXPECT_EQ(game->boxer1, nullptr);
        EXPECT_EQ(game->boxer2, nullptr);
        EXPECT_EQ(game->cpu, nullptr);
        std::free(game);
        game = nullptr;
    }
}

TEST_F(GameTest, ArrowsWalkTheLocalFighterAndOppositeKeysCancel) {
    enter(MODE_LOCAL);
    Fighter *b1 = game->boxer1;
    press(SDLK_LEFT);
    press(SDLK_DOWN);
    game_handle_input(game);
    EXPECT_EQ(b1->velX, -16);
    EXPECT_EQ(b1->velY, 20);
    press(SDLK_RIGHT);
    press(SDLK_UP);
    game_handle_input(game);
    EXPECT_EQ(b1->velX, 0);
    EXPECT_EQ(b1->velY, 0);
    release(SDLK_LEFT);
    game_handle_input(game);
    EXPECT_EQ(b1->velX, 16);
    key(SDL_KEYDOWN, SDLK_RIGHT, 1);  // a repeat adds nothing
    key(SDL_KEYUP, SDLK_UP, 1);
    game_handle_input(game);
    EXPECT_EQ(b1->velX, 16);
    EXPECT_EQ(b1->velY, 0);
    EXPECT_EQ(game->boxer2->velX, 0);
}

TEST_F(GameTest, SecondPlayerKeysDriveFighterTwoOnlyWithTwoPlayersOnOneKeyboard) {
    struct Case {
        uint8_t mode;
        int32_t velX, velY, stage;
    };
    const Case cases[] = {{MODE_LOCAL, 16, -20, 1}, {MODE_CPU, 0, 0, 0}, {MODE_LAN, 0, 0, 0}};
    netInfo.isHost = 1;
    netInfo.heartbeat = SDL_GetTicks();
    for (const Case &c : cases) {
        enter(c.mode);
        press(SDLK_d);
        press(SDLK_w);
        press(SDLK_a);
        release(SDLK_a);
        press(SDLK_TAB);
        game_handle_input(game);
        EXPECT_EQ(game->boxer2->velX, c.velX) << "mode " << int(c.mode);
        EXPECT_EQ(game->boxer2->velY, c.velY) << "mode " << int(c.mode);
        EXPECT_EQ(game->boxer2->punchStage, c.stage) << "mode " << int(c.mode);
        EXPECT_EQ(game->boxer1->velX, 0) << "mode " << int(c.mode);
        EXPECT_EQ(game->boxer1->punchStage, 0) << "mode " << int(c.mode);
        game_unload(game);
        std::free(game);
        game = nullptr;
    }
}

TEST_F(GameTest, TheBoutReadsKeysByPositionWhateverTheyType) {
    // An AZERTY keyboard: Z Q S D sit where W A S D are, and A where Q is.
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode position;
        int32_t velX, velY, stage;
    };
    const Case cases[] = {
        {SDLK_z, SDL_SCANCODE_W, 0, -20, 0},
        {SDLK_q, SDL_SCANCODE_A, -16, 0, 0},
        {SDLK_s, SDL_SCANCODE_S, 0, 20, 0},
        {SDLK_d, SDL_SCANCODE_D, 16, 0, 0},
        {SDLK_w, SDL_SCANCODE_Z, 0, 0, 0},  // types w, but sits below the left hand
        {SDLK_a, SDL_SCANCODE_Q, 0, 0, 0},
        {SDLK_TAB, SDL_SCANCODE_TAB, 0, 0, 1},
    };
    for (const Case &c : cases) {
        enter(MODE_LOCAL);
        // A key event as a keyboard of another layout sends it: what the key says and where it sits.
        fixture_push_key_at(SDL_KEYDOWN, c.sym, c.position);
        game_handle_input(game);
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        EXPECT_EQ(game->boxer2->velX, c.velX);
        EXPECT_EQ(game->boxer2->velY, c.velY);
        EXPECT_EQ(game->boxer2->punchStage, c.stage);
        fixture_push_key_at(SDL_KEYUP, c.sym, c.position);
        game_handle_input(game);
        EXPECT_EQ(game->boxer2->velX, 0);
        EXPECT_EQ(game->boxer2->velY, 0);
        EXPECT_EQ(game->boxer1->velX, 0);
        EXPECT_EQ(game->boxer1->velY, 0);
        game_unload(game);
        std::free(game);
        game = nullptr;
    }
}

TEST_F(GameTest, TheBindingsDriveTheBoutAndTheKeysTheyReplaceNoLonger) {
    struct Binding {
        int action;
        SDL_Scancode position;
    };
    struct Boxers {
        int32_t velX1, velY1, stage1, velX2, velY2, stage2;
    };
    // Each row: the bindings made, who plays, the keys those bindings took
    // over (pressed first, they must move nobody), then the keys bound now.
    struct Case {
        const char *name;
        uint8_t mode;
        uint8_t isHost;
        Binding bindings[2];
        SDL_Keycode replaced[2];
        SDL_Keycode bound[2];
        Boxers after;
    };
    const Case cases[] = {
        // The guest plays boxer 2 with the first player's keys.
        {"LAN guest, default keys", MODE_LAN, 0, {}, {}, {SDLK_RIGHT, SDLK_SPACE}, {0, 0, 0, 16, 0, 1}},
        {"LAN guest, its own bindings",
         MODE_LAN,
         0,
         {{KEYMAP_P1_RIGHT, SDL_SCANCODE_L}, {KEYMAP_P1_PUNCH, SDL_SCANCODE_K}},
         {SDLK_RIGHT, SDLK_SPACE},
         {SDLK_l, SDLK_k},
         {0, 0, 0, 16, 0, 1}},
        {"two players on one keyboard",
         MODE_LOCAL,
         0,
         {{KEYMAP_P2_UP, SDL_SCANCODE_I}, {KEYMAP_P1_PUNCH, SDL_SCANCODE_RCTRL}},
         {SDLK_w, SDLK_SPACE},
         {SDLK_i, SDLK_RCTRL},
         {0, 0, 1, 0, -20, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keymap_reset(&keymap);
        for (const Binding &b : c.bindings) {
            if (b.position == SDL_SCANCODE_UNKNOWN) continue;
            ASSERT_GE(keymap_bind(&keymap, b.action, b.position), -1);
        }
        netInfo.isHost = c.isHost;
        netInfo.heartbeat = SDL_GetTicks();
        enter(c.mode);
        for (SDL_Keycode k : c.replaced) {
            if (k != SDLK_UNKNOWN) press(k);
        }
        game_handle_input(game);
        EXPECT_EQ(game->boxer1->velX, 0);
        EXPECT_EQ(game->boxer1->velY, 0);
        EXPECT_EQ(game->boxer1->punchStage, 0);
        EXPECT_EQ(game->boxer2->velX, 0);
        EXPECT_EQ(game->boxer2->velY, 0);
        EXPECT_EQ(game->boxer2->punchStage, 0);
        for (SDL_Keycode k : c.bound) press(k);
        game_handle_input(game);
        EXPECT_EQ(game->boxer1->velX, c.after.velX1);
        EXPECT_EQ(game->boxer1->velY, c.after.velY1);
        EXPECT_EQ(game->boxer1->punchStage, c.after.stage1);
        EXPECT_EQ(game->boxer2->velX, c.after.velX2);
        EXPECT_EQ(game->boxer2->velY, c.after.velY2);
        EXPECT_EQ(game->boxer2->punchStage, c.after.stage2);
        game_unload(game);
        std::free(game);
        game = nullptr;
    }
}

TEST_F(GameTest, AReboundPauseKeyPausesAndEscapeStillDoes) {
    keymap_bind(&keymap, KEYMAP_PAUSE, SDL_SCANCODE_P);
    enter(MODE_LOCAL);
    tap(SDLK_p);
    game_handle_input(game);
    EXPECT_EQ(game->pauseState, 1);
    tap(SDLK_p);
    game_handle_input(game);
    EXPECT_EQ(game->pauseState, 0);
    // Escape is still the way in and out of the pause menu.
    tap(SDLK_ESCAPE);
    game_handle_input(game);
    EXPECT_EQ(game->pauseState, 1);
    tap(SDLK_ESCAPE);
    game_handle_input(game);
    EXPECT_EQ(game->pauseState, 0);
}

TEST_F(GameTest, ThePauseMenuKeepsItsKeysWhateverPauses) {
    // Return may not pause: it would never choose a line.
    EXPECT_EQ(keymap_bind(&keymap, KEYMAP_PAUSE, SDL_SCANCODE_RETURN), KEYMAP_BIND_REFUSED);
    keymap_bind(&keymap, KEYMAP_PAUSE, SDL_SCANCODE_P);
    enter(MODE_LOCAL);
    tap(SDLK_RETURN);  // chooses nothing in a running bout
    game_handle_input(game);
    EXPECT_EQ(game->pauseState, 0);
    tap(SDLK_p);
    tap(SDLK_DOWN);
    game_handle_input(game);
    EXPECT_EQ(game->pauseState, 1);
    EXPECT_EQ(game->pauseItem, 2);
    tap(SDLK_RETURN);  // "Restart": a new bout, running
    game_handle_input(game);
    EXPECT_EQ(game->pauseState, 0);
    EXPECT_EQ(game->pauseItem, 1);
}

TEST_F(GameTest, AReleaseWhosePressTheBoutNeverSawTakesNoStepBack) {
    enter(MODE_LOCAL);
    // Keys held since before the bout began.
    release(SDLK_LEFT);
    release(SDLK_UP);
    release(SDLK_d);
    game_handle_input(game);
    EXPECT_EQ(game->boxer1->velX, 0);
    EXPECT_EQ(game->boxer1->velY, 0);
    EXPECT_EQ(game->boxer2->velX, 0);

    // A press seen, then its release: back to standing, and a second release changes nothing.
    tap(SDLK_RIGHT);
    release(SDLK_RIGHT);
    game_handle_input(game);
    EXPECT_EQ(game->boxer1->velX, 0);

    // Held across "Restart": the new bout never saw the press.
    press(SDLK_DOWN);
    press(SDLK_s);
    game_handle_input(game);
    tap(SDLK_ESCAPE);
    tap(SDLK_DOWN);  // pauseItem 1 -> 2 "Restart", also a seen press and release
    tap(SDLK_RETURN);
    release(SDLK_DOWN);
    release(SDLK_s);
    game_handle_input(game);
    EXPECT_EQ(game->pauseState, 0);
    EXPECT_EQ(game->boxer1->velY, 0);
    EXPECT_EQ(game->boxer2->velY, 0);
}

TEST_F(GameTest, ADirectionHeldOnTwoSourcesIsReleasedAsOftenAsItWasPressed) {
    enter(MODE_LOCAL);
    const int32_t step = game->boxer1->speedX;
    // The keyboard and a pad both hold Right (two key-downs, no repeat), in
    // every order of letting go; a release no press is left for changes nothing.
    struct Case {
        const char *name;
        SDL_Keycode key;
        bool secondPlayer;
        int32_t sign;
    };
    const Case cases[] = {
        {"Right", SDLK_RIGHT, false, 1},
        {"Left", SDLK_LEFT, false, -1},
        {"D", SDLK_d, true, 1},
        {"A", SDLK_a, true, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fighter *fighter = c.secondPlayer ? game->boxer2 : game->boxer1;
        press(c.key);
        press(c.key);
        game_handle_input(game);
        EXPECT_EQ(fighter->velX, c.sign * 2 * step) << "each source adds its step";
        release(c.key);
        game_handle_input(game);
        EXPECT_EQ(fighter->velX, c.sign * step) << "the other source still holds it";
        release(c.key);
        game_handle_input(game);
        EXPECT_EQ(fighter->velX, 0);
        release(c.key);
        game_handle_input(game);
        EXPECT_EQ(fighter->velX, 0) << "no walking on by itself after the overlap";
    }
    // Presses seen before a restart are forgotten with the old bout.
    press(SDLK_UP);
    press(SDLK_UP);
    game_handle_input(game);
    game_unload(game);
    game_load(game);
    release(SDLK_UP);
    release(SDLK_UP);
    game_handle_input(game);
    EXPECT_EQ(game->boxer1->velY, 0);
}

TEST_F(GameTest, SpaceStartsOnePunchAtATime) {
    enter(MODE_LOCAL);
    game->boxer2->y = 2000;  // nothing to hit or bump into
    tap(SDLK_SPACE);
    game_handle_input(game);
    EXPECT_EQ(game->boxer1->punchStage, 1);
    int started = 1;
    for (int frame = 1; frame <= 8; ++frame) {
        game_update(game);
        tap(SDLK_SPACE);
        game_handle_input(game);
        if (game->boxer1->punchStage == 1) {
            EXPECT_EQ(frame, 7) << "the second punch starts in frame 8";
            ++started;
        }
    }
    EXPECT_EQ(started, 2);
}

TEST_F(GameTest, UpdateRunsTheRulesInOrder) {
    enter(MODE_LOCAL);
    face_off();
    game->boxer1->punchStage = 2;
    game->boxer1->punchArm = 0;
    game->boxer2->punchStage = 2;
    game->boxer2->punchArm = 1;
    game_update(game);
    // Fighter 1's punch lands first, so fighter 2's cannot.
    EXPECT_EQ(game->boxer1->score, 2);
    EXPECT_EQ(game->boxer2->score, 0);
    EXPECT_EQ(game->boxer2->knockFrames, KNOCK_BACK_FRAMES - 1);  // knocked back in the same frame
    EXPECT_EQ(game->boxer2->knockVelX, 16);
    EXPECT_EQ(game->boxer2->knockVelY, 20);  // the upper arm pushes down
    int32_t x2 = game->boxer2->x;
    game_update(game);
    EXPECT_EQ(game->boxer2->x, x2 + 16);
}

TEST_F(GameTest, SidesSwapOnlyWhenBothAreIdleKeepingTheBodyBoxes) {
    struct Case {
        int32_t x1, x2, side1, stage1, stage2;
        int32_t side1After, x1After, x2After;
    };
    const Case cases[] = {
        {400, 300, 0, 0, 0, 1, 400 - 76, 300 + 76},  // passed each other: c1 400 > c2 376
        {300, 400, 0, 0, 0, 0, 300, 400},            // still apart
        {400, 300, 0, 2, 0, 0, 400, 300},            // fighter 1 punching
        {400, 300, 0, 0, 5, 0, 400, 300},            // fighter 2 punching
        {300, 224, 0, 0, 0, 0, 300, 224},            // equal edges: c1 300 = c2 300
        {224, 400, 1, 0, 0, 0, 300, 324},            // fighter 1 on the right again: back
    };
    enter(MODE_LOCAL);
    for (const Case &c : cases) {
        Fighter *b1 = game->boxer1;
        Fighter *b2 = game->boxer2;
        b1->x = c.x1;
        b1->side = c.side1;
        b1->punchStage = c.stage1;
        b2->x = c.x2;
        b2->side = 1 - c.side1;
        b2->punchStage = c.stage2;
        int32_t body1 = fighter_get_collision_x(b1);
        int32_t body2 = fighter_get_collision_x(b2);
        game_set_sides(b1, b2);
        SCOPED_TRACE(::testing::Message() << "x1 " << c.x1 << " x2 " << c.x2 << " side1 " << c.side1);
        EXPECT_EQ(b1->side, c.side1After);
        EXPECT_EQ(b2->side, 1 - c.side1After);
        EXPECT_EQ(b1->x, c.x1After);
        EXPECT_EQ(b2->x, c.x2After);
        EXPECT_EQ(fighter_get_collision_x(b1), body1);
        EXPECT_EQ(fighter_get_collision_x(b2), body2);
    }
}

TEST_F(GameTest, DistanceIsTheGapBetweenBodiesInWholeUnits) {
    enter(MODE_CPU);
    // Body box edges: fighter 1 faces right (body at x), fighter 2 left (body at x + 76).
    struct Case {
        int32_t body1, body2, distance;
    };
    const Case cases[] = {
        {172, 552, 76},   // the start: units 10 and 105
        {172, 248, 0},    // touching
        {172, 172, -19},  // one straight above the other
        {172, 174, -19},  // 2 pixels: less than a unit
        {172, 178, -18},  // -6 / 4 truncates toward zero to -1
        {178, 172, -18},
        {500, 172, 63},  // passed each other: the gap is still positive
    };
    for (const Case &c : cases) {
        game->boxer1->x = c.body1;
        game->boxer2->x = c.body2 - 76;
        EXPECT_EQ(game_opponents_distance_x(game->boxer1, game->boxer2), c.distance) << c.body1 << " / " << c.body2;
    }
}

TEST_F(GameTest, AWinningHitIsSeenOneFrameLaterAndTheEndScreenTwoSecondsOn) {
    enter(MODE_LOCAL);
    face_off();
    game->boxer1->score = 98;
    game->boxer1->punchStage = 2;
    game->boxer1->punchArm = 0;
    game->boxer1->velX = 16;
    game->boxer2->velX = -16;  // both walk into each other and stay put
    game_update(game);
    EXPECT_EQ(game->boxer1->score, 100);
    EXPECT_EQ(game->running, 1);
    game_update(game);
    EXPECT_EQ(game->running, 0);
    EXPECT_GE(game->endScreenAt, now() + 1);
    EXPECT_LE(game->endScreenAt, now() + 2);
    EXPECT_EQ(game->boxer1->velX, 0);
    EXPECT_EQ(game->boxer2->velX, 0);
    EXPECT_EQ(machine.nextState, STATE_NONE);

    // The rules go on: the punch finishes; and keys are dropped.
    int32_t stage = game->boxer1->punchStage;
    tap(SDLK_ESCAPE);
    press(SDLK_RIGHT);
    game_handle_input(game);
    EXPECT_EQ(game->pauseState, 0);
    EXPECT_EQ(game->boxer1->velX, 0);
    game_update(game);
    EXPECT_NE(game->boxer1->punchStage, stage);

    game->endScreenAt = now() - 1;
    game_update(game);
    EXPECT_EQ(machine.nextState, STATE_END_MENU);
}

TEST_F(GameTest, TheCountdownEndsTheBout) {
    enter(MODE_LOCAL);
    game->endTime = now();
    game_update(game);
    EXPECT_LE(game->remaining, 0);
    EXPECT_EQ(game->running, 1);  // seen by the next frame's end test
    game_update(game);
    EXPECT_EQ(game->running, 0);
    game_update(game);
    EXPECT_LT(game->remaining, 1);
}

TEST_F(GameTest, PauseStopsTheRulesAndResumingKeepsTheCountdown) {
    enter(MODE_LOCAL);
    game->endTime = now() + 65;
    game_update(game);
    EXPECT_EQ(game->remaining, 65);
    tap(SDLK_ESCAPE);
    press(SDLK_RIGHT);  // still counted while paused, walked on resume
    game_handle_input(game);
    EXPECT_EQ(game->pauseState, 1);
    int32_t x = game->boxer1->x;
    game->endTime = now() - 1000;  // as if half an hour had gone by
    game_update(game);
    EXPECT_EQ(game->boxer1->x, x);
    EXPECT_NEAR(game->endTime, now() + 65, 1);
    tap(SDLK_ESCAPE);
    game_handle_input(game);
    EXPECT_EQ(game->pauseState, 0);
    game_update(game);
    EXPECT_NEAR(game->remaining, 65, 1);
    EXPECT_EQ(game->boxer1->x, x + 16);
}

TEST_F(GameTest, EscapeDoesNotEndAPauseOfTheOtherPlayer) {
    enter(MODE_LOCAL);
    game->pauseState = 2;
    tap(SDLK_ESCAPE);
    game_handle_input(game);
    EXPECT_EQ(game->pauseState, 2);
}

TEST_F(GameTest, PauseMenuCyclesAndActs) {
    enter(MODE_LOCAL);
    tap(SDLK_UP);  // not paused: only walking
    game_handle_input(game);
    EXPECT_EQ(game->pauseItem, 1);
    tap(SDLK_RETURN);  // not paused: nothing
    game_handle_input(game);
    EXPECT_EQ(context.soundOn, 0);

    tap(SDLK_ESCAPE);
    game_handle_input(game);
    struct Step {
        SDL_Keycode key;
        int32_t item;
    };
    const Step steps[] = {{SDLK_UP, 3},
                          {SDLK_DOWN, 1},
                          {SDLK_DOWN, 2},
                          {SDLK_DOWN, 3},
                          {SDLK_UP, 2},
                          {SDLK_UP, 1},
                          {SDLK_w, 1},
                          {SDLK_s, 1}};
    for (const Step &s : steps) {
        tap(s.key);
        game_handle_input(game);
        EXPECT_EQ(game->pauseItem, s.item) << SDL_GetKeyName(s.key);
    }
    tap(SDLK_RETURN);
    game_handle_input(game);
    EXPECT_EQ(context.soundOn, 1);
    EXPECT_EQ(game->pauseState, 1);
    tap(SDLK_RETURN);
    game_handle_input(game);
    EXPECT_EQ(context.soundOn, 0);

    tap(SDLK_UP);
    tap(SDLK_RETURN);
    game_handle_input(game);
    EXPECT_EQ(machine.nextState, STATE_MAIN_MENU);
}

TEST_F(GameTest, RestartGivesAFreshBout) {
    enter(MODE_CPU);
    game->boxer1->score = 40;
    game->boxer2->score = 12;
    game->boxer1->x = 400;
    game->remaining = 17;
    game->endTime = now() + 17;
    game->distance = 5;
    game->cpu->tactic = 3;
    game->cpu->nextTacticAt = 99999;
    tap(SDLK_ESCAPE);
    tap(SDLK_DOWN);
    tap(SDLK_RETURN);
    game_handle_input(game);
    EXPECT_EQ(game->boxer1->score, 0);
    EXPECT_EQ(game->boxer2->score, 0);
    EXPECT_EQ(game->boxer1->x, 172);
    EXPECT_EQ(game->remaining, 120);
    EXPECT_NEAR(game->endTime, now() + 120, 1);
    EXPECT_EQ(game->pauseState, 0);
    EXPECT_EQ(game->pauseItem, 1);
    EXPECT_EQ(game->distance, 0);
    ASSERT_NE(game->cpu, nullptr);
    EXPECT_EQ(game->cpu->tactic, 0);
    EXPECT_EQ(game->cpu->nextTacticAt, 0);
    EXPECT_EQ(machine.nextState, STATE_NONE);
}

TEST_F(GameTest, LanRestartIsInertAndQuitGoesToTheMainMenu) {
    netInfo.isHost = 1;
    netInfo.heartbeat = SDL_GetTicks();
    enter(MODE_LAN);
    game->boxer1->score = 40;
    tap(SDLK_ESCAPE);
    tap(SDLK_DOWN);
    tap(SDLK_RETURN);
    game_handle_input(game);
    EXPECT_EQ(game->boxer1->score, 40);
    EXPECT_EQ(game->pauseState, 1);
    tap(SDLK_DOWN);
    tap(SDLK_RETURN);
    game_handle_input(game);
    EXPECT_EQ(machine.nextState, STATE_MAIN_MENU);
}

TEST_F(GameTest, WindowCloseQuitsUnlessTheBoutHasEnded) {
    enter(MODE_LOCAL);
    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    press(SDLK_RIGHT);  // left unread this frame
    game_handle_input(game);
    EXPECT_EQ(machine.nextState, STATE_QUIT);
    EXPECT_EQ(game->boxer1->velX, 0);
    game_handle_input(game);
    EXPECT_EQ(game->boxer1->velX, 16);

    machine.nextState = STATE_NONE;
    game->running = 0;
    SDL_PushEvent(&quit);
    game_handle_input(game);
    EXPECT_EQ(machine.nextState, STATE_NONE);
    EXPECT_EQ(SDL_PollEvent(nullptr), 0);  // taken and dropped
}

TEST_F(GameTest, ALanFightFreezesAfterASecondOfSilenceAndEndsAfterFive) {
    struct Case {
        uint32_t silentMs;
        bool frozen;
        bool ends;
    };
    // The freeze of the five-second case is not checked: this process's tick
    // counter is younger than that, so heartbeat + 1000 wraps around.
    const Case cases[] = {{0, false, false}, {1020, true, false}, {5020, true, true}};
    for (const Case &c : cases) {
        netInfo.isHost = 1;
        netInfo.heartbeat = SDL_GetTicks() - c.silentMs;
        enter(MODE_LAN);
        machine.nextState = STATE_NONE;
        game->boxer1->velX = 16;
        game->endTime = now() + 30;
        game->remaining = 50;
        int32_t x = game->boxer1->x;
        game_update(game);
        SCOPED_TRACE(::testing::Message() << "silent " << c.silentMs << " ms");
        if (!c.ends) {
            EXPECT_EQ(game->boxer1->x, c.frozen ? x : x + 16);
            EXPECT_NEAR(game->remaining, c.frozen ? 50 : 30, 1);
        }
        EXPECT_EQ(machine.nextState, c.ends ? STATE_END_MENU : STATE_NONE);
        game_unload(game);
        std::free(game);
        game = nullptr;
    }
}

TEST_F(GameTest, TheLanGuestLeavesTheRulesToTheHost) {
    netInfo.isHost = 0;
    netInfo.heartbeat = SDL_GetTicks();
    enter(MODE_LAN);
    game->boxer2->velX = -16;
    game->boxer2->punchStage = 1;
    game->remaining = 77;
    game->endTime = now() + 30;
    game_update(game);
    EXPECT_EQ(game->boxer2->x, 132 + 86 * 4);
    EXPECT_EQ(game->boxer2->punchStage, 1);
    EXPECT_EQ(game->remaining, 77);
    // Its own end test still runs on what the host sent.
    game->remaining = 0;
    game_update(game);
    EXPECT_EQ(game->running, 0);
}
