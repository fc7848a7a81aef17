// tests/screen/frame_repeat_test.cpp — a frame like the one shown is neither drawn nor presented again, and every
// change of what or where it shows, a window event, or a second gone by brings a whole frame back.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "media/graphics.hpp"
#include "media/window.hpp"
#include "screens/main_menu.hpp"
#include "support/screen_fixture.hpp"

namespace {

const SDL_Color red = {200, 0, 0, 255};

class FrameRepeat : public ScreenTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        fixture_choose_renderer(GetParam());
        ScreenTest::SetUp();
        fixture_settle_window();
    }

    void TearDown() override {
        ScreenTest::TearDown();
        fixture_choose_renderer(false);
    }

    // One frame of a screen that describes its frame as `signature` and fills the window with `color`.
    static bool draw(const char *signature, SDL_Color color) {
        if (graphics_frame_repeats(signature)) return false;
        graphics_set_draw_color(color);
        SDL_RenderClear(gRenderer);
        graphics_present();
        return true;
    }

    // Paints the frame being drawn red without presenting it, as a test's own drawing would.
    static void scribble() {
        graphics_set_draw_color(red);
        SDL_RenderFillRect(gRenderer, nullptr);
    }
};

TEST_P(FrameRepeat, SameFrameIsNotDrawnAgainUntilSomethingChanges) {
    EXPECT_TRUE(draw("a", bg_color_menus)) << "the first frame";
    EXPECT_FALSE(draw("a", bg_color_menus)) << "the same frame again";
    EXPECT_TRUE(draw("b", game_bg_color)) << "another signature";
    EXPECT_TRUE(draw("a", bg_color_menus)) << "back to the first";

    // A frame presented without a signature is some other frame.
    graphics_present();
    EXPECT_TRUE(draw("a", bg_color_menus)) << "after a frame no screen described";

    graphics_forget_frame();
    EXPECT_TRUE(draw("a", bg_color_menus)) << "after the frame was forgotten";

    // A scaled frame covers the output otherwise.
    const Context *ctx = context_get();
    ASSERT_EQ(SDL_RenderSetLogicalSize(gRenderer, ctx->windowWidth / 2, ctx->windowHeight / 2), 0);
    EXPECT_TRUE(draw("a", bg_color_menus)) << "at another scale";
    ASSERT_EQ(SDL_RenderSetLogicalSize(gRenderer, ctx->windowWidth, ctx->windowHeight), 0);
    EXPECT_TRUE(draw("a", bg_color_menus)) << "at the first scale again";
    EXPECT_FALSE(draw("a", bg_color_menus));
}

TEST_P(FrameRepeat, WindowEventsAndTimeBringTheWholeFrameBack) {
    EXPECT_TRUE(draw("a", bg_color_menus));
    EXPECT_FALSE(draw("a", bg_color_menus));

    // A window uncovered may have lost its pixels, and for a while after it
    // the window manager may still be moving things.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(gWindow);
    ASSERT_EQ(SDL_PushEvent(&exposed), 1);
    EXPECT_TRUE(draw("a", bg_color_menus)) << "right after the window event";
    EXPECT_TRUE(draw("a", bg_color_menus)) << "still soon after it";
    fixture_settle_window();
    EXPECT_FALSE(draw("a", bg_color_menus)) << "once it settled, the frame drawn last is still shown";

    // Once a second the frame is drawn whole anyway.
    SDL_Delay(1100);
    EXPECT_TRUE(draw("a", bg_color_menus)) << "a second later";
    EXPECT_FALSE(draw("a", bg_color_menus));
}

// Through a real screen: a repeated frame leaves the window alone (a test's
// red paint stays in it), and a change of the selection is drawn at once.
TEST_P(FrameRepeat, MainMenuRedrawsOnlyWhatChanged) {
    StateMachine *machine = context_state_machine();
    ASSERT_EQ(machine->currentState, STATE_MAIN_MENU);
    machine->render(machine->stateObject);
    const std::vector<uint32_t> menu = fixture_read_frame();
    EXPECT_EQ(fixture_pixel(menu, 1, 1).g, bg_color_menus.g);

    scribble();
    machine->render(machine->stateObject);
    const SDL_Color kept = fixture_pixel(fixture_read_frame(), 1, 1);
    EXPECT_EQ(kept.r, red.r) << "a frame like the last one was drawn again";

    static_cast<MainMenuState *>(machine->stateObject)->selected = 2;
    machine->render(machine->stateObject);
    const std::vector<uint32_t> second = fixture_read_frame();
    EXPECT_EQ(fixture_pixel(second, 1, 1).r, bg_color_menus.r) << "the new selection was not drawn";
    EXPECT_NE(second, menu) << "the arrows did not move";
}

// The controls screen makes its key names again when the keyboard's layout
// changes, and the frame after it is drawn.
TEST_P(FrameRepeat, ControlsRedrawAfterALayoutChange) {
    StateMachine *machine = context_state_machine();
    machine->nextState = STATE_CONTROLS;
    state_change(machine);
    ASSERT_EQ(machine->currentState, STATE_CONTROLS);
    fixture_settle_window();
    machine->render(machine->stateObject);
    scribble();
    machine->render(machine->stateObject);
    EXPECT_EQ(fixture_pixel(fixture_read_frame(), 1, 1).r, red.r) << "a still frame was drawn again";

    SDL_Event changed{};
    changed.type = SDL_KEYMAPCHANGED;
    ASSERT_EQ(SDL_PushEvent(&changed), 1);
    machine->handleInput(machine->stateObject);
    machine->render(machine->stateObject);
    EXPECT_EQ(fixture_pixel(fixture_read_frame(), 1, 1).g, bg_color_menus.g) << "the new key names were not drawn";
}

INSTANTIATE_TEST_SUITE_P(Renderers, FrameRepeat, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &param) { return param.param ? "Software" : "Gl"; });

}  // namespace
