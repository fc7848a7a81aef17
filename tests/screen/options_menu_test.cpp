// tests/screen/options_menu_test.cpp — the options screen: texts, settings, previews, the shrunk grid and leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "app/main.hpp"
#include "core/state_machine.hpp"
#include "fight/fighter.hpp"
#include "fight/game.hpp"
#include "media/graphics.hpp"
#include "screens/options_menu.hpp"
#include "support/screen_fixture.hpp"

namespace {

// Checks the options screen through the settings it writes to the shared context, the selected row
// and the pixels drawn. enter_options switches to the screen at once, press feeds keys to its
// input handler without drawing, and render_frame runs a full frame and reads it back. A requested
// screen change waits in nextState until a frame runs, so tests that leave the screen run one
// after the key. While the screen is open the context holds a shrunk grid and the fighter globals
// hold the two previews; leaving must undo both.
constexpr int W = 800;
constexpr int H = 640;
constexpr int ROWS = 5;
// Row tops for a height of 640: 0.3 x 640 = 192 for the first, then 64 px apart down to 0.7 x 640
// = 448.
constexpr int ROW_Y[ROWS] = {192, 256, 320, 384, 448};
// The two boxes meet at x = 400, the middle of the window: the left one covers columns 324 to 399,
// the right one 400 to 475.
constexpr SDL_Rect left_preview = {324, 384, 76, 64};
constexpr SDL_Rect right_preview = {400, 384, 76, 64};

// Valid only while the options screen is current; once a frame has carried out an Escape,
// stateObject belongs to another screen.
OptionsMenuState *menu() { return static_cast<OptionsMenuState *>(context_state_machine()->stateObject); }

bool same_rgb(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

bool same_rect(SDL_Rect a, SDL_Rect b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

bool inside(SDL_Rect inner, SDL_Rect outer) {
    // A width of 0 means the colour was not found, so a preview that is not drawn fails here.
    // Touching the outer edges is allowed.
    return inner.w > 0 && inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// Changes the state without waiting for a frame. Calling it while the screen is already open
// enters it afresh, which the tests use to show new settings.
void enter_options() {
    context_state_machine()->nextState = STATE_OPTIONS;
    state_change(context_state_machine());
}

std::vector<uint32_t> render_frame() {
    fixture_run_frames(1);
    return fixture_read_frame();
}

void press(SDL_Keycode key, int times = 1) {
    for (int i = 0; i < times; ++i) fixture_push_key(key);
    // One call handles all the queued keys. No frame runs, so after Escape or Return on Controls
    // the old screen is still current and only nextState has changed.
    context_state_machine()->handleInput(context_state_machine()->stateObject);
}

// Checks the arrow pair on row `row` (0 to 4), framing the difficulty text's width,
// and that no other row has arrows.
void expect_arrows_on(const std::vector<uint32_t> &frame, int row) {
    // The size is read from the global difficulty text at the time of the check, so it follows a
    // change from Easy to Hard. The text must be loaded, so this works only while the screen is
    // open.
    fixture_expect_arrows(frame, ROW_Y, ROWS, row, option3.width, option3.height);
}

// Checks which colour each preview is drawn in, and that each stays in its own box.
void expect_previews(const std::vector<uint32_t> &frame, SDL_Color left, SDL_Color right) {
    // Searching the whole window is what makes the check strict: one pixel of the colour outside
    // its box stretches the bounding box and fails inside().
    const SDL_Rect everywhere = {0, 0, W, H};
    EXPECT_TRUE(inside(fixture_find_color(frame, left, everywhere), left_preview));
    EXPECT_TRUE(inside(fixture_find_color(frame, right, everywhere), right_preview));
}

}  // namespace

using OptionsScreen = ScreenTest;

TEST_F(OptionsScreen, ShowsTheCurrentSettingsOnEntry) {
    struct Case {
        uint8_t soundOn;
        int32_t difficulty, fightTime;
        const char *sound, *level, *time;
    };
    // The cases differ in all three settings, so a text left over from the first would show up in
    // the second. 75 seconds is one minute and 15, shown as 01:15.
    const Case cases[] = {
        {1, 1, 120, "Sound: On", "Difficulty: Easy", "Time: 02:00"},
        {0, 2, 75, "Sound: Off", "Difficulty: Hard", "Time: 01:15"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        Context *ctx = context_get();
        ctx->soundOn = c.soundOn;
        ctx->difficulty = c.difficulty;
        ctx->fightTime = c.fightTime;
        enter_options();
        EXPECT_EQ(menu()->selected, 1);
        std::vector<uint32_t> frame = render_frame();
        EXPECT_EQ(fixture_text_mismatches(frame, "Options", gFontBigger, text_color_dark, -1, 32), 0);
        // The selected row is dark like the others; on this screen the arrows alone mark the
        // selection.
        EXPECT_EQ(fixture_text_mismatches(frame, c.sound, gFont, text_color_dark, -1, 192), 0);
        EXPECT_EQ(fixture_text_mismatches(frame, c.level, gFont, text_color_dark, -1, 256), 0);
        EXPECT_EQ(fixture_text_mismatches(frame, c.time, gFont, text_color_dark, -1, 320), 0);
    }
}

TEST_F(OptionsScreen, DrawsTheArrowsAndThePreviewsOnTheShrunkGrid) {
    enter_options();
    const Context *ctx = context_get();
    EXPECT_EQ(ctx->unitWidth, 2);
    EXPECT_EQ(ctx->unitHeight, 2);
    // The ring is 134 units wide on either grid: 134 x 2 = 268 here and 134 x 4 = 536 in a fight.
    // Centred, it starts at (800 - 268) / 2 = 266.
    EXPECT_TRUE(same_rect(ctx->ring, SDL_Rect{266, 384, 268, 64}));
    ASSERT_NE(fighter1, nullptr);
    ASSERT_NE(fighter2, nullptr);
    // The previews stand 58 px in from each side of the ring: 266 + 58 = 324 on the left, and 400
    // + 76 = 476 = 534 - 58 on the right.
    EXPECT_EQ(fighter1->x, 324);
    EXPECT_EQ(fighter2->x, 400);
    EXPECT_EQ(fighter1->y, 384);
    EXPECT_EQ(fighter1->width, 76);
    EXPECT_EQ(fighter1->side, 0);
    EXPECT_EQ(fighter2->side, 1);
    std::vector<uint32_t> frame = render_frame();
    expect_arrows_on(frame, 0);
    expect_previews(frame, player1_color, player2_color);
}

TEST_F(OptionsScreen, UpAndDownWrapRoundTheFiveRows) {
    enter_options();
    struct Step {
        SDL_Keycode key;
        int selected;
    };
    // The steps build on each other without entering the screen again, so each expected row
    // depends on the one before. Left must change nothing.
    const Step steps[] = {{SDLK_UP, 5},
                          {SDLK_DOWN, 1},
                          {SDLK_DOWN, 2},
                          {SDLK_DOWN, 3},
                          {SDLK_DOWN, 4},
                          {SDLK_DOWN, 5},
                          {SDLK_DOWN, 1},
                          {SDLK_UP, 5},
                          {SDLK_UP, 4},
                          {SDLK_LEFT, 4}};
    for (const Step &step : steps) {
        fixture_push_key(step.key);
        std::vector<uint32_t> frame = render_frame();
        SCOPED_TRACE("expecting row " + std::to_string(step.selected));
        EXPECT_EQ(menu()->selected, step.selected);
        expect_arrows_on(frame, step.selected - 1);
    }
}

TEST_F(OptionsScreen, AHeldKeyMovesOnce) {
    enter_options();
    fixture_push_key_event(SDL_KEYDOWN, SDLK_DOWN);
    // The last argument marks a key repeat; a Down held through two repeats still moves one row,
    // from 1 to 2.
    fixture_push_key_event(SDL_KEYDOWN, SDLK_DOWN, 1);
    fixture_push_key_event(SDL_KEYDOWN, SDLK_DOWN, 1);
    fixture_push_key_event(SDL_KEYUP, SDLK_DOWN);
    fixture_run_frames(1);
    EXPECT_EQ(menu()->selected, 2);
}

TEST_F(OptionsScreen, ReturnTogglesSoundAndDifficulty) {
    enter_options();
    struct Step {
        int downs;
        uint8_t soundOn;
        int32_t difficulty;
        int y;
        const char *text;
    };
    // The steps are cumulative: downs counts the moves since the previous step, so the last one
    // presses Return again on the difficulty row.
    const Step steps[] = {
        {0, 0, 1, 192, "Sound: Off"},
        {0, 1, 1, 192, "Sound: On"},
        {1, 1, 2, 256, "Difficulty: Hard"},
        {0, 1, 1, 256, "Difficulty: Easy"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.text);
        for (int i = 0; i < step.downs; ++i) fixture_push_key(SDLK_DOWN);
        fixture_push_key(SDLK_RETURN);
        std::vector<uint32_t> frame = render_frame();
        EXPECT_EQ(context_get()->soundOn, step.soundOn);
        EXPECT_EQ(context_get()->difficulty, step.difficulty);
        EXPECT_EQ(fixture_text_mismatches(frame, step.text, gFont, text_color_dark, -1, step.y), 0);
    }
}

TEST_F(OptionsScreen, ReturnCyclesTheFightTime) {
    enter_options();
    press(SDLK_DOWN, 2);
    struct Step {
        int32_t seconds;
        const char *text;
    };
    // Return adds 15 seconds and goes from 120 back to 60. The first step expects 60, so the fight
    // time has to be 120 on entry.
    const Step steps[] = {{60, "Time: 01:00"},
                          {75, "Time: 01:15"},
                          {90, "Time: 01:30"},
                          {105, "Time: 01:45"},
                          {120, "Time: 02:00"},
                          {60, "Time: 01:00"}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.text);
        fixture_push_key(SDLK_RETURN);
        std::vector<uint32_t> frame = render_frame();
        EXPECT_EQ(context_get()->fightTime, step.seconds);
        EXPECT_EQ(fixture_text_mismatches(frame, step.text, gFont, text_color_dark, -1, 320), 0);
    }
}

TEST_F(OptionsScreen, ReturnOnThePreviewsSwapsTheColours) {
    enter_options();
    press(SDLK_DOWN, 3);
    struct Step {
        uint16_t color1, color2;
        SDL_Color left, right;
    };
    // Number 1 stands for player1_color and 2 for player2_color. The second Return swaps them
    // back, so a one-way change would fail.
    const Step steps[] = {{2, 1, player2_color, player1_color}, {1, 2, player1_color, player2_color}};
    for (const Step &step : steps) {
        fixture_push_key(SDLK_RETURN);
        std::vector<uint32_t> frame = render_frame();
        EXPECT_EQ(context_get()->fighter1Color, step.color1);
        EXPECT_EQ(context_get()->fighter2Color, step.color2);
        expect_previews(frame, step.left, step.right);
        expect_arrows_on(frame, 3);
    }
}

TEST_F(OptionsScreen, TheSwappedColoursReachTheNextFight) {
    enter_options();
    press(SDLK_DOWN, 3);
    press(SDLK_RETURN);
    press(SDLK_ESCAPE);
    // Carries out the Escape, so the options screen is left and its previews are gone before the
    // fight is entered.
    fixture_run_frames(1);
    context_get()->gameMode = MODE_CPU;
    context_state_machine()->nextState = STATE_GAME;
    state_change(context_state_machine());
    const Game *game = static_cast<const Game *>(context_state_machine()->stateObject);
    ASSERT_NE(game->boxer1, nullptr);
    // The boxers point to their colour, so the values behind the pointers are compared.
    EXPECT_TRUE(same_rgb(*game->boxer1->color, player2_color));
    EXPECT_TRUE(same_rgb(*game->boxer2->color, player1_color));
}

TEST_F(OptionsScreen, TheControlsRowBelowThePreviewsOpensTheControlsScreenAndLeadsBack) {
    enter_options();
    std::vector<uint32_t> frame = render_frame();
    EXPECT_EQ(fixture_text_mismatches(frame, "Controls", gFont, text_color_dark, -1, 448), 0);
    // Up from the first row wraps to the fifth, the Controls row.
    press(SDLK_UP);
    frame = render_frame();
    expect_arrows_on(frame, 4);
    expect_previews(frame, player1_color, player2_color);  // the row above is untouched
    press(SDLK_RETURN);
    // Return on this row must not reach the colour swap of the row above.
    EXPECT_EQ(context_get()->fighter1Color, 1);
    fixture_run_frames(1);
    ASSERT_EQ(context_state_machine()->currentState, STATE_CONTROLS);
    EXPECT_EQ(fighter1, nullptr);  // the options screen was left as by Escape
    EXPECT_EQ(context_get()->unitWidth, 4);
    fixture_push_key(SDLK_ESCAPE);
    fixture_run_frames(1);
    ASSERT_EQ(context_state_machine()->currentState, STATE_OPTIONS);
    // Coming back from the controls screen selects the row that opened it, unlike an entry from
    // the main menu, which is checked at the end.
    EXPECT_EQ(menu()->selected, 5);
    frame = render_frame();
    expect_arrows_on(frame, 4);
    // From the main menu the options screen still opens on its first row.
    press(SDLK_ESCAPE);
    // The frame completes the switch to the main menu; without it the options screen would be
    // entered again from itself.
    fixture_run_frames(1);
    enter_options();
    EXPECT_EQ(menu()->selected, 1);
}

TEST_F(OptionsScreen, EscapeGoesBackAndRestoresTheGrid) {
    enter_options();
    press(SDLK_ESCAPE);
    // Escape only records the request; the grid, the fighters and the textures are checked after
    // the frame that carries it out.
    EXPECT_EQ(context_state_machine()->nextState, STATE_MAIN_MENU);
    fixture_run_frames(1);
    const Context *ctx = context_get();
    EXPECT_EQ(context_state_machine()->currentState, STATE_MAIN_MENU);
    EXPECT_EQ(ctx->unitWidth, 4);
    EXPECT_EQ(ctx->unitHeight, 5);
    // Back at full size the ring is 134 x 4 = 536 wide and 96 x 5 = 480 high.
    EXPECT_TRUE(same_rect(ctx->ring, SDL_Rect{132, 80, 536, 480}));
    EXPECT_EQ(fighter1, nullptr);
    EXPECT_EQ(fighter2, nullptr);
    for (const Texture *texture : {&title, &option1, &option3, &option4}) EXPECT_EQ(texture->texture, nullptr);
}

TEST_F(OptionsScreen, SettingsOutliveTheScreen) {
    enter_options();
    press(SDLK_RETURN);  // sound off
    press(SDLK_DOWN);
    press(SDLK_RETURN);  // hard
    press(SDLK_DOWN);
    press(SDLK_RETURN);  // 60 s
    press(SDLK_ESCAPE);
    fixture_run_frames(1);
    // The texts are made again on entry, so they can match only if the choices were kept outside
    // the screen.
    enter_options();
    std::vector<uint32_t> frame = render_frame();
    EXPECT_EQ(fixture_text_mismatches(frame, "Sound: Off", gFont, text_color_dark, -1, 192), 0);
    EXPECT_EQ(fixture_text_mismatches(frame, "Difficulty: Hard", gFont, text_color_dark, -1, 256), 0);
    EXPECT_EQ(fixture_text_mismatches(frame, "Time: 01:00", gFont, text_color_dark, -1, 320), 0);
}

TEST_F(OptionsScreen, ClosingTheWindowQuits) {
    enter_options();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Queued behind the quit, so the selection staying at 1 shows that handling stopped there.
    fixture_push_key(SDLK_DOWN);
    context_state_machine()->handleInput(context_state_machine()->stateObject);
    EXPECT_EQ(context_state_machine()->nextState, STATE_QUIT);
    EXPECT_EQ(menu()->selected, 1);
    // Withdraws the quit request so that it does not outlast the test.
    context_state_machine()->nextState = STATE_NONE;
}

TEST_F(OptionsScreen, SaysWhatEachDifficultyDoesBelowThePreviews) {
    struct Step {
        int32_t difficulty;
        const char *hint;
    };
    // The third step returns to Easy, to show that the hint is replaced in both directions.
    const Step steps[] = {
        {1, "Easy: plans by chance, punches at random"},
        {2, "Hard: reacts fast, aims, seldom wastes a punch"},
        {1, "Easy: plans by chance, punches at random"},
    };
    enter_options();
    press(SDLK_DOWN);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.hint);
        EXPECT_EQ(context_get()->difficulty, step.difficulty);
        std::vector<uint32_t> frame = render_frame();
        // The product is taken first: 640 x 8 / 10 = 512. Written as 8 / 10 x H, integer division
        // would give 0.
        EXPECT_EQ(fixture_text_mismatches(frame, step.hint, gFontSmaller, text_color_dark, -1, H * 8 / 10), 0);
        // The line stands on its own, clear of the rows above it.
        SDL_Rect drawn = fixture_drawn_in(frame, SDL_Rect{0, H * 8 / 10 - 6, W, 6});
        EXPECT_EQ(drawn.w, 0);
        expect_arrows_on(frame, 1);
        // Pressed after the checks, to set up the next step: the difficulty row is still selected,
        // so Return flips between 1 and 2.
        press(SDLK_RETURN);
    }
}

namespace {

struct WindowSize {
    int width, height;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WindowSize; otherwise a failure prints the raw bytes of the size.
void PrintTo(const WindowSize &size, std::ostream *out) { *out << size.width << " x " << size.height; }

// ScreenTest is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class OptionsScreenSizes : public ScreenTest, public ::testing::WithParamInterface<WindowSize> {
  protected:
    int width() const override { return GetParam().width; }
    int height() const override { return GetParam().height; }
};

}  // namespace

// The previews' whole-pixel grid reaches past 0.7 H at some heights (900 and 600 px):
// the Controls row and its arrows then start below them, never over them.
TEST_P(OptionsScreenSizes, TheControlsRowNeverTouchesThePreviews) {
    enter_options();
    const SDL_Rect ring = context_get()->ring;
    const int previewsBottom = ring.y + ring.h;
    // The expected top is the lower of the two limits. At 640 px they coincide, 448 and 384 + 64;
    // at 600 px 0.7 H is only 420, and the bottom of the previews decides.
    const int rowY = std::max(static_cast<int>(context_get()->windowHeight * 0.7), previewsBottom);
    // Selects the Controls row, so that its arrows are drawn and measured along with the text.
    press(SDLK_UP);
    ASSERT_EQ(menu()->selected, 5);
    const std::vector<uint32_t> frame = render_frame();
    const int w = context_get()->windowWidth;
    EXPECT_EQ(fixture_text_mismatches(frame, "Controls", gFont, text_color_dark, -1, rowY), 0);
    // Nothing of the row's text or arrows above where the previews end.
    const SDL_Rect row = fixture_drawn_in(frame, SDL_Rect{0, rowY, w, controls_row.height});
    ASSERT_GT(row.w, 0);
    EXPECT_GE(row.y, previewsBottom);
    const SDL_Rect colours[2] = {
        fixture_find_color(frame, player1_color, SDL_Rect{0, 0, w, context_get()->windowHeight}),
        fixture_find_color(frame, player2_color, SDL_Rect{0, 0, w, context_get()->windowHeight}),
    };
    for (const SDL_Rect &preview : colours) {
        ASSERT_GT(preview.w, 0);
        // y + h is the first line below the preview, so the row may start exactly there.
        EXPECT_LE(preview.y + preview.h, row.y);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OptionsScreenSizes,
                         ::testing::Values(WindowSize{800, 640}, WindowSize{1600, 900}, WindowSize{800, 600},
                                           WindowSize{1920, 1080}),
                         [](const ::testing::TestParamInfo<WindowSize> &param) {
                             // Test names may hold only letters, digits and underscores, hence an
                             // x between the numbers, as in 1600x900.
                             return std::to_string(param.param.width) + "x" + std::to_string(param.param.height);
                         });
