// tests/screen/main_menu_test.cpp — the title screen: layout, selection, the choices and the clean-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "app/main.hpp"
#include "core/state_machine.hpp"
#include "media/graphics.hpp"
#include "net/net.hpp"
#include "screens/main_menu.hpp"
#include "support/screen_fixture.hpp"

namespace {

// Drives the title screen with queued SDL events and checks both the state it keeps and the pixels
// it draws. Tests that care about the picture queue keys and run a whole frame, which handles the
// input and draws the result. Tests that care about a requested screen call the machine's
// handleInput directly, so the request can be read from nextState before it is carried out. Those
// tests set nextState back to STATE_NONE, because the machine is shared with whatever runs after
// them.
constexpr int W = 800;
constexpr int H = 640;
// Tops of the item lines in a window of W by H: the first is at 0.4 x 640 = 256 and each next one
// a tenth of the height, 64 px, lower.
constexpr int ITEM_Y[MAIN_MENU_ITEMS] = {256, 320, 384, 448, 512};

// The cast holds only while the main menu is the current state, since stateObject then belongs to
// that screen.
MainMenuState *menu() { return static_cast<MainMenuState *>(context_state_machine()->stateObject); }

// Alpha is left out, so two colours that differ only in opacity count as equal.
bool same_rgb(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Draws a texture alone at (x, y) on the menu green and reads the frame back.
std::vector<uint32_t> alone(const Texture *texture, int x, int y) {
    graphics_forget_frame();
    graphics_set_draw_color(bg_color_menus);
    // The clear fills with the current draw colour, so that colour has to be set first.
    SDL_RenderClear(gRenderer);
    texture_render(texture, x, y, nullptr, nullptr);
    return fixture_read_frame();
}

// Keys queued before the call are handled within this frame, so the picture returned already shows
// their effect.
std::vector<uint32_t> render_frame() {
    fixture_run_frames(1);
    return fixture_read_frame();
}

// Checks the arrow pair on item `selected`'s line (0 to 4), framing item 1, and none on the others.
void expect_arrows_on(const std::vector<uint32_t> &frame, int selected) {
    const Texture &first = menu()->items[0];
    fixture_expect_arrows(frame, ITEM_Y, MAIN_MENU_ITEMS, selected, first.width, first.height);
}

// Checks that exactly item `selected` is drawn in red and the others dark, each at its line.
void expect_selected_drawn(const std::vector<uint32_t> &frame, int selected) {
    for (int i = 0; i < MAIN_MENU_ITEMS; ++i) {
        // The loop counts from 0 but the selection from 1: with 3 selected, the red item is i = 2,
        // at y = 384.
        SDL_Color color = i + 1 == selected ? text_color_red : text_color_dark;
        EXPECT_EQ(fixture_text_mismatches(frame, menu()->labels[i], gFont, color, -1, ITEM_Y[i]), 0)
            << "item " << i + 1 << " with " << selected << " selected";
    }
}

// Bounding box of the pixels in `area` that are neither the menu green nor the dark text colour.
SDL_Rect shadow_in(const std::vector<uint32_t> &frame, SDL_Rect area) {
    // The limits start inverted so that the first matching pixel sets all four; maxX still at -1
    // afterwards means that none was found.
    int minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            SDL_Color c = fixture_pixel(frame, x, y);
            if (same_rgb(c, bg_color_menus) || same_rgb(c, text_color_dark)) continue;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return SDL_Rect{0, 0, 0, 0};
    // Both limits are inclusive, hence the + 1: a single pixel at (10, 70) gives {10, 70, 1, 1}.
    return SDL_Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

// No frame runs between the keys, so one handleInput call gets them all in this order.
void push_keys(std::initializer_list<SDL_Keycode> keys) {
    for (SDL_Keycode key : keys) fixture_push_key(key);
}

}  // namespace

using MainMenuScreen = ScreenTest;

TEST_F(MainMenuScreen, EntersWithItemOneSelectedAndTheHostFlagCleared) {
    // Set before the menu is entered again, so that the 0 expected below shows the effect of
    // entering.
    netInfo.isHost = 1;
    context_state_machine()->nextState = STATE_MAIN_MENU;
    state_change(context_state_machine());
    EXPECT_EQ(netInfo.isHost, 0);
    const MainMenuState *m = menu();
    EXPECT_EQ(m->selected, 1);
    const char *labels[MAIN_MENU_ITEMS] = {"1 Player", "2 Player", "LAN", "Options", "Exit"};
    for (int i = 0; i < MAIN_MENU_ITEMS; ++i) {
        EXPECT_STREQ(m->labels[i], labels[i]);
        EXPECT_NE(m->items[i].texture, nullptr) << labels[i];
    }
    for (const Texture &title : m->titles) EXPECT_NE(title.texture, nullptr);
    EXPECT_NE(m->version.texture, nullptr);
}

TEST_F(MainMenuScreen, DrawsItemsVersionAndArrowsWhereTheyBelong) {
    std::vector<uint32_t> frame = render_frame();
    expect_selected_drawn(frame, 1);
    expect_arrows_on(frame, 0);
    // 0.98 x 640 is 627.2, truncated after taking the line's height off.
    const Texture &version = menu()->version;
    EXPECT_EQ(fixture_text_mismatches(frame, "Version: 1.0", gFontSmaller, text_color_dark, 12, 627 - version.height),
              0);
}

TEST_F(MainMenuScreen, DrawsTheTitleOverItsShadow) {
    // Read before alone() clears the render target; the vector keeps its own copy of the pixels.
    std::vector<uint32_t> frame = render_frame();
    struct Line {
        int titleIndex, shadowIndex, y, shadowY;
    };
    // Textures 2 and 3 are the dark lines, 0 and 1 their shadows, each placed 3 px lower than its
    // line.
    const Line lines[] = {{2, 0, 64, 67}, {3, 1, 128, 131}};
    // Ink positions inside each texture, from the textures drawn alone at the origin.
    struct Ink {
        SDL_Rect title, shadow;
    };
    // A texture can have empty margins, while the frame shows only ink. Each ink box is therefore
    // measured first and its offset added to the texture's expected position.
    Ink ink[2];
    for (int i = 0; i < 2; ++i) {
        // The lines start 64 px apart (64 and 128), so a taller texture would put ink of the first
        // line into the second one's search band.
        ASSERT_LT(menu()->titles[lines[i].titleIndex].height, 64) << "the lines would overlap";
        std::vector<uint32_t> alone_title = alone(&menu()->titles[lines[i].titleIndex], 0, 0);
        ink[i].title = fixture_find_color(alone_title, text_color_dark, SDL_Rect{0, 0, W, H});
        std::vector<uint32_t> alone_shadow = alone(&menu()->titles[lines[i].shadowIndex], 0, 0);
        ink[i].shadow = fixture_drawn_in(alone_shadow, SDL_Rect{0, 0, W, H});
        ASSERT_GT(ink[i].title.w, 0);
        ASSERT_GT(ink[i].shadow.w, 0);
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "Kanvel" : "Boxing");
        const Line &line = lines[i];
        const Texture &title = menu()->titles[line.titleIndex];
        const Texture &shadow = menu()->titles[line.shadowIndex];
        const int titleX = static_cast<int>(0.5 * W - 0.5 * title.width);
        // The shadow is centred on 0.505 x 800 = 404 instead of 400, so at equal widths it lies 4
        // px to the right of the title.
        const int shadowX = static_cast<int>(0.505 * W - 0.5 * shadow.width);
        SDL_Rect dark = fixture_find_color(frame, text_color_dark, SDL_Rect{0, line.y, W, title.height});
        EXPECT_EQ(dark.x, titleX + ink[i].title.x);
        EXPECT_EQ(dark.y, line.y + ink[i].title.y);
        EXPECT_EQ(dark.w, ink[i].title.w);
        EXPECT_EQ(dark.h, ink[i].title.h);
        // The line covers the shadow's upper left; its lower right edges stay visible.
        SDL_Rect visible = shadow_in(frame, SDL_Rect{0, line.y, W, shadow.height + 8});
        ASSERT_GT(visible.w, 0);
        EXPECT_EQ(visible.x + visible.w, shadowX + ink[i].shadow.x + ink[i].shadow.w);
        EXPECT_EQ(visible.y + visible.h, line.shadowY + ink[i].shadow.y + ink[i].shadow.h);
    }
}

TEST_F(MainMenuScreen, UpAndDownMoveTheRedAndTheArrowsWithWrapAround) {
    struct Case {
        std::vector<SDL_Keycode> keys;
        int selected;
    };
    // Covers the wrap at both ends (Up from 1 gives 5, five Downs lead back to 1) and keys that
    // must not move the selection.
    const Case cases[] = {
        {{SDLK_DOWN}, 2},
        {{SDLK_DOWN, SDLK_DOWN}, 3},
        {{SDLK_DOWN, SDLK_DOWN, SDLK_DOWN}, 4},
        {{SDLK_UP}, 5},
        {{SDLK_UP, SDLK_DOWN}, 1},
        {{SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN}, 1},
        {{SDLK_UP, SDLK_UP}, 4},
        {{SDLK_LEFT, SDLK_SPACE}, 1},
    };
    for (const Case &c : cases) {
        // Each case starts on a fresh menu, with item 1 selected.
        context_state_machine()->nextState = STATE_MAIN_MENU;
        state_change(context_state_machine());
        for (SDL_Keycode key : c.keys) fixture_push_key(key);
        std::vector<uint32_t> frame = render_frame();
        SCOPED_TRACE("expecting item " + std::to_string(c.selected));
        EXPECT_EQ(menu()->selected, c.selected);
        expect_selected_drawn(frame, c.selected);
        expect_arrows_on(frame, c.selected - 1);
    }
}

TEST_F(MainMenuScreen, AHeldKeyMovesOnce) {
    fixture_push_key_event(SDL_KEYDOWN, SDLK_DOWN);
    // These carry the repeat mark that SDL sets while a key stays down. Four key-downs in all must
    // move the selection by one, from 1 to 2.
    for (int i = 0; i < 3; ++i) fixture_push_key_event(SDL_KEYDOWN, SDLK_DOWN, 1);
    fixture_push_key_event(SDL_KEYUP, SDLK_DOWN);
    fixture_run_frames(2);
    EXPECT_EQ(menu()->selected, 2);
}

TEST_F(MainMenuScreen, ReturnRequestsTheChosenScreenAndMode) {
    struct Case {
        int downs;
        uint8_t modeBefore;
        int32_t state;
        uint8_t modeAfter;
    };
    // In the first three rows the mode before differs from the one expected, so the choice must
    // have set it. In the last two they are equal: Options and Exit leave the mode alone.
    const Case cases[] = {
        {0, MODE_LAN, STATE_GAME, MODE_CPU},
        {1, MODE_CPU, STATE_GAME, MODE_LOCAL},
        {2, MODE_CPU, STATE_LAN_MENU, MODE_LAN},
        {3, MODE_LAN, STATE_OPTIONS, MODE_LAN},
        {4, MODE_LOCAL, STATE_QUIT, MODE_LOCAL},
    };
    StateMachine *machine = context_state_machine();
    for (const Case &c : cases) {
        SCOPED_TRACE("item " + std::to_string(c.downs + 1));
        machine->nextState = STATE_MAIN_MENU;
        state_change(machine);
        // Set after the menu is entered, so that nothing done on entry can replace the starting
        // mode.
        context_get()->gameMode = c.modeBefore;
        for (int i = 0; i < c.downs; ++i) fixture_push_key(SDLK_DOWN);
        fixture_push_key(SDLK_RETURN);
        machine->handleInput(machine->stateObject);
        EXPECT_EQ(machine->nextState, c.state);
        EXPECT_EQ(context_get()->gameMode, c.modeAfter);
        EXPECT_EQ(machine->currentState, STATE_MAIN_MENU) << "the switch waits for the main loop";
    }
    machine->nextState = STATE_NONE;
}

TEST_F(MainMenuScreen, ALaterReturnInTheSameFrameWins) {
    StateMachine *machine = context_state_machine();
    context_get()->gameMode = MODE_LAN;
    // The first Return, on item 1, requests the game and sets MODE_CPU. Three Downs reach item 4,
    // whose Return replaces the request but not the mode.
    push_keys({SDLK_RETURN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});
    machine->handleInput(machine->stateObject);
    EXPECT_EQ(machine->nextState, STATE_OPTIONS);
    EXPECT_EQ(context_get()->gameMode, MODE_CPU) << "the first Return still chose the mode";
    machine->nextState = STATE_NONE;
}

TEST_F(MainMenuScreen, ClosingTheWindowQuitsAndLeavesLaterEventsQueued) {
    StateMachine *machine = context_state_machine();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    fixture_push_key(SDLK_DOWN);
    machine->handleInput(machine->stateObject);
    EXPECT_EQ(machine->nextState, STATE_QUIT);
    EXPECT_EQ(menu()->selected, 1);
    // Withdraws the quit, then a second call picks up the Down that the first one left in the
    // queue.
    machine->nextState = STATE_NONE;
    machine->handleInput(machine->stateObject);
    EXPECT_EQ(menu()->selected, 2) << "the Down behind the quit is read next time";
}

TEST_F(MainMenuScreen, UnloadDestroysEveryTexture) {
    MainMenuState *m = menu();
    // Called directly, without leaving the state, so the menu object is still there to be
    // inspected.
    main_menu_unload(m);
    for (const Texture &item : m->items) EXPECT_EQ(item.texture, nullptr);
    for (const Texture &title : m->titles) EXPECT_EQ(title.texture, nullptr);
    EXPECT_EQ(m->version.texture, nullptr);
    main_menu_load(m);  // leave a loaded screen for the teardown
    EXPECT_NE(m->items[0].texture, nullptr);
}
