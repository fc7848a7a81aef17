// tests/screen/fighter_cache_test.cpp — the game's boxer and fight frame drawing against the plain drawing, pixel by
// pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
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
#include "net/net.hpp"
#include "support/screen_fixture.hpp"

namespace {

using Pixels = std::vector<uint32_t>;

struct Setup {
    const char *name;
    bool software;  // SDL's software renderer instead of the default one
    int width;
    int height;
};

const Setup setups[] = {
    {"Gl800x640", false, 800, 640},
    {"Gl1024x768", false, 1024, 768},
    {"Software800x640", true, 800, 640},
    {"Software1024x768", true, 1024, 768},
    // The ring as large as the window, and larger than it.
    {"Gl134x96", false, 134, 96},
    {"Software134x96", true, 134, 96},
    {"Software120x90", true, 120, 90},
};

// Names the setup in gtest's messages instead of dumping its bytes.
void PrintTo(const Setup &setup, std::ostream *out) { *out << setup.name; }

// One frame area read back as RGBA8888.
Pixels read_area(SDL_Rect area) {
    Pixels pixels(static_cast<size_t>(area.w) * area.h);
    EXPECT_EQ(SDL_RenderReadPixels(gRenderer, &area, SDL_PIXELFORMAT_RGBA8888, pixels.data(), area.w * 4), 0)
        << SDL_GetError();
    return pixels;
}

Pixels read_window() {
    const Context *ctx = context_get();
    return read_area(SDL_Rect{0, 0, ctx->windowWidth, ctx->windowHeight});
}

// The box of a fighter drawn with cells of cw x ch, two pixels wider on every side, inside the window.
SDL_Rect box_of(const Fighter &fighter, int32_t cw, int32_t ch) {
    const Context *ctx = context_get();
    SDL_Rect box = {fighter.x - 2, fighter.y - 2, FIGHTER_UNITS_W * cw + 4, FIGHTER_UNITS_H * ch + 4};
    SDL_Rect window = {0, 0, ctx->windowWidth, ctx->windowHeight};
    SDL_Rect inside{};
    SDL_IntersectRect(&box, &window, &inside);
    return inside;
}

// The fight's two grounds under one box: the background, and the translucent
// ring blended over it from the box's middle on, so a cell drawn wrong shows
// against either.
void paint_ground(SDL_Rect box) {
    graphics_set_draw_color(game_bg_color);
    SDL_RenderFillRect(gRenderer, nullptr);
    graphics_set_draw_color(ring_color);
    const SDL_Rect ring = {box.x + box.w / 3, box.y + box.h / 3, box.w, box.h};
    SDL_RenderFillRect(gRenderer, &ring);
}

struct Pose {
    int32_t side, punchStage, punchArm, flexArm, knockFrames;
};

// Both facings, every punch stage with either arm, every idle pose, the head turned or not.
std::vector<Pose> every_pose() {
    std::vector<Pose> poses;
    for (int32_t side = 0; side <= 1; ++side) {
        for (int32_t stage = 0; stage <= LAST_PUNCH_STAGE; ++stage) {
            for (int32_t arm = 0; arm <= 1; ++arm) {
                for (int32_t flexArm = 0; flexArm <= FLEX_NONE; ++flexArm) {
                    for (int32_t knock : {0, 2}) poses.push_back(Pose{side, stage, arm, flexArm, knock});
                }
            }
        }
    }
    return poses;
}

std::string pose_text(const Pose &p, uint16_t colour) {
    char text[96];
    std::snprintf(text,
                  sizeof text,
                  "side %d stage %d arm %d flex %d knock %d colour %u",
                  p.side,
                  p.punchStage,
                  p.punchArm,
                  p.flexArm,
                  p.knockFrames,
                  static_cast<unsigned>(colour));
    return text;
}

class MatchesPlainDrawing : public ScreenTest, public ::testing::WithParamInterface<Setup> {
  protected:
    int width() const override { return GetParam().width; }
    int height() const override { return GetParam().height; }

    void SetUp() override {
        fixture_choose_renderer(GetParam().software);
        ScreenTest::SetUp();
        SDL_RendererInfo info{};
        ASSERT_EQ(SDL_GetRendererInfo(gRenderer, &info), 0);
        ASSERT_EQ(std::string(info.name) == "software", GetParam().software) << "renderer " << info.name;
    }

    void TearDown() override {
        ScreenTest::TearDown();
        fixture_choose_renderer(false);
    }

    // Draws one fighter both ways over the same ground; the number of poses that differed.
    int compare_poses(const std::vector<Pose> &poses, int32_t x, int32_t y, int32_t cellW, int32_t cellH) {
        const Context *ctx = context_get();
        const int32_t cw = cellW != 0 ? cellW : ctx->unitWidth;
        const int32_t ch = cellH != 0 ? cellH : ctx->unitHeight;
        int failures = 0;
        for (uint16_t colour : {uint16_t{1}, uint16_t{2}}) {
            for (const Pose &pose : poses) {
                Fighter fighter;
                fighter_init(&fighter, &commet_texture, 0, 0, pose.side, colour);
                fighter.x = x;
                fighter.y = y;
                fighter.punchStage = pose.punchStage;
                fighter.punchArm = pose.punchArm;
                fighter.flexArm = pose.flexArm;
                fighter.knockFrames = pose.knockFrames;
                const SDL_Rect box = box_of(fighter, cw, ch);
                paint_ground(box);
                reference_fighter_render(&fighter, cellW, cellH);
                const Pixels plain = read_area(box);
                paint_ground(box);
                fighter_render(&fighter, cellW, cellH);
                const Pixels game = read_area(box);
                ::testing::AssertionResult same = fixture_same_pixels(plain, game, box);
                if (!same) {
                    ++failures;
                    ADD_FAILURE() << pose_text(pose, colour) << " at (" << x << ", " << y << ") with cells of " << cw
                                  << " x " << ch << ": " << same.message();
                }
            }
        }
        return failures;
    }

    Game *game() { return static_cast<Game *>(context_state_machine()->stateObject); }

    void enter_bout(uint8_t mode) {
        context_get()->gameMode = mode;
        context_state_machine()->nextState = STATE_GAME;
        state_change(context_state_machine());
        ASSERT_NE(game(), nullptr);
    }

    // The frame the plain drawing makes of the bout now, then twice the game's
    // own (the first may still be making what later frames reuse). With
    // `heard`, the peer is heard just before each drawing, so that a loaded
    // machine cannot cross the second of silence after which the notice shows
    // between the drawings compared.
    void expect_frame_matches(const char *step, bool heard = false) {
        SCOPED_TRACE(step);
        const Context *ctx = context_get();
        const SDL_Rect window = {0, 0, ctx->windowWidth, ctx->windowHeight};
        if (heard) context_net_info()->heartbeat = SDL_GetTicks();
        reference_game_render(true);
        const Pixels plain = read_window();
        for (int repeat = 0; repeat < 2; ++repeat) {
            if (heard) context_net_info()->heartbeat = SDL_GetTicks();
            game_render(game());
            EXPECT_TRUE(fixture_same_pixels(plain, read_window(), window)) << "game frame " << repeat + 1;
        }
    }
};

TEST_P(MatchesPlainDrawing, EveryPoseFacingAndColourOnBothGrounds) {
    Context *ctx = context_get();
    const std::vector<Pose> poses = every_pose();
    ASSERT_EQ(poses.size(), 2u * 7u * 2u * 4u * 2u);
    const int32_t x = ctx->ring.x + 3 * ctx->unitWidth;
    const int32_t y = ctx->ring.y + 3 * ctx->unitHeight;
    {
        SCOPED_TRACE("the window's own unit");
        EXPECT_EQ(compare_poses(poses, x, y, 0, 0), 0);
    }
    {
        SCOPED_TRACE("off the unit grid by a pixel or two");
        EXPECT_EQ(compare_poses(poses, x + 1, y + 2, 0, 0), 0);
    }
    {
        // The shrunken grid of the options screen and the lobby, then back.
        SCOPED_TRACE("units of 2 x 2");
        const int32_t unitW = ctx->unitWidth;
        const int32_t unitH = ctx->unitHeight;
        ctx->unitWidth = 2;
        ctx->unitHeight = 2;
        EXPECT_EQ(compare_poses(poses, x, y, 0, 0), 0);
        ctx->unitWidth = unitW;
        ctx->unitHeight = unitH;
        EXPECT_EQ(compare_poses(poses, x, y, 0, 0), 0);
    }
    {
        SCOPED_TRACE("cells of 10 x 12 asked for");
        EXPECT_EQ(compare_poses(poses, 10, 10, 10, 12), 0);
    }
}

TEST_P(MatchesPlainDrawing, AFighterCutByTheWindowEdgeAndAScaledFrame) {
    const Context *ctx = context_get();
    const std::vector<Pose> some = {{0, 3, 0, 2, 2}, {1, 2, 1, 0, 0}, {1, 0, 0, 3, 0}, {0, 4, 1, 1, 2}};
    EXPECT_EQ(compare_poses(some, -7 * ctx->unitWidth - 1, ctx->windowHeight - 20 * ctx->unitHeight, 0, 0), 0);
    // Fullscreen scales the frame; the result must still be the plain drawing's.
    ASSERT_EQ(SDL_RenderSetScale(gRenderer, 1.5f, 1.25f), 0);
    EXPECT_EQ(compare_poses(some, 41, 37, 0, 0), 0);
    ASSERT_EQ(SDL_RenderSetScale(gRenderer, 1.0f, 1.0f), 0);
}

TEST_P(MatchesPlainDrawing, DrawingAFighterGivesTheRendererStateBack) {
    Fighter fighter;
    fighter_init(&fighter, &commet_texture, 10, 10, 0, 1);
    const SDL_Color before = {1, 2, 3, 4};
    graphics_set_draw_color(before);
    SDL_SetRenderDrawBlendMode(gRenderer, SDL_BLENDMODE_BLEND);
    fighter_render(&fighter, 0, 0);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(gRenderer, &r, &g, &b, &a);
    EXPECT_EQ(r, before.r);
    EXPECT_EQ(g, before.g);
    EXPECT_EQ(b, before.b);
    EXPECT_EQ(a, before.a);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(gRenderer, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
}

TEST_P(MatchesPlainDrawing, AFighterWithoutItsCellTextureDrawsNothing) {
    Fighter fighter;
    fighter_init(&fighter, nullptr, 10, 10, 1, 1);
    const Context *ctx = context_get();
    const SDL_Rect box = box_of(fighter, ctx->unitWidth, ctx->unitHeight);
    paint_ground(box);
    const Pixels ground = read_area(box);
    fighter_render(&fighter, 0, 0);
    EXPECT_TRUE(fixture_same_pixels(ground, read_area(box), box));
}

TEST_P(MatchesPlainDrawing, TheFightFrameThroughClockScoresPosesAndPause) {
    enter_bout(MODE_LOCAL);
    Context *ctx = context_get();
    Game *bout = game();
    // The first bout's keys line stays up until the restart below, so that
    // both drawings agree however long the test runs.
    bout->keysHintUntil = UINT32_MAX;
    expect_frame_matches("start of the bout");

    bout->remaining = 59;
    bout->boxer1->score = 7;
    bout->boxer2->score = 100;
    bout->boxer1->punchStage = 3;
    bout->boxer1->flexArm = 1;
    bout->boxer2->knockFrames = 4;
    bout->boxer2->punchArm = 1;
    bout->boxer2->punchStage = 2;
    expect_frame_matches("clock, scores and poses changed");

    bout->remaining = -3;
    fighter_set_pos_from_unit(40, 30, bout->boxer1);
    fighter_set_pos_from_unit(60, 40, bout->boxer2);
    expect_frame_matches("past the end of the countdown, the fighters overlapping");

    bout->pauseState = 1;
    for (int32_t item = 1; item <= 3; ++item) {
        bout->pauseItem = item;
        expect_frame_matches(("paused, item " + std::to_string(item)).c_str());
    }
    ctx->soundOn = 0;
    bout->pauseItem = 1;
    expect_frame_matches("paused with the sound off");

    bout->pauseState = 0;
    bout->boxer1->score = 8;
    expect_frame_matches("resumed");

    // A restart from the pause menu builds the bout anew.
    game_unload(bout);
    game_load(bout);
    expect_frame_matches("restarted");
}

TEST_P(MatchesPlainDrawing, ALanFrameWithFadedRestartAndTheDisconnectNotice) {
    NetInfo *net = context_net_info();
    net->isHost = 1;
    net->heartbeat = SDL_GetTicks();
    std::snprintf(net->peerUsername, sizeof net->peerUsername, "%s", "champ");
    enter_bout(MODE_LAN);
    Game *bout = game();
    bout->keysHintUntil = UINT32_MAX;  // the first bout's keys line, up whenever the frames are drawn
    expect_frame_matches("LAN bout", true);
    bout->pauseState = 2;
    expect_frame_matches("paused by the other player", true);
    bout->pauseState = 1;
    expect_frame_matches("paused here", true);

    // The notice needs more than a second of silence on the tick counter.
    for (int i = 0; i < 200 && SDL_GetTicks() < 1600; ++i) SDL_Delay(10);
    ASSERT_GE(SDL_GetTicks(), 1600u);
    net->heartbeat = SDL_GetTicks() - 1500;
    expect_frame_matches("silent peer over the pause menu");
    bout->pauseState = 0;
    expect_frame_matches("silent peer");
}

INSTANTIATE_TEST_SUITE_P(Renderers, MatchesPlainDrawing, ::testing::ValuesIn(setups),
                         [](const ::testing::TestParamInfo<Setup> &param) { return std::string(param.param.name); });

}  // namespace
