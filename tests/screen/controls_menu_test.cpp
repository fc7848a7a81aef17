// tests/screen/controls_menu_test.cpp — the controls screen: the table shown, binding, swapping, cancelling, reset,
// leaving.
#include <gtest/gtest.h>

#include <vector>

#include "core/context.hpp"
#include "media/keymap.hpp"
#include "core/state_machine.hpp"
#include "media/graphics.hpp"
#include "screens/controls_menu.hpp"
#include "support/screen_fixture.hpp"

namespace {

constexpr int W = 800;
constexpr int H = 640;
// The left edges at which the tests look for labels, keys and pad buttons. They repeat the
// screen's layout, so moving a column there means changing it here.
constexpr int LABEL_X = 80;
constexpr int KEY_X = 304;
constexpr int PAD_X = 512;

// Row 1 to CONTROLS_ROWS: the action rows under their headings, pause after a blank line, then the reset row.
int line_of_row(int row) { return row <= 5 ? row : row <= 10 ? row + 1 : row + 2; }
int line_y(int line) { return static_cast<int>(H * (0.15 + 0.051 * line)); }
int row_y(int row) { return line_y(line_of_row(row)); }

// The cast holds only while the controls screen is the current state. The object is looked up on
// each call, so no pointer is kept over a new entry.
ControlsMenuState *menu() { return static_cast<ControlsMenuState *>(context_state_machine()->stateObject); }

// Goes straight to the screen without passing through the options. Tests with several cases call
// it again for each, which puts the selection back on the first row.
void enter_controls() {
    context_state_machine()->nextState = STATE_CONTROLS;
    state_change(context_state_machine());
}

// The one frame takes all queued input and draws the result, so keys pushed before the call
// already show in the picture returned.
std::vector<uint32_t> frame() {
    fixture_run_frames(1);
    return fixture_read_frame();
}

int key_text_mismatches(const std::vector<uint32_t> &shot, int action, const char *text,
                        SDL_Color color = text_color_dark) {
    // Actions count from 0 and rows from 1, hence the added one. A result of 0 means that the text
    // stands there exactly.
    return fixture_text_mismatches(shot, text, gFont, color, KEY_X, row_y(action + 1));
}

// The arrows stand left of the labels and right of the pad column on the selected row only.
void expect_arrows_on(const std::vector<uint32_t> &shot, int row) {
    // Stops before the last row: the reset text is centred, so its arrows stand elsewhere and the
    // reset test looks for them itself.
    for (int r = 1; r < CONTROLS_ROWS; ++r) {
        // The strips cover x from 0 to 70 and from 730 to 800. They keep 10 pixels away from the
        // columns, so that a label or a button name is not taken for an arrow.
        const SDL_Rect left = fixture_drawn_in(shot, SDL_Rect{0, row_y(r), LABEL_X - 10, 20});
        const SDL_Rect right = fixture_drawn_in(shot, SDL_Rect{W - LABEL_X + 10, row_y(r), LABEL_X - 10, 20});
        EXPECT_EQ(left.w > 0, r == row) << "row " << r;
        EXPECT_EQ(right.w > 0, r == row) << "row " << r;
    }
}

// Presses Return on a row reached from the first with Down, then a key at `position` typing `typed`.
void bind_row(int row, SDL_Keycode typed, SDL_Scancode position) {
    // Presses Down row - 1 times, so the first row must be selected. With row 1 it presses nothing
    // and binds whichever row is selected, which the reset test uses.
    for (int i = 1; i < row; ++i) fixture_push_key(SDLK_DOWN);
    fixture_push_key(SDLK_RETURN);
    fixture_run_frames(1);
    // The frame before this lets the wait begin, so a failure here is told apart from a key that
    // was not bound. A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(menu()->waiting, 1);
    fixture_push_key_at(SDL_KEYDOWN, typed, position);
    fixture_push_key_at(SDL_KEYUP, typed, position);
    fixture_run_frames(1);
}

class ControlsScreen : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The keymap is global and outlives a test. It is reset on the way in, because the tests
        // expect the default keys, and on the way out, so that bindings made here do not reach
        // other tests.
        keymap_reset(&keymap);
    }
    void TearDown() override {
        keymap_reset(&keymap);
        ScreenTest::TearDown();
    }
};

}  // namespace

TEST_F(ControlsScreen, ShowsEveryActionWithItsKeyAndPadButton) {
    enter_controls();
    EXPECT_EQ(menu()->selected, 1);
    EXPECT_EQ(menu()->waiting, 0);
    std::vector<uint32_t> shot = frame();
    EXPECT_EQ(fixture_text_mismatches(shot, "Controls", gFontBigger, text_color_dark, -1, 19), 0);
    EXPECT_EQ(fixture_text_mismatches(shot, "Player 1", gFont, text_color_red, LABEL_X, line_y(0)), 0);
    EXPECT_EQ(fixture_text_mismatches(shot, "Player 2", gFont, text_color_red, LABEL_X, line_y(6)), 0);
    struct Row {
        int action;
        const char *label, *key;
    };
    // A sample of seven actions from both players and pause, out of order; the row is worked out
    // from the action. The key names are those of the defaults.
    const Row rows[] = {
        {KEYMAP_P1_UP, "Walk up", "Up"},
        {KEYMAP_P1_PUNCH, "Punch", "Space"},
        {KEYMAP_P2_UP, "Walk up", "W"},
        {KEYMAP_P2_LEFT, "Walk left", "A"},
        {KEYMAP_P2_PUNCH, "Punch", "Tab"},
        {KEYMAP_PAUSE, "Pause", "Escape"},
        {KEYMAP_P1_RIGHT, "Walk right", "Right"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(keymap_setting_name(row.action));
        EXPECT_EQ(fixture_text_mismatches(shot, row.label, gFont, text_color_dark, LABEL_X, row_y(row.action + 1)), 0);
        EXPECT_EQ(key_text_mismatches(shot, row.action, row.key), 0);
        // The pad's button stands in its own column, fainter than the keys.
        const SDL_Rect pad = fixture_drawn_in(shot, SDL_Rect{PAD_X, row_y(row.action + 1), W - PAD_X - 70, 25});
        // The strip ends at x = 730, where the arrow's strip begins, so an arrow cannot pass for a
        // button. The name itself is not compared: something must be drawn, and none of it in the
        // dark colour of the keys.
        EXPECT_GT(pad.w, 0);
        EXPECT_EQ(fixture_find_color(shot, text_color_dark, pad).w, 0);
    }
    EXPECT_EQ(fixture_text_mismatches(shot, "Reset to defaults", gFont, text_color_dark, -1, row_y(CONTROLS_ROWS)), 0);
    EXPECT_EQ(fixture_text_mismatches(
                  shot, "Return changes a key   Escape goes back", gFontSmaller, text_color_dark, -1, H * 94 / 100),
              0);
    expect_arrows_on(shot, 1);
}

TEST_F(ControlsScreen, ReturnWaitsAndTheNextKeyIsBoundByItsPosition) {
    enter_controls();
    fixture_push_key(SDLK_DOWN, false);
    fixture_push_key_event(SDL_KEYUP, SDLK_DOWN);
    // With the single press above these make five steps, from row 1 to row 6, the first of player
    // 2. The release sent separately must not move the selection.
    for (int i = 0; i < 4; ++i) fixture_push_key(SDLK_DOWN);
    fixture_push_key(SDLK_RETURN);
    std::vector<uint32_t> shot = frame();
    ASSERT_EQ(menu()->selected, 6);
    EXPECT_EQ(menu()->waiting, 1);
    EXPECT_EQ(key_text_mismatches(shot, KEYMAP_P2_UP, "Press a key", text_color_red), 0);
    EXPECT_EQ(
        fixture_text_mismatches(
            shot, "Press the new key   Escape keeps the old one", gFontSmaller, text_color_dark, -1, H * 94 / 100),
        0);
    expect_arrows_on(shot, 6);

    // Releases and repeats are no new key; of a key pressed only its position counts, not what it types.
    fixture_push_key_event(SDL_KEYUP, SDLK_i);
    fixture_push_key_event(SDL_KEYDOWN, SDLK_i, 1);
    fixture_run_frames(1);
    EXPECT_EQ(menu()->waiting, 1);
    fixture_push_key_at(SDL_KEYDOWN, SDLK_z, SDL_SCANCODE_I);
    shot = frame();
    EXPECT_EQ(menu()->waiting, 0);
    EXPECT_EQ(keymap.keys[KEYMAP_P2_UP], SDL_SCANCODE_I);
    // The name shown follows the stored position too: the key typed z, yet the row reads I.
    EXPECT_EQ(key_text_mismatches(shot, KEYMAP_P2_UP, "I"), 0);
    EXPECT_EQ(menu()->selected, 6);
    EXPECT_EQ(context_state_machine()->currentState, STATE_CONTROLS);
}

// Return, Escape, F11 and the pause menu's Up and Down keep their meaning in a
// bout, so an action that may not take one of them is refused it with a line
// in place of the help, and goes on waiting; the next key takes the line away.
TEST_F(ControlsScreen, AKeyTheActionMayNotHoldIsRefusedWithALineAndTheWaitGoesOn) {
    struct Case {
        int row;
        SDL_Keycode typed;
        const char *line;
    };
    // Rows are actions plus one. The first three keys are refused for what they are, the last for
    // what the swap would do to the other action.
    const Case cases[] = {
        {KEYMAP_P1_PUNCH + 1, SDLK_RETURN, "Return only chooses in the menus"},
        {KEYMAP_PAUSE + 1, SDLK_RETURN, "Return only chooses in the menus"},
        {KEYMAP_PAUSE + 1, SDLK_DOWN, "Down moves through the pause menu"},
        // A swap would hand player 1's punch the Escape that pause gives up.
        {KEYMAP_PAUSE + 1, SDLK_SPACE, "Space is player 1's Punch, which cannot move to Escape"},
    };
    // The refusal replaces the help on the same line: 640 * 94 / 100 is 601 in whole numbers.
    const int helpY = H * 94 / 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        keymap_reset(&keymap);
        enter_controls();
        for (int i = 1; i < c.row; ++i) fixture_push_key(SDLK_DOWN);
        fixture_push_key(SDLK_RETURN);
        // Return and the refused key are queued together and taken in one frame, so the wait must
        // already hold for the next event of the same frame. In the first two cases the second
        // Return must not count as choosing the row.
        fixture_push_key(c.typed);
        std::vector<uint32_t> shot = frame();
        EXPECT_EQ(menu()->waiting, 1);
        // Checks all actions and not just the chosen one, since a swap half carried out would show
        // in the other action.
        for (int action = 0; action < KEYMAP_ACTIONS; ++action) EXPECT_EQ(keymap.keys[action], keymap_default(action));
        EXPECT_EQ(fixture_text_mismatches(shot, c.line, gFontSmaller, text_color_red, -1, helpY), 0);
        EXPECT_EQ(key_text_mismatches(shot, c.row - 1, "Press a key", text_color_red), 0);

        // The wait is still on, so this key is bound without another Return.
        fixture_push_key_at(SDL_KEYDOWN, SDLK_i, SDL_SCANCODE_I);
        shot = frame();
        EXPECT_EQ(menu()->waiting, 0);
        EXPECT_EQ(keymap.keys[c.row - 1], SDL_SCANCODE_I);
        EXPECT_EQ(key_text_mismatches(shot, c.row - 1, "I"), 0);
        EXPECT_EQ(fixture_text_mismatches(
                      shot, "Return changes a key   Escape goes back", gFontSmaller, text_color_dark, -1, helpY),
                  0);
    }
}

TEST_F(ControlsScreen, AKeyHeldByAnotherActionSwapsWithIt) {
    struct Case {
        int row;
        SDL_Keycode typed;
        SDL_Scancode position;
        int other;
        const char *key, *otherKey;
    };
    // Each case gives the key pressed, the action that holds it by default, and the names both
    // rows must show afterwards. Tab on player 1's punch leaves Space to player 2's punch.
    const Case cases[] = {
        {KEYMAP_P1_PUNCH + 1, SDLK_TAB, SDL_SCANCODE_TAB, KEYMAP_P2_PUNCH, "Tab", "Space"},
        {KEYMAP_P2_PUNCH + 1, SDLK_UP, SDL_SCANCODE_UP, KEYMAP_P1_UP, "Up", "Tab"},
        {KEYMAP_P2_DOWN + 1, SDLK_w, SDL_SCANCODE_W, KEYMAP_P2_UP, "W", "S"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(keymap_setting_name(c.row - 1));
        // The expected names assume a swap between two defaults, so the swap of the case before
        // has to be undone first.
        keymap_reset(&keymap);
        enter_controls();
        bind_row(c.row, c.typed, c.position);
        std::vector<uint32_t> shot = frame();
        EXPECT_EQ(key_text_mismatches(shot, c.row - 1, c.key), 0);
        EXPECT_EQ(key_text_mismatches(shot, c.other, c.otherKey), 0);
        // The other action receives the key that the chosen row held before, which is its default
        // after the reset above.
        EXPECT_EQ(keymap.keys[c.other], keymap_default(c.row - 1));
        // Compares each pair once: after a swap no two actions may share a key.
        for (int a = 0; a < KEYMAP_ACTIONS; ++a) {
            for (int b = a + 1; b < KEYMAP_ACTIONS; ++b) EXPECT_NE(keymap.keys[a], keymap.keys[b]);
        }
    }
}

TEST_F(ControlsScreen, EscapeWhileWaitingKeepsTheOldKeyAndOnlyThenLeaves) {
    enter_controls();
    fixture_push_key(SDLK_RETURN);
    fixture_run_frames(1);
    ASSERT_EQ(menu()->waiting, 1);
    // The same key has two meanings here. While waiting it only ends the wait, and the screen
    // stays; pressed again without a wait, it goes back to the options.
    fixture_push_key(SDLK_ESCAPE);
    std::vector<uint32_t> shot = frame();
    EXPECT_EQ(menu()->waiting, 0);
    EXPECT_EQ(context_state_machine()->currentState, STATE_CONTROLS);
    for (int action = 0; action < KEYMAP_ACTIONS; ++action) EXPECT_EQ(keymap.keys[action], keymap_default(action));
    EXPECT_EQ(key_text_mismatches(shot, KEYMAP_P1_UP, "Up"), 0);
    fixture_push_key(SDLK_ESCAPE);
    fixture_run_frames(1);
    EXPECT_EQ(context_state_machine()->currentState, STATE_OPTIONS);
}

TEST_F(ControlsScreen, ResetRestoresEveryDefault) {
    enter_controls();
    // Two changes of different kinds are made for the reset to undo: L is a plain binding, while
    // the Space below is taken from player 1's punch by a swap.
    bind_row(KEYMAP_P2_RIGHT + 1, SDLK_l, SDL_SCANCODE_L);
    // No frame is run here; the frame inside bind_row takes this Up ahead of its Return.
    fixture_push_key(SDLK_UP);
    bind_row(1, SDLK_SPACE, SDL_SCANCODE_SPACE);  // the row above, reached again from there
    ASSERT_EQ(keymap.keys[KEYMAP_P2_RIGHT], SDL_SCANCODE_L);
    // Up from the first row wraps to the reset row.
    while (menu()->selected != 1) {
        fixture_push_key(SDLK_UP);
        fixture_run_frames(1);
    }
    // One step further up from the first row, to the reset row at the end.
    fixture_push_key(SDLK_UP);
    std::vector<uint32_t> shot = frame();
    ASSERT_EQ(menu()->selected, CONTROLS_ROW_RESET);
    const Texture &reset = menu()->reset;
    // The strip ends two pixels left of the centred text, so that only an arrow can be found in it
    // and not the text itself.
    const SDL_Rect beside = fixture_drawn_in(shot, SDL_Rect{0, row_y(CONTROLS_ROWS), (W - reset.width) / 2 - 2, 20});
    EXPECT_GT(beside.w, 0) << "no arrow beside the reset row";
    fixture_push_key(SDLK_RETURN);
    shot = frame();
    // Return on this row acts at once and does not wait for a key.
    EXPECT_EQ(menu()->waiting, 0);
    for (int action = 0; action < KEYMAP_ACTIONS; ++action) EXPECT_EQ(keymap.keys[action], keymap_default(action));
    EXPECT_EQ(key_text_mismatches(shot, KEYMAP_P2_RIGHT, "D"), 0);
    EXPECT_EQ(key_text_mismatches(shot, KEYMAP_P1_UP, "Up"), 0);
    EXPECT_EQ(key_text_mismatches(shot, KEYMAP_P1_PUNCH, "Space"), 0);
}

TEST_F(ControlsScreen, ClosingTheWindowQuitsEvenWhileWaiting) {
    enter_controls();
    fixture_push_key(SDLK_RETURN);
    fixture_run_frames(1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Queued ahead of the K, so the key arrives when the quit has already been seen and must not
    // be bound.
    SDL_PushEvent(&quit);
    fixture_push_key_at(SDL_KEYDOWN, SDLK_k, SDL_SCANCODE_K);
    // Input is handled directly instead of through a frame, so that the requested state can be
    // read before a state change carries it out.
    context_state_machine()->handleInput(context_state_machine()->stateObject);
    EXPECT_EQ(context_state_machine()->nextState, STATE_QUIT);
    // The first row was the one waiting, so this is the key that K would have replaced.
    EXPECT_EQ(keymap.keys[KEYMAP_P1_UP], SDL_SCANCODE_UP);
    // Withdraws the request, so that the quit is not carried out after the test.
    context_state_machine()->nextState = STATE_NONE;
}
