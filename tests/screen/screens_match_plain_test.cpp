// tests/screen/screens_match_plain_test.cpp — every screen's frame against the plain drawing of it, pixel by pixel, on
// both renderers, at several sizes and in the scaled frame of fullscreen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "../../bench/reference_draw.hpp"
#include "core/context.hpp"
#include "app/main.hpp"
#include "core/state_machine.hpp"
#include "fight/fighter.hpp"
#include "fight/game.hpp"
#include "media/graphics.hpp"
#include "net/linked_list.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"
#include "net/peer_list.hpp"
#include "screens/controls_menu.hpp"
#include "screens/end_menu.hpp"
#include "screens/lan_menu.hpp"
#include "screens/main_menu.hpp"
#include "screens/options_menu.hpp"
#include "support/screen_fixture.hpp"

namespace {

using Pixels = std::vector<uint32_t>;

struct Setup {
    const char *name;
    bool software;  // SDL's software renderer instead of the default one
    int width;
    int height;
    bool scaled;  // the frame scaled into a larger window between bars, as in fullscreen or after a resize
};

const Setup setups[] = {
    {"Gl800x640", false, 800, 640, false},
    {"Software800x640", true, 800, 640, false},
    {"Gl1024x768", false, 1024, 768, false},
    {"Software1366x768", true, 1366, 768, false},
    {"Gl640x480Scaled", false, 640, 480, true},
    {"Software800x640Scaled", true, 800, 640, true},
};

void PrintTo(const Setup &setup, std::ostream *out) { *out << setup.name; }

// The whole output, bars included, as RGBA8888.
Pixels read_output(int *width) {
    int w = 0, h = 0, logicalW = 0, logicalH = 0;
    SDL_RenderGetLogicalSize(gRenderer, &logicalW, &logicalH);
    SDL_RenderSetLogicalSize(gRenderer, 0, 0);
    SDL_GetRendererOutputSize(gRenderer, &w, &h);
    Pixels pixels(static_cast<size_t>(w) * h);
    EXPECT_EQ(SDL_RenderReadPixels(gRenderer, nullptr, SDL_PIXELFORMAT_RGBA8888, pixels.data(), w * 4), 0)
        << SDL_GetError();
    if (logicalW > 0) SDL_RenderSetLogicalSize(gRenderer, logicalW, logicalH);
    *width = w;
    return pixels;
}

class EveryScreenMatchesPlainDrawing : public ScreenTest, public ::testing::WithParamInterface<Setup> {
  protected:
    int width() const override { return GetParam().width; }
    int height() const override { return GetParam().height; }

    void SetUp() override {
        fixture_choose_renderer(GetParam().software);
        ScreenTest::SetUp();
        SDL_RendererInfo info{};
        ASSERT_EQ(SDL_GetRendererInfo(gRenderer, &info), 0);
        ASSERT_EQ(std::string(info.name) == "software", GetParam().software) << "renderer " << info.name;
        if (GetParam().scaled) {
            // What fullscreen does: the frame keeps its layout and is scaled into the window.
            const Context *ctx = context_get();
            SDL_SetWindowSize(gWindow, ctx->windowWidth * 3 / 2, ctx->windowHeight * 3 / 2 + 40);
            ASSERT_EQ(SDL_RenderSetLogicalSize(gRenderer, ctx->windowWidth, ctx->windowHeight), 0);
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(gRenderer, &w, &h);
            ASSERT_GT(w, ctx->windowWidth) << "the window did not grow";
        }
        // Frames repeat only a while after the last window event: let it
        // pass, so repeated frames are tried too.
        fixture_settle_window();
    }

    void TearDown() override {
        ScreenTest::TearDown();
        fixture_choose_renderer(false);
    }

    StateMachine *machine() { return context_state_machine(); }
    void *record() { return machine()->stateObject; }

    void enter(int32_t state) {
        machine()->nextState = state;
        state_change(machine());
        ASSERT_EQ(machine()->currentState, state);
    }

    // In fullscreen every frame starts from a black draw colour, so the clear paints the bars black.
    void start_frame() {
        if (GetParam().scaled) SDL_SetRenderDrawColor(gRenderer, 0, 0, 0, 255);
    }

    // The screen's own frame right after its last one (what a screen keeps
    // from frame to frame is tried here), then the plain drawing of the same
    // state, then two more frames of its own drawn over the plain one.
    void expect_matches(void (*plain)(void *record), const std::string &step) {
        SCOPED_TRACE(step);
        int w = 0;
        start_frame();
        machine()->render(record());
        const Pixels first = read_output(&w);
        start_frame();
        plain(record());
        const Pixels expected = read_output(&w);
        EXPECT_TRUE(fixture_same_pixels(expected, first, SDL_Rect{0, 0, w, static_cast<int>(first.size()) / w}))
            << "frame 1, after the screen's own last frame";
        for (int repeat = 0; repeat < 2; ++repeat) {
            start_frame();
            machine()->render(record());
            EXPECT_TRUE(fixture_same_pixels(
                expected, read_output(&w), SDL_Rect{0, 0, w, static_cast<int>(expected.size()) / w}))
                << "frame " << repeat + 2;
        }
    }
};

void hear_rooms(int count) {
    for (int i = 0; i < count && i < 9; ++i) {
        Peer *peer = static_cast<Peer *>(std::calloc(1, sizeof(Peer)));
        ASSERT_NE(peer, nullptr);
        std::snprintf(peer->ip, sizeof peer->ip, "10.231.0.%d", 20 + i);
        std::snprintf(peer->name, sizeof peer->name, "boxer%d", i + 1);
        std::snprintf(peer->roomId, sizeof peer->roomId, "R%07d", 1000 + i);
        peer->heartbeat = SDL_GetTicks();
        if (!insert(&creatorList, peer)) std::free(peer);
    }
}

TEST_P(EveryScreenMatchesPlainDrawing, MainMenuWithEachItemSelected) {
    MainMenuState *menu = static_cast<MainMenuState *>(record());
    ASSERT_NE(menu, nullptr);
    expect_matches(reference_plain_main_menu, "item 1");
    for (int item = 2; item <= MAIN_MENU_ITEMS; ++item) {
        fixture_push_key(SDLK_DOWN);
        machine()->handleInput(record());
        ASSERT_EQ(menu->selected, item);
        expect_matches(reference_plain_main_menu, "item " + std::to_string(item));
    }
}

TEST_P(EveryScreenMatchesPlainDrawing, OptionsThroughEveryRowAndChange) {
    enter(STATE_OPTIONS);
    OptionsMenuState *menu = static_cast<OptionsMenuState *>(record());
    expect_matches(reference_plain_options, "row 1");
    // The fifth row opens another screen.
    for (int row = 1; row <= 5; ++row) {
        while (menu->selected != row) {
            fixture_push_key(SDLK_DOWN);
            machine()->handleInput(record());
        }
        expect_matches(reference_plain_options, "row " + std::to_string(row));
        if (row == 5) break;
        fixture_push_key(SDLK_RETURN);
        machine()->handleInput(record());
        expect_matches(reference_plain_options, "row " + std::to_string(row) + " changed");
    }
}

TEST_P(EveryScreenMatchesPlainDrawing, ControlsThroughEveryRowWaitingAndRebound) {
    enter(STATE_CONTROLS);
    ControlsMenuState *menu = static_cast<ControlsMenuState *>(record());
    expect_matches(reference_plain_controls, "row 1");
    for (int row = 2; row <= CONTROLS_ROWS; ++row) {
        fixture_push_key(SDLK_DOWN);
        machine()->handleInput(record());
        ASSERT_EQ(menu->selected, row);
        expect_matches(reference_plain_controls, "row " + std::to_string(row));
    }
    // Back to the first row: it waits for a key, then takes one.
    fixture_push_key(SDLK_DOWN);
    fixture_push_key(SDLK_RETURN);
    machine()->handleInput(record());
    ASSERT_EQ(menu->waiting, 1);
    expect_matches(reference_plain_controls, "row 1 waiting");
    fixture_push_key(SDLK_RETURN);  // refused: the line why replaces the help
    machine()->handleInput(record());
    ASSERT_EQ(menu->refused, 1);
    expect_matches(reference_plain_controls, "row 1 refused");
    fixture_push_key_at(SDL_KEYDOWN, SDLK_i, SDL_SCANCODE_I);
    machine()->handleInput(record());
    ASSERT_EQ(menu->waiting, 0);
    expect_matches(reference_plain_controls, "row 1 rebound");
    // "Reset to defaults" gives every key its name back.
    fixture_push_key(SDLK_UP);
    fixture_push_key(SDLK_RETURN);
    machine()->handleInput(record());
    ASSERT_EQ(menu->selected, CONTROLS_ROW_RESET);
    expect_matches(reference_plain_controls, "reset");
}

TEST_P(EveryScreenMatchesPlainDrawing, LobbyInEachOfItsScreens) {
    Context *ctx = context_get();
    NetInfo *net = context_net_info();
    ctx->gameMode = MODE_LAN;
    enter(STATE_LAN_MENU);
    LanMenuState *menu = static_cast<LanMenuState *>(record());
    expect_matches(reference_plain_lobby, "no name yet, Join and Create dimmed");
    std::snprintf(net->username, sizeof net->username, "%s", "boxer");
    lan_load_username_texture(menu);
    for (int32_t item = 0; item < 3; ++item) {
        menu->selected = item;
        expect_matches(reference_plain_lobby, "name typed, item " + std::to_string(item));
    }

    menu->screen = LAN_SCREEN_ROOMS;
    menu->roomRow = 0;
    expect_matches(reference_plain_lobby, "no rooms");
    hear_rooms(6);
    for (int32_t row = 1; row <= ROOM_ROWS; ++row) {
        menu->roomRow = row;
        expect_matches(reference_plain_lobby, "six rooms, row " + std::to_string(row));
    }
    menu->roomOffset = 1;
    expect_matches(reference_plain_lobby, "scrolled by one: both scroll arrows");
    menu->roomOffset = 2;
    expect_matches(reference_plain_lobby, "scrolled to the end");
    delete_list(&creatorList);
    menu->roomOffset = 0;
    expect_matches(reference_plain_lobby, "the rooms went silent");

    std::snprintf(net->roomId, sizeof net->roomId, "%s", "R0001000");
    net->isHost = 1;
    menu->screen = LAN_SCREEN_HOST;
    for (int32_t item = 0; item < 4; ++item) {
        menu->hostSelected = item;
        expect_matches(reference_plain_lobby, "host alone, item " + std::to_string(item));
    }
    net->guestJoined = 1;
    std::snprintf(net->peerUsername, sizeof net->peerUsername, "%s", "champ");
    expect_matches(reference_plain_lobby, "host with a guest");
    std::snprintf(net->peerUsername, sizeof net->peerUsername, "%s", "");
    expect_matches(reference_plain_lobby, "a guest with an empty name");
    lan_set_players_color(2, 1);
    lan_load_time_texture(menu, 75);
    std::snprintf(net->peerUsername, sizeof net->peerUsername, "%s", "rival");
    expect_matches(reference_plain_lobby, "colours swapped, time changed, another guest");

    net->isHost = 0;
    net->guestJoined = 0;
    menu->screen = LAN_SCREEN_GUEST;
    expect_matches(reference_plain_lobby, "guest in a room");
    std::snprintf(net->roomId, sizeof net->roomId, "%s", "R0009999");
    expect_matches(reference_plain_lobby, "guest in another room");
}

TEST_P(EveryScreenMatchesPlainDrawing, BoutPauseAndDisconnectNotice) {
    context_get()->gameMode = MODE_LOCAL;
    enter(STATE_GAME);
    Game *bout = static_cast<Game *>(record());
    // The first bout's keys line is pinned up, then gone, so that both
    // drawings agree however long the test runs.
    bout->keysHintUntil = UINT32_MAX;
    expect_matches(reference_plain_bout, "start of the bout, with the keys under the ring");
    bout->keysHintUntil = 0;
    expect_matches(reference_plain_bout, "the keys gone");
    bout->boxer1->punchStage = 3;
    bout->boxer2->knockFrames = 4;
    bout->boxer2->score = 12;
    bout->remaining = 61;
    expect_matches(reference_plain_bout, "poses, score and clock changed");
    fighter_set_pos_from_unit(40, 30, bout->boxer1);
    fighter_set_pos_from_unit(50, 34, bout->boxer2);
    expect_matches(reference_plain_bout, "the boxers overlapping");
    bout->pauseState = PAUSED_HERE;
    for (int32_t item = 1; item <= 3; ++item) {
        bout->pauseItem = item;
        expect_matches(reference_plain_bout, "paused, item " + std::to_string(item));
    }
    context_get()->soundOn = 0;
    expect_matches(reference_plain_bout, "paused, sound off");
    fighter_set_pos_from_unit(0, 0, bout->boxer1);
    fighter_set_pos_from_unit(RING_UNITS_W - FIGHTER_UNITS_W, RING_UNITS_H - FIGHTER_UNITS_H, bout->boxer2);
    expect_matches(reference_plain_bout, "paused, boxers in the ring's corners");
    bout->pauseState = PAUSE_RUNNING;
    expect_matches(reference_plain_bout, "resumed");

    // A LAN bout: restart faded in the pause menu, the notice of a silent peer.
    game_unload(bout);
    NetInfo *net = context_net_info();
    net->isHost = 1;
    net->heartbeat = SDL_GetTicks();
    std::snprintf(net->peerUsername, sizeof net->peerUsername, "%s", "champ");
    context_get()->gameMode = MODE_LAN;
    game_load(bout);
    bout->pauseState = PAUSED_BY_OTHER;
    // Heard just now: a slow machine must not cross the second after which the
    // notice shows between the two drawings compared.
    net->heartbeat = SDL_GetTicks();
    expect_matches(reference_plain_bout, "LAN, paused by the other player");
    for (int i = 0; i < 200 && SDL_GetTicks() < 1600; ++i) SDL_Delay(10);
    net->heartbeat = SDL_GetTicks() - 1500;
    expect_matches(reference_plain_bout, "LAN, silent peer over the pause menu");
    bout->pauseState = PAUSE_RUNNING;
    expect_matches(reference_plain_bout, "LAN, silent peer");
}

// Frame after frame as a bout goes: a punch through its stages, a knock-back,
// short steps that leave most of a boxer's old box covered, and a step into
// the other boxer; each frame is drawn over the bout's own last one.
TEST_P(EveryScreenMatchesPlainDrawing, BoutFrameAfterFrame) {
    context_get()->gameMode = MODE_LOCAL;
    enter(STATE_GAME);
    Game *bout = static_cast<Game *>(record());
    bout->keysHintUntil = 0;
    fighter_set_pos_from_unit(20, 30, bout->boxer1);
    fighter_set_pos_from_unit(70, 30, bout->boxer2);
    expect_matches(reference_plain_bout, "apart");
    for (int32_t stage = 1; stage <= LAST_PUNCH_STAGE; ++stage) {
        bout->boxer1->punchStage = stage;
        bout->boxer1->punchArm = stage % 2;
        expect_matches(reference_plain_bout, "punch stage " + std::to_string(stage));
    }
    bout->boxer1->punchStage = 0;
    for (int32_t frames = KNOCK_BACK_FRAMES; frames >= 0; frames -= 3) {
        bout->boxer2->knockFrames = frames;
        bout->boxer2->flexArm = frames % 4;
        expect_matches(reference_plain_bout, "knock-back " + std::to_string(frames));
    }
    for (int32_t step = 1; step <= 6; ++step) {
        fighter_set_pos_from_unit(20 + 4 * step, 30 - step, bout->boxer1);
        expect_matches(reference_plain_bout, "step " + std::to_string(step));
    }
    fighter_set_pos_from_unit(60, 32, bout->boxer1);
    expect_matches(reference_plain_bout, "into the other boxer");
}

// The edges of the boxes a bout frame redraws. The host's state places the
// boxers anywhere in the ring, the outline itself included, and in a small
// window a grid unit is one pixel, so a box can end on the outline, one pixel
// short of it, or one pixel into the other boxer. A box redrawn one pixel too
// wide or too narrow at any edge, or a test of what reaches into it off by one
// pixel, leaves a pixel the plain drawing does not have.
class BoutRedrawnBoxEdges : public EveryScreenMatchesPlainDrawing {};

struct Edge {
    const char *name;
    int boxer;           // 1 or 2: the one that goes to this edge
    bool vertical;       // a left or right edge: the boxer's x is fixed there and it moves along y
    int onEdge;          // the unit at which its box covers the outline
    int off;             // +1 or -1: the way into the ring
    int otherX, otherY;  // where the other boxer waits, clear of this one
};

TEST_P(BoutRedrawnBoxEdges, BoxerAlongEachRingEdge) {
    constexpr int RIGHT = RING_UNITS_W - FIGHTER_UNITS_W;
    constexpr int BOTTOM = RING_UNITS_H - FIGHTER_UNITS_H;
    const Edge edges[] = {
        {"left", 1, true, 0, 1, RIGHT, BOTTOM},
        {"right", 2, true, RIGHT, -1, 0, 0},
        {"top", 1, false, 0, 1, RIGHT, BOTTOM},
        {"bottom", 2, false, BOTTOM, -1, 0, 0},
    };
    context_get()->gameMode = MODE_LOCAL;
    enter(STATE_GAME);
    Game *bout = static_cast<Game *>(record());
    bout->keysHintUntil = 0;
    for (const Edge &edge : edges) {
        Fighter *boxer = edge.boxer == 1 ? bout->boxer1 : bout->boxer2;
        Fighter *other = edge.boxer == 1 ? bout->boxer2 : bout->boxer1;
        fighter_set_pos_from_unit(edge.otherX, edge.otherY, other);
        // `across` is the unit towards the edge, `along` the one beside it.
        int along = edge.vertical ? BOTTOM / 2 : RIGHT / 2;
        auto place = [&](int across, const char *what) {
            fighter_set_pos_from_unit(edge.vertical ? across : along, edge.vertical ? along : across, boxer);
            expect_matches(reference_plain_bout, std::string(edge.name) + " edge: " + what);
        };
        place(edge.onEdge + 12 * edge.off, "coming from the middle");
        place(edge.onEdge, "onto the outline");
        boxer->punchStage = 3;
        boxer->punchArm = 0;
        expect_matches(reference_plain_bout, std::string(edge.name) + " edge: punching on the outline");
        boxer->punchStage = 0;
        boxer->knockFrames = KNOCK_BACK_FRAMES;
        expect_matches(reference_plain_bout, std::string(edge.name) + " edge: knocked back on the outline");
        boxer->knockFrames = 0;
        along += 1;
        place(edge.onEdge, "one unit along it");
        along += 4;
        place(edge.onEdge, "a step along it");
        place(edge.onEdge + edge.off, "one unit off it");
        boxer->flexArm = 1;
        expect_matches(reference_plain_bout, std::string(edge.name) + " edge: flexing one unit off it");
        boxer->flexArm = FLEX_NONE;
        along -= 4;
        place(edge.onEdge + edge.off, "a step along, one unit off it");
        place(edge.onEdge, "back onto the outline");
        place(edge.onEdge + 4 * edge.off, "a step off it");
        place(edge.onEdge, "back again");
        place(edge.onEdge + 40 * edge.off, "far from it");
    }
}

// One boxer stands still with a cell filled on the edge of its box that
// reaches one unit into the other boxer's box, and the other throws punches:
// each of its frames redraws a band ending on that cell.
TEST_P(BoutRedrawnBoxEdges, BoxersOverlappingByOneUnit) {
    struct Case {
        const char *name;
        int still;           // 1 or 2: the boxer that does not move
        int stillX, stillY;  // where it stands
        int stillPunch;      // its punch stage, with the upper arm: at 3 its fist fills the box's front column
        int punchX, punchY;  // where the other stands
        int punchArm;        // the arm whose band reaches into the still boxer's box
    };
    const Case cases[] = {
        {"into the front column of a boxer facing left", 2, 60, 30, 3, 60 + 1 - FIGHTER_UNITS_W, 30, 0},
        {"into the front column of a boxer facing right", 1, 20, 30, 3, 20 + FIGHTER_UNITS_W - 1, 30, 0},
        {"into the top row of a boxer", 2, 60, 50, 0, 55, 50 + 1 - FIGHTER_UNITS_H, 1},
        {"into the bottom row of a boxer", 1, 20, 20, 0, 10, 20 + FIGHTER_UNITS_H - 1, 0},
    };
    context_get()->gameMode = MODE_LOCAL;
    enter(STATE_GAME);
    Game *bout = static_cast<Game *>(record());
    bout->keysHintUntil = 0;
    for (const Case &c : cases) {
        Fighter *still = c.still == 1 ? bout->boxer1 : bout->boxer2;
        Fighter *puncher = c.still == 1 ? bout->boxer2 : bout->boxer1;
        fighter_set_pos_from_unit(c.stillX, c.stillY, still);
        still->punchStage = c.stillPunch;
        still->punchArm = 0;
        fighter_set_pos_from_unit(c.punchX, c.punchY, puncher);
        puncher->punchArm = c.punchArm;
        for (int32_t stage = 0; stage <= LAST_PUNCH_STAGE; ++stage) {
            puncher->punchStage = stage % LAST_PUNCH_STAGE;
            expect_matches(reference_plain_bout, std::string(c.name) + ", punch stage " + std::to_string(stage));
        }
    }
}

const Setup edge_setups[] = {
    {"Gl800x640", false, 800, 640, false},
    {"Software800x640", true, 800, 640, false},
    // 0.8 of the window is under two rings' width and height: a unit is one pixel.
    {"Software300x220", true, 300, 220, false},
};

INSTANTIATE_TEST_SUITE_P(Renderers, BoutRedrawnBoxEdges, ::testing::ValuesIn(edge_setups),
                         [](const ::testing::TestParamInfo<Setup> &param) { return std::string(param.param.name); });

TEST_P(EveryScreenMatchesPlainDrawing, EndScreenForEachOutcomeAndItem) {
    struct Case {
        uint8_t mode;
        int32_t score1, score2, peerLost;
    };
    const Case cases[] = {{MODE_CPU, 7, 3, 0}, {MODE_LOCAL, 2, 5, 0}, {MODE_CPU, 4, 4, 0}, {MODE_LAN, 1, 0, 1}};
    for (const Case &c : cases) {
        context_get()->gameMode = c.mode;
        enter(STATE_END_MENU);
        EndMenuState *menu = static_cast<EndMenuState *>(record());
        end_unload(menu);
        const FightResult result = {c.score1, c.score2, c.peerLost};
        end_load(menu, &result);
        const std::string name = std::to_string(c.score1) + " - " + std::to_string(c.score2);
        expect_matches(reference_plain_end, name + ", item 1");
        fixture_push_key(SDLK_DOWN);
        machine()->handleInput(record());
        ASSERT_EQ(menu->selected, 2);
        expect_matches(reference_plain_end, name + ", item 2");
        enter(STATE_MAIN_MENU);
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, EveryScreenMatchesPlainDrawing, ::testing::ValuesIn(setups),
                         [](const ::testing::TestParamInfo<Setup> &param) { return std::string(param.param.name); });

}  // namespace
