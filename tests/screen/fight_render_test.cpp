// tests/screen/fight_render_test.cpp — the boxer's cells, the fight layout, pause menu and notices, read back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "media/keymap.hpp"
#include "app/main.hpp"
#include "core/state_machine.hpp"
#include "fight/fighter.hpp"
#include "fight/game.hpp"
#include "media/graphics.hpp"
#include "net/net.hpp"
#include "support/screen_fixture.hpp"

namespace {

using Frame = std::vector<uint32_t>;
using Sprite = const int32_t (*)[SPRITE_COLUMNS];

bool same_rgb(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The tolerance applies to each channel separately. It is meant for blended colours, where the
// renderer may round differently from blend().
bool near_rgb(SDL_Color a, SDL_Color b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string rgb(SDL_Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// `top` blended over `bottom` with top's alpha.
SDL_Color blend(SDL_Color top, SDL_Color bottom) {
    // Adding 127 before dividing by 255 rounds to the nearest value. With t = 200, b = 100 and
    // alpha 128 the sum is 25600 + 12700 + 127 = 38427, which gives 150.
    auto mix = [&](int t, int b) { return static_cast<Uint8>((t * top.a + b * (255 - top.a) + 127) / 255); };
    return SDL_Color{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 255};
}

// A text as the game makes it: its glyph mask and size.
struct TextMask {
    // The ink is stored row by row, so pixel (i, j) is at j * w + i. A width of 0 marks a text
    // that could not be rendered.
    int w = 0, h = 0;
    std::vector<bool> ink;
};

TextMask text_mask(const char *text, TTF_Font *font) {
    TextMask mask;
    // Solid rendering gives an 8-bit surface whose index 0 is the background, so any other index
    // is glyph ink. The colour passed in does not affect the mask.
    SDL_Surface *surface = TTF_RenderText_Solid(font, text, SDL_Color{255, 255, 255, 255});
    if (!surface) {
        // The failure is recorded without stopping the test. The empty mask returned here then
        // makes text_at fail as well.
        ADD_FAILURE() << "cannot render " << text;
        return mask;
    }
    mask.w = surface->w;
    mask.h = surface->h;
    SDL_LockSurface(surface);
    for (int y = 0; y < mask.h; ++y) {
        // Rows are stepped by pitch, because SDL may pad them beyond the visible width.
        const Uint8 *row = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < mask.w; ++x) mask.ink.push_back(row[x] != 0);
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return mask;
}

// Every glyph pixel of the text at (x, y) is `color`; no other pixel of its box is.
::testing::AssertionResult text_at(const Frame &frame, const TextMask &mask, int x, int y, SDL_Color color) {
    // Without this check an empty mask would skip both loops and count as a perfect match.
    if (mask.w == 0) return ::testing::AssertionFailure() << "empty text";
    int wrong = 0;
    for (int j = 0; j < mask.h; ++j) {
        for (int i = 0; i < mask.w; ++i) {
            bool ink = mask.ink[static_cast<size_t>(j) * mask.w + i];
            // This counts errors both ways: a glyph pixel without the colour, and a background
            // pixel that has it. A different text or a shift by one pixel therefore shows up as
            // mismatches.
            if (same_rgb(fixture_pixel(frame, x + i, y + j), color) != ink) ++wrong;
        }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ from the text placed at (" << x << ", " << y
                                         << ")";
}

// Where a text of width tw is centred on x = W * fraction.
int centred_x(double fraction, int tw) { return static_cast<int>(context_get()->windowWidth * fraction - tw * 0.5); }

// The glyph pixels of the text at (x, y) show neither `a` nor `b`.
bool ink_is_neither(const Frame &frame, const TextMask &mask, int x, int y, SDL_Color a, SDL_Color b) {
    for (int j = 0; j < mask.h; ++j) {
        for (int i = 0; i < mask.w; ++i) {
            // Background pixels are skipped, so only the glyphs decide. An empty mask gives true,
            // but text_mask has then already recorded a failure.
            if (!mask.ink[static_cast<size_t>(j) * mask.w + i]) continue;
            SDL_Color c = fixture_pixel(frame, x + i, y + j);
            if (same_rgb(c, a) || same_rgb(c, b)) return false;
        }
    }
    return true;
}

class FighterDrawing : public ScreenTest {};

class FightScreen : public ScreenTest {
  protected:
    void enter(uint8_t mode) {
        // The mode is set before the change because the bout is loaded under it. Calling
        // state_change directly makes game() valid as soon as this returns, without running a
        // frame.
        context_get()->gameMode = mode;
        context_state_machine()->nextState = STATE_GAME;
        state_change(context_state_machine());
    }
    Game *game() { return static_cast<Game *>(context_state_machine()->stateObject); }

    // Both fighters in the middle, clear of the arrows' columns.
    void centre_fighters() {
        // A box 38 * 4 = 152 pixels wide starts at (800 - 152) / 2 = 324 to be centred. It ends at
        // x 475, which also leaves the sample point at (150, 470) free.
        game()->boxer1->x = 324;
        game()->boxer2->x = 324;
    }

    SDL_Color ring_over_bg() { return blend(ring_color, game_bg_color); }
    // The pause menu lays the ring colour over the ring once more, so the expected colour is the
    // blend of a blend.
    SDL_Color ring_twice() { return blend(ring_color, ring_over_bg()); }
};

}  // namespace

TEST_F(FighterDrawing, EveryCellComesFromItsSpriteMirroredForSideZero) {
    struct Case {
        const char *name;
        int32_t side, stage, arm, flexArm, knockFrames;
        Sprite upper, lower;
        bool headBack;
    };
    // With arm 0 the upper arm punches, with arm 1 the lower. Stages 2 and 4 show the half stretch
    // and stage 3 the full one, while stages 1 and 5 still show the arm at rest or flexed. flexArm
    // 0 flexes the upper arm, 1 the lower, 2 both and 3 neither, but a stretched arm takes
    // priority over its flex. The head is turned back while knockFrames is 2 or more.
    const Case cases[] = {
        {"idle facing left", 1, 0, 0, 3, 0, upper_left_0, upper_left_0, false},
        {"idle facing right", 0, 0, 0, 3, 0, upper_left_0, upper_left_0, false},
        {"upper half stretched", 1, 2, 0, 3, 0, upper_left_1, upper_left_0, false},
        {"lower half stretched on the way back", 0, 4, 1, 3, 0, upper_left_0, upper_left_1, false},
        {"lower fully stretched, both flexed", 0, 3, 1, 2, 0, flex, upper_left_2, false},
        {"upper fully stretched, both flexed", 1, 3, 0, 2, 0, upper_left_2, flex, false},
        {"upper flexed", 1, 5, 0, 0, 0, flex, upper_left_0, false},
        {"lower flexed while upper punches at stage 1", 0, 1, 0, 1, 0, upper_left_0, flex, false},
        {"head turned back", 1, 0, 0, 3, 2, upper_left_0, upper_left_0, true},
        {"head turned back facing right", 0, 0, 0, 3, 7, upper_left_0, upper_left_0, true},
        {"last knock-back frame: nose forward", 1, 0, 0, 3, 1, upper_left_0, upper_left_0, false},
    };
    const Context *ctx = context_get();
    for (const Case &c : cases) {
        Fighter fighter;
        fighter_init(&fighter, &commet_texture, 10, 10, c.side, 1);
        // The pose is written after fighter_init so that each case decides these fields, whatever
        // the initial values are.
        fighter.punchStage = c.stage;
        fighter.punchArm = c.arm;
        fighter.flexArm = c.flexArm;
        fighter.knockFrames = c.knockFrames;
        graphics_set_draw_color(game_bg_color);
        SDL_RenderClear(gRenderer);
        // Passing 0 for both cell sizes draws with the context's unit size, which is why the
        // sample points below are computed from ctx.
        fighter_render(&fighter, 0, 0);
        Frame frame = fixture_read_frame();
        Sprite head = c.headBack ? head_back : head_normal_left;
        int wrong = 0;
        for (int row = 0; row < FIGHTER_UNITS_H; ++row) {
            for (int column = 0; column < FIGHTER_UNITS_W; ++column) {
                // Side 0 is the mirror image: screen column 0 shows sprite column 37, and column
                // 37 shows sprite column 0.
                int c0 = c.side == 1 ? column : FIGHTER_UNITS_W - 1 - column;  // sprite column
                // Rows 0 to 10 are the upper arm, 11 to 20 the head and 21 to 31 the lower arm.
                // The lower arm uses the same kind of sprite upside down: row 31 reads sprite row
                // 0 and row 21 reads sprite row 10.
                int32_t want = row < ARM_ROWS        ? c.upper[row][c0]
                               : row < ARM_ROWS + 10 ? head[row - ARM_ROWS][c0]
                                                     : c.lower[FIGHTER_UNITS_H - 1 - row][c0];
                // Sampling the middle of the cell avoids its edges. One pixel is enough here
                // because a cell is filled with a single colour.
                SDL_Color got = fixture_pixel(frame,
                                              fighter.x + column * ctx->unitWidth + ctx->unitWidth / 2,
                                              fighter.y + row * ctx->unitHeight + ctx->unitHeight / 2);
                SDL_Color expected = want ? player1_color : game_bg_color;
                if (!same_rgb(got, expected)) {
                    // Only the first three wrong cells are reported, to keep the output short, but
                    // all of them are counted.
                    if (++wrong <= 3) {
                        ADD_FAILURE() << c.name << ": cell " << row << "," << column << " is " << rgb(got);
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST_F(FighterDrawing, CellsTakeTheColourAndTheCellSize) {
    Fighter fighter;
    fighter_init(&fighter, &commet_texture, 0, 0, 1, 2);
    // The position is set by hand after fighter_init, so the pixel sums below do not depend on how
    // the initial position is worked out.
    fighter.x = 10;
    fighter.y = 10;
    graphics_set_draw_color(SDL_Color{200, 200, 200, 255});
    SDL_RenderClear(gRenderer);
    fighter_render(&fighter, 10, 12);
    Frame frame = fixture_read_frame();
    // Head row 4 (grid row 15) starts at sprite column 22, the nose.
    EXPECT_TRUE(same_rgb(fixture_pixel(frame, 10 + 22 * 10 + 5, 10 + 15 * 12 + 6), player2_color));
    EXPECT_TRUE(same_rgb(fixture_pixel(frame, 10 + 21 * 10 + 5, 10 + 15 * 12 + 6), SDL_Color{200, 200, 200, 255}));
    // The whole picture spans 38 x 32 cells of 10 x 12 pixels.
    SDL_Rect box = fixture_find_color(frame, player2_color, SDL_Rect{0, 0, 800, 640});
    // The drawn columns run from 19 to 37, giving x 200 up to but not including 390. Rows 0 to 31
    // give y 10 up to 394.
    EXPECT_EQ(box.x, 10 + 19 * 10);  // the resting fist's first column
    EXPECT_EQ(box.y, 10);
    EXPECT_EQ(box.x + box.w, 10 + 38 * 10);
    EXPECT_EQ(box.y + box.h, 10 + 32 * 12);
}

TEST_F(FightScreen, LayoutAtTheStartOfABout) {
    enter(MODE_LOCAL);
    fixture_run_frames(1);
    Frame frame = fixture_read_frame();
    SDL_Color outline = {0, 90, 100, 255};
    // These three points lie just outside the ring: x 131 is one pixel left of the outline and y
    // 560 one pixel below it.
    EXPECT_TRUE(same_rgb(fixture_pixel(frame, 5, 600), game_bg_color)) << rgb(fixture_pixel(frame, 5, 600));
    EXPECT_TRUE(same_rgb(fixture_pixel(frame, 131, 300), game_bg_color));
    EXPECT_TRUE(same_rgb(fixture_pixel(frame, 400, 560), game_bg_color));
    for (auto p : {SDL_Point{132, 300}, SDL_Point{667, 300}, SDL_Point{400, 80}, SDL_Point{400, 559}}) {
        EXPECT_TRUE(same_rgb(fixture_pixel(frame, p.x, p.y), outline)) << p.x << "," << p.y;
    }
    SDL_Color inside = fixture_pixel(frame, 400, 300);
    EXPECT_TRUE(near_rgb(inside, ring_over_bg(), 1)) << rgb(inside) << " vs " << rgb(ring_over_bg());

    // Both fighters are drawn where they stand, fighter 1 white and fighter 2
    // black, each at rest within its body half (whatever pose it flexes).
    SDL_Rect white = fixture_find_color(frame, player1_color, SDL_Rect{133, 81, 534, 478});
    EXPECT_EQ(white.x, 172);
    EXPECT_EQ(white.y, 130);
    // Fighter 1 faces right, so his body fills the left 19 of his 38 columns: x 172 up to 172 + 76
    // = 248. Anything beyond that would be a stretched arm.
    EXPECT_LE(white.x + white.w, 172 + 19 * 4);
    SDL_Rect black = fixture_find_color(frame, player2_color, SDL_Rect{133, 81, 534, 478});
    // Fighter 2 faces left and mirrors this: his body fills the right half, from 476 + 76 = 552 to
    // 476 + 152 = 628.
    EXPECT_GE(black.x, 476 + 19 * 4);
    EXPECT_EQ(black.x + black.w, 476 + 38 * 4);
    EXPECT_EQ(black.y + black.h, 350 + 160);

    const int H = 640;
    TextMask clock = text_mask("02:00", gFont);
    EXPECT_TRUE(text_at(frame,
                        clock,
                        static_cast<int>((800 - clock.w) * 0.5),
                        static_cast<int>((H - clock.h) * 0.05),
                        game_text_color));
    TextMask zero = text_mask("0", gFont);
    // The text's top is 0.05 of the free height, that is, the window height less the text's own,
    // so it depends on the font. The scores are centred on a quarter and three quarters of the
    // width.
    int y = static_cast<int>((H - zero.h) * 0.05);
    EXPECT_TRUE(text_at(frame, zero, centred_x(0.25, zero.w), y, game_text_color));
    EXPECT_TRUE(text_at(frame, zero, centred_x(0.75, zero.w), y, game_text_color));
}

TEST_F(FightScreen, ThreeDigitScoresAndAClockPastZero) {
    enter(MODE_LOCAL);
    // Three digits are wider than one, so the text's left edge has to move for it to stay centred
    // at a quarter of the width.
    game()->boxer1->score = 100;
    game()->boxer2->score = 7;
    game()->endTime -= 130;  // ten seconds past the end
    fixture_run_frames(2);
    Frame frame = fixture_read_frame();
    // The remaining time itself goes below zero; the limit at 00:00 applies to the text that is
    // drawn.
    EXPECT_LT(game()->remaining, 0);
    TextMask clock = text_mask("00:00", gFont);
    EXPECT_TRUE(text_at(frame,
                        clock,
                        static_cast<int>((800 - clock.w) * 0.5),
                        static_cast<int>((640 - clock.h) * 0.05),
                        game_text_color));
    TextMask hundred = text_mask("100", gFont);
    EXPECT_TRUE(text_at(
        frame, hundred, centred_x(0.25, hundred.w), static_cast<int>((640 - hundred.h) * 0.05), game_text_color));
    TextMask seven = text_mask("7", gFont);
    EXPECT_TRUE(
        text_at(frame, seven, centred_x(0.75, seven.w), static_cast<int>((640 - seven.h) * 0.05), game_text_color));
}

TEST_F(FightScreen, PauseMenuLinesAndArrows) {
    enter(MODE_LOCAL);
    centre_fighters();
    fixture_push_key(SDLK_ESCAPE);
    fixture_run_frames(1);
    ASSERT_EQ(game()->pauseState, 1);
    Frame frame = fixture_read_frame();

    TextMask title = text_mask("Game Paused", gFontBigger);
    // The rows are fractions of the 640-pixel height: the title at 0.2 (128), the items at 0.4,
    // 0.5 and 0.6 (256, 320, 384) and the status line at 0.8 (512).
    EXPECT_TRUE(text_at(frame, title, centred_x(0.5, title.w), 128, text_color_dark));
    TextMask sound = text_mask("Sound: On", gFont);
    EXPECT_TRUE(text_at(frame, sound, centred_x(0.5, sound.w), 256, text_color_dark));
    TextMask restart = text_mask("Restart", gFont);
    EXPECT_TRUE(text_at(frame, restart, centred_x(0.5, restart.w), 320, text_color_dark));
    TextMask quit = text_mask("Quit", gFont);
    EXPECT_TRUE(text_at(frame, quit, centred_x(0.5, quit.w), 384, text_color_dark));
    TextMask status = text_mask("Press ESC to resume", gFont);
    EXPECT_TRUE(text_at(frame, status, centred_x(0.5, status.w), 512, text_color_red));
    // The second layer of green over the ring.
    SDL_Color twice = fixture_pixel(frame, 150, 470);
    EXPECT_TRUE(near_rgb(twice, ring_twice(), 1)) << rgb(twice) << " vs " << rgb(ring_twice());

    struct Case {
        int32_t item;
        int rowY;
    };
    // The menu opens on item 1, the sound line, so each Down in the loop leads to the next row
    // listed here.
    const Case cases[] = {{2, 320}, {3, 384}};
    for (const Case &c : cases) {
        fixture_push_key(SDLK_DOWN);
        fixture_run_frames(1);
        ASSERT_EQ(game()->pauseItem, c.item);
        frame = fixture_read_frame();
        // The shade behind the menu, taken from a spot without text or fighters, serves as the
        // background: whatever differs from it in the search boxes counts as arrow.
        SDL_Color plain = fixture_pixel(frame, 150, 470);
        // The names tell which way the arrows point, not where they are: "right" is found on the
        // left side of the screen and "left" on the right side.
        SDL_Rect right = fixture_drawn_in(frame, SDL_Rect{170, c.rowY - 30, 100, quit.h + 60}, plain);
        SDL_Rect left = fixture_drawn_in(frame, SDL_Rect{530, c.rowY - 30, 100, quit.h + 60}, plain);
        SCOPED_TRACE(::testing::Message() << "pauseItem " << c.item);
        for (const SDL_Rect &arrow : {right, left}) {
            EXPECT_GE(arrow.w, 20);
            EXPECT_GE(arrow.h, quit.h / 2);
            EXPECT_GE(arrow.y, c.rowY);
            EXPECT_LE(arrow.y + arrow.h, c.rowY + quit.h);
        }
        // The limits are mirror images about the centre at x 400: 200 to 240 on one side and 560
        // to 600 on the other.
        EXPECT_GE(right.x, 200);
        EXPECT_LE(right.x + right.w, 240);
        EXPECT_GE(left.x, 560);
        EXPECT_LE(left.x + left.w, 600);
    }

    fixture_push_key(SDLK_DOWN);  // back to the sound line
    // Down wraps from item 3 to item 1, and Return then switches the sound off. Both keys are
    // handled within the one frame that follows.
    fixture_push_key(SDLK_RETURN);
    fixture_run_frames(1);
    frame = fixture_read_frame();
    TextMask off = text_mask("Sound: Off", gFont);
    EXPECT_TRUE(text_at(frame, off, centred_x(0.5, off.w), 256, text_color_dark));
}

TEST_F(FightScreen, ThePauseMenuShowsThePunchAndPauseKeysAsBound) {
    struct Case {
        uint8_t mode;
        bool rebind;
        const char *line;
    };
    const Case cases[] = {
        {MODE_LOCAL, false, "Player 1 punch: Space   Player 2 punch: Tab   Pause: Escape"},
        {MODE_CPU, false, "Punch: Space   Pause: Escape"},
        {MODE_CPU, true, "Punch: Right Ctrl   Pause: P"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The keymap is global, so each case starts from the default keys. The reset after the
        // loop keeps the rebound keys from reaching other tests.
        keymap_reset(&keymap);
        if (c.rebind) {
            keymap_bind(&keymap, KEYMAP_P1_PUNCH, SDL_SCANCODE_RCTRL);
            keymap_bind(&keymap, KEYMAP_PAUSE, SDL_SCANCODE_P);
        }
        enter(c.mode);
        centre_fighters();
        // Setting the state directly opens the menu without a key press, so it does not matter
        // that one case rebinds the pause key.
        game()->pauseState = 1;
        fixture_run_frames(1);
        Frame frame = fixture_read_frame();
        // Under "Quit" (at 384) and above the status line (at 512), in the small font.
        TextMask line = text_mask(c.line, gFontSmaller);
        EXPECT_TRUE(text_at(frame, line, centred_x(0.5, line.w), 448, text_color_dark));
        TextMask quit = text_mask("Quit", gFont);
        // The key line must fit between its neighbours: "Quit" has to end by 448, and the line
        // itself by 512.
        EXPECT_LE(384 + quit.h, 448);
        EXPECT_LE(448 + line.h, 512);
    }
    keymap_reset(&keymap);
}

TEST_F(FightScreen, OnlyTheFirstBoutShowsItsKeysUnderTheRingForThreeSeconds) {
    // The flag is global and may have been set by a bout in an earlier test, so it is cleared to
    // make the next bout count as the first.
    gameKeysHintShown = 0;
    enter(MODE_LOCAL);
    const uint32_t now = SDL_GetTicks();
    ASSERT_NE(game()->keysHintUntil, 0u);
    // The time is read after entering, so the deadline is at most now plus the hint's duration.
    // The 200 ms allow for the time that passed between loading the bout and reading the clock.
    EXPECT_GT(game()->keysHintUntil, now + GAME_KEYS_HINT_MS - 200);
    EXPECT_LE(game()->keysHintUntil, now + GAME_KEYS_HINT_MS);
    fixture_run_frames(1);
    Frame frame = fixture_read_frame();
    TextMask line = text_mask("Player 1 punch: Space   Player 2 punch: Tab   Pause: Escape", gFontSmaller);
    // The strip below the ring runs from y 560 to 640, and the line's font height is centred in
    // those 80 pixels.
    const int y = 560 + (80 - TTF_FontHeight(gFontSmaller)) / 2;
    EXPECT_TRUE(text_at(frame, line, centred_x(0.5, line.w), y, game_text_color));
    EXPECT_GE(y, 560);  // wholly below the ring: no boxer is hidden
    EXPECT_LE(y + line.h, 640);
    const SDL_Rect below = {0, 561, 800, 79};

    // Hidden while paused (the pause menu has the same line) and once the three seconds are over.
    game()->pauseState = 1;
    fixture_run_frames(1);
    EXPECT_EQ(fixture_find_color(fixture_read_frame(), game_text_color, below).w, 0);
    game()->pauseState = 0;
    // A deadline equal to the present time has already passed when the next frame is drawn.
    game()->keysHintUntil = SDL_GetTicks();
    fixture_run_frames(1);
    EXPECT_EQ(fixture_find_color(fixture_read_frame(), game_text_color, below).w, 0);

    // Neither a restart nor the next bout shows it again.
    game_unload(game());
    game_load(game());
    // A deadline of 0 means that the bout has no hint to show.
    EXPECT_EQ(game()->keysHintUntil, 0u);
    enter(MODE_CPU);
    EXPECT_EQ(game()->keysHintUntil, 0u);
    fixture_run_frames(1);
    EXPECT_EQ(fixture_find_color(fixture_read_frame(), game_text_color, below).w, 0);
}

TEST_F(FightScreen, LanPauseByTheOtherPlayerFadesRestart) {
    NetInfo *net = context_net_info();
    net->isHost = 1;
    // A fresh heartbeat keeps the notice about a silent peer from covering the menu.
    net->heartbeat = SDL_GetTicks();
    std::snprintf(net->peerUsername, sizeof net->peerUsername, "%s", "champ");
    enter(MODE_LAN);
    centre_fighters();
    // The value 2 means that the other player paused, while 1 is the local player's pause. It
    // changes the status line and fades "Restart".
    game()->pauseState = 2;
    fixture_run_frames(1);
    Frame frame = fixture_read_frame();
    TextMask status = text_mask("Paused by champ", gFont);
    EXPECT_TRUE(text_at(frame, status, centred_x(0.5, status.w), 512, text_color_red));
    TextMask restart = text_mask("Restart", gFont);
    SDL_Color plain = fixture_pixel(frame, 150, 470);
    // Faded text lies between the two colours: its glyph pixels are no longer the full dark shade,
    // but they still differ from the background.
    EXPECT_TRUE(ink_is_neither(frame, restart, centred_x(0.5, restart.w), 320, text_color_dark, plain));
    TextMask quit = text_mask("Quit", gFont);
    EXPECT_TRUE(text_at(frame, quit, centred_x(0.5, quit.w), 384, text_color_dark));
}

TEST_F(FightScreen, ASilentLanPeerShowsDisconnectingOverEverything) {
    NetInfo *net = context_net_info();
    net->isHost = 0;
    for (int i = 0; i < 100 && SDL_GetTicks() < 600; ++i) SDL_Delay(10);
    enter(MODE_LAN);
    centre_fighters();
    game()->pauseState = 1;
    // The heartbeat is made old after entering the bout. A silence of 1.5 seconds brings up the
    // notice while the fight is still the current state.
    net->heartbeat = SDL_GetTicks() - 1500;
    fixture_run_frames(1);
    Frame frame = fixture_read_frame();
    TextMask notice = text_mask("Disconnecting", gFont);
    EXPECT_TRUE(text_at(frame, notice, centred_x(0.5, notice.w), 320, text_color_red));
    // The pause menu has all but vanished under the third layer, the clock has not.
    EXPECT_EQ(fixture_find_color(frame, text_color_dark, context_get()->ring).w, 0);
    // The clock stands above the ring, whose outline starts at y 80, so the layers drawn over the
    // ring do not reach it and its colour must match exactly.
    TextMask clock = text_mask("02:00", gFont);
    EXPECT_TRUE(text_at(frame,
                        clock,
                        static_cast<int>((800 - clock.w) * 0.5),
                        static_cast<int>((640 - clock.h) * 0.05),
                        game_text_color));
}
