// tests/support/screen_fixture.hpp — the real start-up in-process on SDL's offscreen driver, for screen tests.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "media/graphics.hpp"
#include "media/texture.hpp"
#include "support/key_events.hpp"

// Starts SDL, the window and renderer at width x height, the Context (with its
// socket, so it must run in a test network namespace), fonts, images and sounds.
// Returns 1 when all of it started.
int fixture_start(int width, int height);

// Tears down and closes everything fixture_start built.
void fixture_stop();

// Asks the next fixture_start for SDL's software renderer, shown by the video
// driver itself as on a machine without GL, or (false) for the default one again.
void fixture_choose_renderer(bool software);

// Lets the window's own events pass and waits out the time after a window
// event in which graphics lets no frame repeat.
void fixture_settle_window();

// Reads back the whole current frame as RGBA8888 pixels (row-major, windowWidth wide).
std::vector<uint32_t> fixture_read_frame();

// One pixel of a frame read by fixture_read_frame.
SDL_Color fixture_pixel(const std::vector<uint32_t> &frame, int x, int y);

// Pushes a key-down (and, with `release`, the key-up) event for a key, repeat 0.
void fixture_push_key(SDL_Keycode key, bool release = true);

// Pushes one key event with an explicit type, repeat flag and modifiers.
void fixture_push_key_event(Uint32 type, SDL_Keycode key, int repeat = 0, Uint16 mod = KMOD_NONE);

// Pushes an SDL_TEXTINPUT event carrying text.
void fixture_push_text(const char *text);

// Runs `frames` frames of the main loop (main_frame), without the sleep at the
// end of each.
void fixture_run_frames(int frames);

// The bounding box of all pixels of colour `color` (alpha ignored) within `area`;
// w = 0 when there is none.
SDL_Rect fixture_find_color(const std::vector<uint32_t> &frame, SDL_Color color, SDL_Rect area);

// The bounding box of every pixel within `area` whose colour (alpha ignored) is
// not `background`; w = 0 when there is none.
SDL_Rect fixture_drawn_in(const std::vector<uint32_t> &frame, SDL_Rect area, SDL_Color background = bg_color_menus);

// Draws a texture alone at (x, y) on `background` and counts the pixels of its box
// where `frame` differs; -1 for an empty texture. Leaves that drawing in the renderer.
int fixture_texture_mismatches(const std::vector<uint32_t> &frame, const Texture *texture, int x, int y,
                               SDL_Color background = bg_color_menus);

// The same for a text rendered in a font and colour; x < 0 centres it in the window.
int fixture_text_mismatches(const std::vector<uint32_t> &frame, const char *text, TTF_Font *font, SDL_Color color,
                            int x, int y, SDL_Color background = bg_color_menus);

// Checks the menus' selection arrows: a pair framing a text `width` x `height`
// centred in the window on line `selected` of the `count` lines that start at
// `lineY`, each arrow within a few pixels of its place; nothing drawn in the
// arrows' columns on any other line.
void fixture_expect_arrows(const std::vector<uint32_t> &frame, const int *lineY, int count, int selected, int width,
                           int height);

// Success when two readings of `area` hold the same pixels; else how many differ
// and where the first is, in window pixels.
::testing::AssertionResult fixture_same_pixels(const std::vector<uint32_t> &plain, const std::vector<uint32_t> &game,
                                               SDL_Rect area);

// Gtest fixture: an 800 x 640 game in-process, torn down after each test.
class ScreenTest : public ::testing::Test {
  protected:
    virtual int width() const { return 800; }
    virtual int height() const { return 640; }
    void SetUp() override { ASSERT_EQ(fixture_start(width(), height()), 1); }
    void TearDown() override { fixture_stop(); }
};
