// tests/screen/pause_keys_test.cpp — the pause menu stays usable whatever keys the settings file asks for.
#include <gtest/gtest.h>

#include <string>

#include "core/context.hpp"
#include "media/keymap.hpp"
#include "media/settings.hpp"
#include "core/state_machine.hpp"
#include "fight/game.hpp"
#include "net/messages.hpp"
#include "support/screen_fixture.hpp"

namespace {

class PauseKeys : public ScreenTest {
  protected:
    void TearDown() override {
        settings_forget();
        keymap_reset(&keymap);
        ScreenTest::TearDown();
    }
    Game *game() { return static_cast<Game *>(context_state_machine()->stateObject); }
};

}  // namespace

// Every key the menus and the window own asked for by some action, and the
// punches on the pause menu's own Up and Down.
TEST_F(PauseKeys, TheWorstBindingsAFileCanAskForLeaveThePauseMenuUsable) {
    struct Entry {
        const char *setting, *value;
        bool refused;
    };
    const Entry file[] = {
        {"keys.player1.up", "Return", true},
        {"keys.player1.down", "Escape", true},
        {"keys.player1.punch", "Down", false},  // player 1's walk down takes Space
        {"keys.player2.up", "F11", true},
        {"keys.player2.punch", "Up", false},  // player 1's walk up takes Tab
        {"keys.pause", "Return", true},
    };
    settings_forget();
    for (const Entry &entry : file) ASSERT_EQ(settings_set(entry.setting, entry.value), 1) << entry.setting;
    ::testing::internal::CaptureStdout();
    keymap_load_settings(&keymap);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // One line for each refused action, which keeps its default.
    int lines = 0;
    for (char c : printed) lines += c == '\n';
    int refused = 0;
    for (const Entry &entry : file) {
        refused += entry.refused;
        EXPECT_EQ(printed.find(std::string("of ") + entry.setting + " is refused") != std::string::npos, entry.refused)
            << printed;
    }
    EXPECT_EQ(lines, refused) << printed;
    EXPECT_EQ(keymap.keys[KEYMAP_PAUSE], SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(keymap.keys[KEYMAP_P2_UP], SDL_SCANCODE_W);
    EXPECT_EQ(keymap.keys[KEYMAP_P1_PUNCH], SDL_SCANCODE_DOWN);
    EXPECT_EQ(keymap.keys[KEYMAP_P2_PUNCH], SDL_SCANCODE_UP);
    EXPECT_EQ(keymap.keys[KEYMAP_P1_UP], SDL_SCANCODE_TAB);
    EXPECT_EQ(keymap.keys[KEYMAP_P1_DOWN], SDL_SCANCODE_SPACE);

    context_get()->gameMode = MODE_LOCAL;
    context_state_machine()->nextState = STATE_GAME;
    state_change(context_state_machine());
    Fighter *b1 = game()->boxer1;
    Fighter *b2 = game()->boxer2;

    // Escape pauses; in the menu Up and Down only move, though they punch in play.
    fixture_push_key(SDLK_ESCAPE);
    fixture_push_key(SDLK_DOWN);
    fixture_run_frames(1);
    ASSERT_EQ(game()->pauseState, PAUSED_HERE);
    EXPECT_EQ(game()->pauseItem, 2);
    fixture_push_key(SDLK_UP);
    fixture_push_key(SDLK_UP);
    fixture_run_frames(1);
    EXPECT_EQ(game()->pauseItem, 3);
    fixture_push_key(SDLK_DOWN, false);  // held while the menu closes
    fixture_push_key(SDLK_ESCAPE);
    fixture_run_frames(3);
    EXPECT_EQ(game()->pauseState, PAUSE_RUNNING);
    EXPECT_EQ(b1->punchStage, 0);
    EXPECT_EQ(b2->punchStage, 0);
    fixture_push_key_event(SDL_KEYUP, SDLK_DOWN);

    // In play the same keys punch, and neither pauses.
    fixture_push_key(SDLK_DOWN);
    fixture_push_key(SDLK_UP);
    fixture_run_frames(1);
    EXPECT_EQ(game()->pauseState, PAUSE_RUNNING);
    EXPECT_NE(b1->punchStage, 0);
    EXPECT_NE(b2->punchStage, 0);

    // Return chooses: "Restart" gives a new bout, running; then "Quit" leaves.
    fixture_push_key(SDLK_ESCAPE);
    fixture_push_key(SDLK_DOWN);
    fixture_push_key(SDLK_RETURN);
    fixture_run_frames(1);
    EXPECT_EQ(context_state_machine()->currentState, STATE_GAME);
    EXPECT_EQ(game()->pauseState, PAUSE_RUNNING);
    EXPECT_EQ(game()->boxer1->punchStage, 0);
    fixture_push_key(SDLK_ESCAPE);
    fixture_push_key(SDLK_UP);
    fixture_push_key(SDLK_RETURN);
    fixture_run_frames(1);
    EXPECT_EQ(context_state_machine()->currentState, STATE_MAIN_MENU);
}
