// tests/screen/end_menu_test.cpp — the end screen: score line, the boxers' outcome poses, the two items and leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <cstdint>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "app/main.hpp"
#include "core/state_machine.hpp"
#include "fight/fighter.hpp"
#include "fight/game.hpp"
#include "media/graphics.hpp"
#include "net/net.hpp"
#include "screens/end_menu.hpp"
#include "support/screen_fixture.hpp"

namespace {

// Both sizes belong to an 800 x 640 window. The item rows lie at 0.7 and 0.8 of the height: 640 *
// 0.7 = 448 and 640 * 0.8 = 512. The parameterised test further down works out its own rows
// because its window size varies.
constexpr int W = 800;
constexpr int H = 640;
constexpr int ITEM_Y[2] = {448, 512};
// Fighter boxes on the normal grid (units 4 x 5): 38 x 32 units, bands of 11, 10 and 11 rows.
constexpr int BOX_W = 152;
constexpr int BOX_H = 160;
// With 5 pixels to a row, the upper arm's 11 rows take 55 pixels, so the head starts at 55 and its
// 10 rows take 50. The remaining 55 pixels, 105 to 159, hold the lower arm. A change of unit size
// or window size must be carried through all of these constants.
constexpr int UPPER_ARM_H = 55;
constexpr int HEAD_Y = 55;
constexpr int HEAD_H = 50;

// The cast is unchecked, so this may be called only while the end screen is the current state.
// Each call reads the state machine again, so the result follows state changes.
EndMenuState *menu() { return static_cast<EndMenuState *>(context_state_machine()->stateObject); }

bool same_rgb(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The pixels of one band of a fighter's box, relative to the box, as 1 where the
// fighter's colour is drawn.
std::vector<uint8_t> band(const std::vector<uint32_t> &frame, const Fighter *fighter, int top, int height) {
    std::vector<uint8_t> cells;
    // Cells are stored row by row from the fighter's current position, so poses drawn at different
    // heights compare equal when their shapes match. The frame must have been rendered with the
    // fighter still at this position. The two boxes overlap (x 300 to 451 and 340 to 491), and a
    // pixel showing the other boxer's colour counts as 0.
    for (int y = fighter->y + top; y < fighter->y + top + height; ++y) {
        for (int x = fighter->x; x < fighter->x + BOX_W; ++x) {
            cells.push_back(same_rgb(fixture_pixel(frame, x, y), *fighter->color) ? 1 : 0);
        }
    }
    return cells;
}

// Enters the end screen from the main menu and rebuilds it with the given scores.
void enter_end(uint8_t mode, int32_t score1, int32_t score2) {
    // The mode has to be in place before the state change, because the end screen picks its first
    // item from it while loading.
    context_get()->gameMode = mode;
    StateMachine *machine = context_state_machine();
    machine->nextState = STATE_END_MENU;
    state_change(machine);
    // The state change has already loaded the screen once with whatever scores it found. Unloading
    // first releases those fighters and textures before end_load creates new ones for the given
    // scores.
    end_unload(menu());
    const FightResult result = {score1, score2, 0};
    end_load(menu(), &result);
}

// Plays a bout to the given scores and leaves it for the end screen as the fight does.
void end_after_bout(uint8_t mode, int32_t score1, int32_t score2) {
    context_get()->gameMode = mode;
    StateMachine *machine = context_state_machine();
    machine->nextState = STATE_GAME;
    state_change(machine);
    Game *game = static_cast<Game *>(machine->stateObject);
    // Writing the scores straight into the boxers replaces playing the bout; the end screen then
    // picks them up by the same route as in a real fight. The game pointer must not be used after
    // the second state change, which leaves the fight.
    game->boxer1->score = score1;
    game->boxer2->score = score2;
    game_request_end(game);
    state_change(machine);
}

std::vector<uint32_t> render_frame() {
    // Running a frame also handles queued input, so a key pushed before this call already shows
    // its effect in the pixels returned.
    fixture_run_frames(1);
    return fixture_read_frame();
}

// Checks the arrow pair on item `item`'s line (1 or 2), framing item 1's width, and none on the other.
void expect_arrows_on(const std::vector<uint32_t> &frame, int item) {
    // Item 1's width frames both rows, so the arrows keep their columns when the selection moves.
    // Items count from 1 here while the fixture's row index counts from 0, hence item - 1.
    const Texture &first = *menu()->itemTextures[0];
    fixture_expect_arrows(frame, ITEM_Y, 2, item - 1, first.width, first.height);
}

void expect_items(const std::vector<uint32_t> &frame, const char *first, int selected) {
    EXPECT_EQ(
        fixture_text_mismatches(frame, first, gFont, selected == 1 ? text_color_red : text_color_dark, -1, ITEM_Y[0]),
        0);
    EXPECT_EQ(fixture_text_mismatches(
                  frame, "Main Menu", gFont, selected == 2 ? text_color_red : text_color_dark, -1, ITEM_Y[1]),
              0);
}

void push_quit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL copies the event into its queue, so the local variable may go out of scope.
    SDL_PushEvent(&quit);
}

}  // namespace

using EndScreen = ScreenTest;

TEST_F(EndScreen, ShowsTheScoreAndTheOutcomePoses) {
    struct Case {
        int32_t score1, score2;
        const char *text;
        int x1, y1, x2, y2;
        int32_t punch1, knock1, punch2, knock2;
    };
    // The draw has to stay first, since its bands are the reference for the other two cases. From
    // the draw's y of 220 the winner moves 30 down and the loser 30 up: at 7 - 3 fighter 1 stands
    // at 250 and fighter 2 at 190. The winner holds punch stage 3 and the loser has 7 knock
    // frames.
    const Case cases[] = {
        {0, 0, "0 - 0", 300, 220, 340, 220, 0, 0, 0, 0},
        {7, 3, "7 - 3", 300, 250, 340, 190, 3, 0, 0, 7},
        {2, 5, "2 - 5", 300, 190, 340, 250, 0, 7, 3, 0},
    };
    // The bands of the draw, against which the winner's arm and the loser's head are compared.
    std::vector<uint8_t> restArm[2], restHead[2];
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        enter_end(MODE_CPU, c.score1, c.score2);
        ASSERT_NE(fighter1, nullptr);
        ASSERT_NE(fighter2, nullptr);
        // The pointers are taken again for each case because enter_end rebuilds the fighters.
        const Fighter *fighters[2] = {fighter1, fighter2};
        EXPECT_EQ(fighter1->x, c.x1);
        EXPECT_EQ(fighter1->y, c.y1);
        EXPECT_EQ(fighter2->x, c.x2);
        EXPECT_EQ(fighter2->y, c.y2);
        EXPECT_EQ(fighter1->side, 0);
        EXPECT_EQ(fighter2->side, 1);
        EXPECT_EQ(fighter1->punchStage, c.punch1);
        EXPECT_EQ(fighter1->knockFrames, c.knock1);
        EXPECT_EQ(fighter2->punchStage, c.punch2);
        EXPECT_EQ(fighter2->knockFrames, c.knock2);

        std::vector<uint32_t> frame = render_frame();
        EXPECT_EQ(fixture_text_mismatches(frame, "Game Over", gFontBigger, text_color_dark, -1, 32), 0);
        EXPECT_EQ(fixture_text_mismatches(frame, c.text, gFont, text_color_dark, -1, 128), 0);
        const SDL_Rect everywhere = {0, 0, W, H};
        SDL_Rect white = fixture_find_color(frame, player1_color, everywhere);
        SDL_Rect black = fixture_find_color(frame, player2_color, everywhere);
        // The coloured pixels must stay within the boxer's box. At 7 - 3 fighter 1's lie between y
        // 250 and 250 + 160 = 410.
        EXPECT_GE(white.x, c.x1);
        EXPECT_GE(white.y, c.y1);
        EXPECT_LE(white.y + white.h, c.y1 + BOX_H);
        EXPECT_GE(black.x, c.x2);
        EXPECT_GE(black.y, c.y2);
        EXPECT_LE(black.x + black.w, c.x2 + BOX_W);
        EXPECT_LE(black.y + black.h, c.y2 + BOX_H);

        const int32_t punches[2] = {c.punch1, c.punch2};
        const int32_t knocks[2] = {c.knock1, c.knock2};
        for (int f = 0; f < 2; ++f) {
            SCOPED_TRACE(f == 0 ? "fighter 1" : "fighter 2");
            std::vector<uint8_t> arm = band(frame, fighters[f], 0, UPPER_ARM_H);
            std::vector<uint8_t> head = band(frame, fighters[f], HEAD_Y, HEAD_H);
            // An empty head band would make the comparisons below pass or fail for the wrong
            // reason, so some of the boxer's colour must be there.
            EXPECT_NE(std::count(head.begin(), head.end(), 1), 0);
            if (c.score1 == c.score2) {
                restArm[f] = arm;
                restHead[f] = head;
                continue;
            }
            // Comparing two booleans checks both directions: the band must differ from the draw
            // when the pose calls for it and match it otherwise. At 7 - 3 fighter 1's arm differs
            // and his head matches, while for fighter 2 it is the other way round.
            EXPECT_EQ(arm != restArm[f], punches[f] != 0) << "the upper arm is thrown only by the winner";
            EXPECT_EQ(head != restHead[f], knocks[f] != 0) << "the head turns only on the loser";
        }
    }
}

TEST_F(EndScreen, TakesTheScoresOfTheFightBeingLeft) {
    context_get()->gameMode = MODE_LOCAL;
    StateMachine *machine = context_state_machine();
    machine->nextState = STATE_GAME;
    state_change(machine);
    Game *game = static_cast<Game *>(machine->stateObject);
    ASSERT_NE(game->boxer1, nullptr);
    game->boxer1->score = 12;
    game->boxer2->score = 30;
    // The request only asks for the change; the state_change that follows carries it out, and from
    // then on menu() is valid. Fighter 2 wins 30 to 12, which is why the punch is expected on him
    // below.
    game_request_end(game);
    state_change(machine);
    EXPECT_EQ(menu()->score1, 12);
    EXPECT_EQ(menu()->score2, 30);
    std::vector<uint32_t> frame = render_frame();
    EXPECT_EQ(fixture_text_mismatches(frame, "12 - 30", gFont, text_color_dark, -1, 128), 0);
    EXPECT_EQ(fighter2->punchStage, 3);
}

TEST_F(EndScreen, TheFirstItemFollowsTheMode) {
    struct Case {
        uint8_t mode;
        const char *text;
        int32_t state;
    };
    const Case cases[] = {
        {MODE_CPU, "Restart Game", STATE_GAME},
        {MODE_LOCAL, "Restart Game", STATE_GAME},
        {MODE_LAN, "LAN Games", STATE_LAN_MENU},
    };
    StateMachine *machine = context_state_machine();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        netInfo.heartbeat = SDL_GetTicks();  // the LAN peer was just heard
        enter_end(c.mode, 4, 4);
        EXPECT_STREQ(menu()->itemTexts[0], c.text);
        EXPECT_STREQ(menu()->itemTexts[1], "Main Menu");
        std::vector<uint32_t> frame = render_frame();
        expect_items(frame, c.text, 1);
        EXPECT_EQ(fixture_text_mismatches(frame, "4 - 4", gFont, text_color_dark, -1, 128), 0);
        fixture_push_key(SDLK_RETURN);
        // The input handler is called directly instead of running a frame, so the requested state
        // stays in nextState where it can be checked and the end screen remains loaded for the
        // second choice.
        machine->handleInput(machine->stateObject);
        EXPECT_EQ(machine->nextState, c.state);
        EXPECT_EQ(context_get()->gameMode, c.mode);
        // Item 1 is still selected after the first Return, so one Down reaches "Main Menu". The
        // second Return overwrites the state requested by the first.
        fixture_push_key(SDLK_DOWN);
        fixture_push_key(SDLK_RETURN);
        machine->handleInput(machine->stateObject);
        EXPECT_EQ(machine->nextState, STATE_MAIN_MENU);
        // Clears the request so that no later frame acts on it.
        machine->nextState = STATE_NONE;
    }
}

TEST_F(EndScreen, ALostLanPeerShowsDisconnected) {
    // Only a peer unheard for more than five seconds counts as lost; wait until the
    // clock allows heartbeats that far back.
    constexpr uint32_t since = 6200;
    // Waits at most 800 * 10 ms = 8 seconds. With the clock past 6200, subtracting the longest
    // silence of 6000 cannot run below zero in unsigned arithmetic.
    for (int i = 0; i < 800 && SDL_GetTicks() <= since; ++i) SDL_Delay(10);
    ASSERT_GT(SDL_GetTicks(), since);
    struct Case {
        uint8_t mode;
        uint32_t silence;  // ms since the heartbeat; UINT32_MAX: a heartbeat reset to 0
        const char *text;
    };
    // The silences of 6000 and 4000 ms lie on either side of the five-second limit. The CPU and
    // local rows show that a stale heartbeat has no effect outside LAN mode.
    const Case cases[] = {
        {MODE_LAN, UINT32_MAX, "Disconnected"},
        {MODE_LAN, 6000, "Disconnected"},
        {MODE_LAN, 4000, "3 - 1"},
        {MODE_LAN, 0, "3 - 1"},
        {MODE_CPU, UINT32_MAX, "3 - 1"},
        {MODE_LOCAL, 6000, "3 - 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " after " + std::to_string(c.silence) + " ms");
        // This must be set before end_after_bout, which has already loaded the end screen when it
        // returns.
        netInfo.heartbeat = c.silence == UINT32_MAX ? 0 : SDL_GetTicks() - c.silence;
        end_after_bout(c.mode, 3, 1);
        ASSERT_EQ(context_state_machine()->currentState, STATE_END_MENU);
        std::vector<uint32_t> frame = render_frame();
        EXPECT_EQ(fixture_text_mismatches(frame, c.text, gFont, text_color_dark, -1, 128), 0);
    }
}

TEST_F(EndScreen, TheBoxersWearTheColoursOfTheSettingsEvenAfterALanFight) {
    // The settings and the network record hold opposite colours, so the drawing reveals which of
    // the two was used.
    context_get()->fighter1Color = FIGHTER_COLOR_BLACK;
    context_get()->fighter2Color = FIGHTER_COLOR_WHITE;
    netInfo.fighter1Color = FIGHTER_COLOR_WHITE;
    netInfo.fighter2Color = FIGHTER_COLOR_BLACK;
    netInfo.heartbeat = SDL_GetTicks();
    enter_end(MODE_LAN, 0, 0);
    std::vector<uint32_t> frame = render_frame();
    const SDL_Rect everywhere = {0, 0, W, H};
    SDL_Rect black = fixture_find_color(frame, player2_color, everywhere);
    SDL_Rect white = fixture_find_color(frame, player1_color, everywhere);
    // A width of 0 means that the colour was not found, and the position checks below would then
    // say nothing.
    ASSERT_GT(black.w, 0);
    ASSERT_GT(white.w, 0);
    EXPECT_LT(black.x, white.x) << "fighter 1, on the left, is black";
    EXPECT_GE(black.x, fighter1->x);
    EXPECT_LE(white.x + white.w, fighter2->x + BOX_W);
}

TEST_F(EndScreen, UpAndDownMoveTheRedAndTheArrowsWithWrapAround) {
    enter_end(MODE_CPU, 1, 0);
    {
        std::vector<uint32_t> frame = render_frame();
        expect_items(frame, "Restart Game", 1);
        expect_arrows_on(frame, 1);
    }
    struct Step {
        SDL_Keycode key;
        int selected;
    };
    // Each step starts from the selection left by the one before: 1 goes down to 2, wraps to 1,
    // wraps up to 2 and returns to 1. Escape and Left then change neither the selection nor the
    // screen.
    const Step steps[] = {{SDLK_DOWN, 2}, {SDLK_DOWN, 1}, {SDLK_UP, 2}, {SDLK_UP, 1}, {SDLK_ESCAPE, 1}, {SDLK_LEFT, 1}};
    for (const Step &step : steps) {
        SCOPED_TRACE("expecting item " + std::to_string(step.selected));
        fixture_push_key(step.key);
        std::vector<uint32_t> frame = render_frame();
        EXPECT_EQ(context_state_machine()->currentState, STATE_END_MENU);
        EXPECT_EQ(menu()->selected, step.selected);
        expect_items(frame, "Restart Game", step.selected);
        expect_arrows_on(frame, step.selected);
    }
}

TEST_F(EndScreen, AHeldKeyMovesOnceAndClosingTheWindowQuits) {
    enter_end(MODE_CPU, 0, 0);
    StateMachine *machine = context_state_machine();
    fixture_push_key_event(SDL_KEYDOWN, SDLK_DOWN);
    // The last argument marks this press as a key repeat. If repeats counted, the selection would
    // go from 1 to 2 and wrap back to 1.
    fixture_push_key_event(SDL_KEYDOWN, SDLK_DOWN, 1);
    fixture_push_key_event(SDL_KEYUP, SDLK_DOWN);
    machine->handleInput(machine->stateObject);
    EXPECT_EQ(menu()->selected, 2);
    // The quit event is queued ahead of the Down key. The selection staying at 2 shows that the
    // key behind it no longer moves anything.
    push_quit();
    fixture_push_key(SDLK_DOWN);
    machine->handleInput(machine->stateObject);
    EXPECT_EQ(machine->nextState, STATE_QUIT);
    EXPECT_EQ(menu()->selected, 2);
    machine->nextState = STATE_NONE;
}

TEST_F(EndScreen, LeavingReleasesTheFightersAndTexts) {
    enter_end(MODE_CPU, 5, 2);
    context_state_machine()->nextState = STATE_MAIN_MENU;
    // The record is kept in a local because its fields are read after end_unload, which clears
    // what the record holds but leaves the record itself in place.
    EndMenuState *record = menu();
    end_unload(record);
    EXPECT_EQ(fighter1, nullptr);
    EXPECT_EQ(fighter2, nullptr);
    EXPECT_EQ(gameOver.texture, nullptr);
    EXPECT_EQ(finalScore.texture, nullptr);
    EXPECT_EQ(record->itemTextures[0], nullptr);
    EXPECT_EQ(record->itemTextures[1], nullptr);
    const FightResult result = {5, 2, 0};
    end_load(record, &result);  // the state change below unloads the screen once more
    fixture_run_frames(1);
    EXPECT_EQ(context_state_machine()->currentState, STATE_MAIN_MENU);
    EXPECT_EQ(fighter1, nullptr);
}

namespace {

struct WindowSize {
    int width, height;
};

// GoogleTest finds this function by argument-dependent lookup when it prints a parameter, so it
// must stay in the same namespace as WindowSize.
void PrintTo(const WindowSize &size, std::ostream *out) { *out << size.width << " x " << size.height; }

class EndScreenSizes : public ScreenTest, public ::testing::WithParamInterface<WindowSize> {
  protected:
    // These overrides give the fixture the window size of the current parameter.
    int width() const override { return GetParam().width; }
    int height() const override { return GetParam().height; }
};

// The box of what is drawn in the band of the item rows left of the centred items.
SDL_Rect left_arrow_box(const std::vector<uint32_t> &frame, const Texture &first) {
    // The search starts at 0.65 of the height, a little above the first item row at 0.7, and ends
    // where item 1's centred text begins. At a height of 480 the top is 312, while the rows are at
    // 336 and 384.
    const int top = static_cast<int>(context_get()->windowHeight * 0.65);
    const int half = (context_get()->windowWidth - first.width) / 2;
    return fixture_drawn_in(frame, SDL_Rect{0, top, half, context_get()->windowHeight - top});
}

}  // namespace

// Heights where a row computed as 0.1 + 0.7 would put the second row's arrows
// one pixel above its item (639 x 0.7999... rounds down below 0.8's row).
TEST_P(EndScreenSizes, ArrowsShareTheRowOfTheirItemExactly) {
    enter_end(MODE_CPU, 3, 1);
    // This local hides the file's constant H, which is right only for the 640-pixel window. For
    // 1080 the rows become 756 and 864.
    const int H = context_get()->windowHeight;
    const int rows[2] = {static_cast<int>(H * 0.7), static_cast<int>(H * 0.8)};
    const char *labels[2] = {"Restart Game", "Main Menu"};
    for (int item = 1; item <= 2; ++item) {
        SCOPED_TRACE("item " + std::to_string(item) + " selected");
        if (menu()->selected != item) fixture_push_key(SDLK_DOWN);
        const std::vector<uint32_t> frame = render_frame();
        ASSERT_EQ(menu()->selected, item);
        for (int i = 0; i < 2; ++i) {
            const SDL_Color color = i + 1 == item ? text_color_red : text_color_dark;
            EXPECT_EQ(fixture_text_mismatches(frame, labels[i], gFont, color, -1, rows[i]), 0) << labels[i];
        }
        const Texture &first = *menu()->itemTextures[0];
        const SDL_Rect drawn = left_arrow_box(frame, first);
        // Two empty boxes would compare equal below, so the arrow must really be there.
        ASSERT_GT(drawn.w, 0);

        // The same pair drawn alone on the item's row.
        graphics_fill_window(bg_color_menus);
        // Drawing the pair alone gives a reference box without the test having to know the arrow's
        // size or offset. Clearing the window first does no harm to the earlier result, since its
        // box was measured from a frame already read back.
        graphics_draw_selection_pair(&first, rows[item - 1]);
        const SDL_Rect expected = left_arrow_box(fixture_read_frame(), first);
        EXPECT_EQ(drawn.x, expected.x);
        EXPECT_EQ(drawn.y, expected.y);
        EXPECT_EQ(drawn.w, expected.w);
        EXPECT_EQ(drawn.h, expected.h);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EndScreenSizes,
                         ::testing::Values(WindowSize{800, 640}, WindowSize{640, 480}, WindowSize{1920, 1080}),
                         [](const ::testing::TestParamInfo<WindowSize> &param) {
                             // GoogleTest allows only letters, digits and underscores in test
                             // names, so the sizes are joined by a plain x, as in 640x480, without
                             // the spaces PrintTo uses.
                             return std::to_string(param.param.width) + "x" + std::to_string(param.param.height);
                         });
