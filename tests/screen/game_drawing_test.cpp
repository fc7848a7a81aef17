// tests/screen/game_drawing_test.cpp — what the fight's drawing keeps from frame to frame belongs to the bout and goes
// with it.
#include <gtest/gtest.h>

#include <SDL.h>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "fight/game.hpp"
#include "media/window.hpp"
#include "net/messages.hpp"
#include "support/screen_fixture.hpp"

namespace {

class GameDrawingTest : public ScreenTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        fixture_choose_renderer(GetParam());
        ScreenTest::SetUp();
    }
    void TearDown() override {
        ScreenTest::TearDown();
        fixture_choose_renderer(false);
    }
    Game *game() { return static_cast<Game *>(context_state_machine()->stateObject); }
};

}  // namespace

// A bout drawn running and then paused has made its texts and learnt the
// ring's colour; leaving it must destroy every kept texture and forget all it
// learnt, or the next bout would build on another bout's frame and renderer.
TEST_P(GameDrawingTest, UnloadEmptiesEverythingTheDrawingKept) {
    context_get()->gameMode = MODE_LOCAL;
    context_state_machine()->nextState = STATE_GAME;
    state_change(context_state_machine());
    fixture_run_frames(2);
    fixture_push_key(SDLK_ESCAPE);
    fixture_run_frames(1);
    ASSERT_EQ(game()->pauseState, PAUSED_HERE);

    const GameDrawing &drawing = game()->drawing;
    for (GameText slot : {GAME_TEXT_CLOCK, GAME_TEXT_SCORE_1, GAME_TEXT_SCORE_2, GAME_TEXT_PAUSE_TITLE}) {
        EXPECT_NE(drawing.texts[slot].texture.texture, nullptr) << "slot " << slot;
    }
    EXPECT_EQ(drawing.ringShade.renderer, gRenderer);

    game_unload(game());
    for (int slot = 0; slot < GAME_TEXT_SLOTS; ++slot) {
        SCOPED_TRACE(::testing::Message() << "slot " << slot);
        EXPECT_EQ(drawing.texts[slot].texture.texture, nullptr);
        EXPECT_STREQ(drawing.texts[slot].text, "");
    }
    EXPECT_EQ(drawing.ringShade.renderer, nullptr);
    EXPECT_EQ(drawing.veils.renderer, nullptr);
    EXPECT_EQ(drawing.veils.count, 0);
    EXPECT_EQ(drawing.lastScene.renderer, nullptr);
    // The state machine unloads the screen once more at teardown.
    game_load(game());
}

INSTANTIATE_TEST_SUITE_P(Renderers, GameDrawingTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &param) { return param.param ? "Software" : "Gl"; });
