// tests/screen/fight_screen_test.cpp — the fight played frame by frame: keys, sounds, the computer, leaving.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <ctime>
#include <set>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "fight/game.hpp"
#include "media/graphics.hpp"
#include "media/sounds.hpp"
#include "screens/end_menu.hpp"
#include "support/screen_fixture.hpp"

namespace {

// Every test starts with enter(), because game() reads whatever object the state machine currently
// holds. Tests then set fighter fields directly, queue SDL events and run whole frames, so each
// check sees the bout between two frames.
class FightPlay : public ScreenTest {
  protected:
    // Switches state directly instead of running a frame, so the bout has not advanced when this
    // returns. Halting channel -1 stops every channel, which keeps sounds from before the bout out
    // of heard_over().
    void enter(uint8_t mode) {
        context_get()->gameMode = mode;
        context_state_machine()->nextState = STATE_GAME;
        state_change(context_state_machine());
        Mix_HaltChannel(-1);
    }
    // The cast is unchecked, so the result is usable only while the current state is STATE_GAME;
    // after leaving the bout, stateObject belongs to another screen.
    Game *game() { return static_cast<Game *>(context_state_machine()->stateObject); }

    // Fighter 1 below fighter 2 and facing it, its upper fist on fighter 2's
    // nose at half reach (gap 0) or only at full reach (gap 10).
    void face_off(int32_t gap) {
        fighter_set_pos_from_unit(20, 40, game()->boxer1);
        fighter_set_pos_from_unit(20 + gap, 28, game()->boxer2);
    }

    // The chunks heard while running `frames` frames, looked at after each one.
    std::set<Mix_Chunk *> heard_over(int frames) {
        std::set<Mix_Chunk *> heard;
        for (int i = 0; i < frames; ++i) {
            fixture_run_frames(1);
            // Passing -1 only asks for the number of channels. Mix_GetChunk can still return a
            // chunk that has finished, hence the Mix_Playing test first.
            for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
                if (Mix_Playing(channel)) heard.insert(Mix_GetChunk(channel));
            }
        }
        return heard;
    }
};

}  // namespace

TEST_F(FightPlay, EnteringBuildsTheBout) {
    enter(MODE_CPU);
    ASSERT_EQ(context_state_machine()->currentState, STATE_GAME);
    ASSERT_NE(game(), nullptr);
    EXPECT_NE(game()->boxer1, nullptr);
    EXPECT_NE(game()->cpu, nullptr);
    EXPECT_EQ(game()->boxer1->cellTexture, &commet_texture);
    EXPECT_EQ(game()->remaining, 120);
}

TEST_F(FightPlay, HeldArrowsWalkAndReleasesStop) {
    enter(MODE_LOCAL);
    Fighter *b1 = game()->boxer1;
    int32_t x = b1->x, y = b1->y;
    // The key stays down until the KEYUP pushed below, so one press moves the fighter on each of
    // the three frames: 48 pixels across and 60 down.
    fixture_push_key(SDLK_RIGHT, false);
    fixture_push_key(SDLK_DOWN, false);
    fixture_run_frames(3);
    EXPECT_EQ(b1->x, x + 3 * 16);
    EXPECT_EQ(b1->y, y + 3 * 20);
    fixture_push_key_event(SDL_KEYUP, SDLK_RIGHT);
    fixture_push_key_event(SDL_KEYUP, SDLK_DOWN);
    fixture_run_frames(2);
    EXPECT_EQ(b1->x, x + 3 * 16);
    EXPECT_EQ(b1->y, y + 3 * 20);
}

TEST_F(FightPlay, AKeyHeldFromTheMenuDoesNotWalkTheFighterBackwards) {
    enter(MODE_LOCAL);
    Fighter *b1 = game()->boxer1;
    Fighter *b2 = game()->boxer2;
    int32_t x1 = b1->x, x2 = b2->x;
    // Released after the bout began: their presses belonged to the menu.
    fixture_push_key_event(SDL_KEYUP, SDLK_RETURN);
    fixture_push_key_event(SDL_KEYUP, SDLK_LEFT);
    fixture_push_key_event(SDL_KEYUP, SDLK_a);
    fixture_run_frames(4);
    EXPECT_EQ(b1->x, x1);
    EXPECT_EQ(b2->x, x2);
    // An unmatched release that merely subtracted a walking speed would leave a velocity behind,
    // so the speed is checked as well as the position.
    EXPECT_EQ(b1->velX, 0);
    EXPECT_EQ(b2->velX, 0);
}

TEST_F(FightPlay, AMissSwingsAndAHitLandsWithTheirSounds) {
    struct Case {
        int32_t gap;
        uint8_t soundOn;
        int32_t points;
        bool hit, miss;
    };
    const Case cases[] = {
        {0, 1, 2, true, false},   // half reach: no hold, no miss sound
        {10, 1, 1, true, false},  // full reach
        {40, 1, 0, false, true},
        {0, 0, 2, false, false},  // the same punch, silent
    };
    for (const Case &c : cases) {
        // The expected points are totals, so each case needs a new bout with the score back at
        // zero.
        enter(MODE_LOCAL);
        context_get()->soundOn = c.soundOn;
        face_off(c.gap);
        fixture_push_key(SDLK_SPACE);
        // Seven frames cover the whole swing: the stage is expected to be back at 0 afterwards.
        std::set<Mix_Chunk *> heard = heard_over(7);
        SCOPED_TRACE(::testing::Message() << "gap " << c.gap << " sound " << int(c.soundOn));
        EXPECT_EQ(game()->boxer1->score, c.points);
        EXPECT_EQ(heard.count(gPunchHit), c.hit ? 1u : 0u);
        EXPECT_EQ(heard.count(gPunch), c.miss ? 1u : 0u);
        EXPECT_EQ(game()->boxer1->punchStage, 0);
    }
}

TEST_F(FightPlay, APunchIntoAKnockedBackDefenderIsSilent) {
    enter(MODE_LOCAL);
    face_off(0);
    // One more than the six frames run below. At this same gap an ordinary punch scores 2, so the
    // zero score comes from the knock-back and not from the distance.
    game()->boxer2->knockFrames = 7;
    game()->boxer2->knockSpeedX = 0;  // keep it in reach while it is pushed
    game()->boxer2->knockSpeedY = 0;
    fixture_push_key(SDLK_SPACE);
    std::set<Mix_Chunk *> heard = heard_over(6);
    EXPECT_EQ(game()->boxer1->score, 0);
    EXPECT_TRUE(heard.empty());
}

TEST_F(FightPlay, TheBoutEndsWithTheBellAndTheEndScreenGetsTheScores) {
    enter(MODE_LOCAL);
    // With 99 points already on the board, a single frame is enough to end the bout.
    game()->boxer1->score = 99;
    game()->boxer2->score = 12;
    std::set<Mix_Chunk *> heard = heard_over(1);
    EXPECT_EQ(game()->running, 0);
    EXPECT_EQ(heard.count(gBell), 1u);
    fixture_push_key(SDLK_ESCAPE);
    fixture_run_frames(1);
    EXPECT_EQ(game()->pauseState, 0);  // dropped once the bout is over
    // A wall-clock time in seconds; moving it one second into the past makes the end screen due on
    // the next frame without waiting.
    game()->endScreenAt = static_cast<int32_t>(std::time(nullptr)) - 1;
    fixture_run_frames(1);
    // Must stop the test on failure, since the cast below is valid only for the end screen's
    // object.
    ASSERT_EQ(context_state_machine()->currentState, STATE_END_MENU);
    const EndMenuState *end = static_cast<const EndMenuState *>(context_state_machine()->stateObject);
    EXPECT_EQ(end->score1, 99);
    EXPECT_EQ(end->score2, 12);
}

TEST_F(FightPlay, QuitFromThePauseMenuReturnsToTheMainMenu) {
    enter(MODE_CPU);
    // All three keys are queued before one frame, so pausing, moving up to the quitting item and
    // confirming it must work in order within that frame.
    fixture_push_key(SDLK_ESCAPE);
    fixture_push_key(SDLK_UP);
    fixture_push_key(SDLK_RETURN);
    fixture_run_frames(1);
    EXPECT_EQ(context_state_machine()->currentState, STATE_MAIN_MENU);
}

TEST_F(FightPlay, ClosingTheWindowQuits) {
    enter(MODE_LOCAL);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    fixture_run_frames(1);
    EXPECT_EQ(context_state_machine()->currentState, STATE_QUIT);
}

TEST_F(FightPlay, TheComputerWalksAndPunches) {
    // Seeded before the bout is built, so the rand() sequence is the same on each run.
    std::srand(2024);
    enter(MODE_CPU);
    Fighter *cpu = game()->boxer2;
    int32_t x = cpu->x, y = cpu->y;
    bool moved = false, punched = false;
    // Bring the player close and in line so punches come quickly.
    fighter_set_pos_from_unit(40, 54, game()->boxer1);
    for (int frame = 0; frame < 150 && !(moved && punched); ++frame) {
        fixture_run_frames(1);
        // Both flags latch, because a punch stage falls back to 0 after the swing; the loop stops
        // once both have been seen, or after 150 frames.
        moved = moved || cpu->x != x || cpu->y != y;
        punched = punched || cpu->punchStage != 0;
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(punched);
    // The stored distance must match one computed afresh from the final positions, so it may not
    // lag behind the last frame's movement.
    EXPECT_EQ(game()->distance, game_opponents_distance_x(game()->boxer1, game()->boxer2));
}
