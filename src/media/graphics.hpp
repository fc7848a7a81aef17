// src/media/graphics.hpp — the fonts, images, fixed colours and fighter palette shared by all screens.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstddef>
#include <cstdint>

#include "media/texture.hpp"

extern TTF_Font *gFont;         // normal text, fontSize points
extern TTF_Font *gFontBigger;   // titles, windowHeight / 15 points
extern TTF_Font *gFontSmaller;  // the version line, fontSize / 2 points

extern Texture to_right_menu_arrow;
extern Texture to_left_menu_arrow;
extern Texture to_down_menu_arrow;
extern Texture to_up_menu_arrow;
extern Texture commet_texture;  // the white cell the boxers are drawn from

extern const SDL_Color player1_color;
extern const SDL_Color player2_color;
extern const SDL_Color game_bg_color;
extern const SDL_Color ring_color;
extern const SDL_Color bg_color_menus;
extern const SDL_Color text_color_dark;
extern const SDL_Color text_color_red;
extern const SDL_Color game_text_color;

// Opens the three fonts and loads the five images; 1 when all loaded.
// Reads fontSize and windowHeight, so runs after context_init.
int graphics_load();

// Closes the fonts and destroys the images, clearing each.
void graphics_unload();

// Palette colour of an index: 1 is white, every other index black.
const SDL_Color *graphics_get_color(uint16_t index);

// Sets the renderer's draw colour.
void graphics_set_draw_color(SDL_Color color);

// Draws the menu arrows beside an item whose texture is `reference`, on the row at y:
// each 5 % of the window wide and as high as the reference, half an arrow clear of it.
void graphics_draw_selection_pair(const Texture *reference, int y);

// Starts a frame: the pixels of a clear with the current draw colour followed
// by a fill of the whole frame in `color`; leaves `color` as the draw colour.
void graphics_fill_window(SDL_Color color);

// 1 when the frame covers the renderer's output one to one (no scale, no
// logical size between bars, no clip), so a clear paints exactly the frame.
int graphics_frame_is_plain();

// Fills rectangles (the whole frame for null) with `color` written as it is,
// without blending; gives the blend mode back and leaves `color` as the draw colour.
void graphics_fill_opaque(SDL_Color color, const SDL_Rect *rects, int count);

// For a screen whose frames often repeat: 1 when the window still shows the
// frame last presented under the same `signature` (same renderer, output size,
// viewport and scale, no window event since, which graphics_load starts
// watching for), so the caller neither draws
// nor presents this frame: the window keeps showing it. Otherwise 0, and the
// frame about to be drawn is recorded under `signature` once graphics_present
// shows it. A signature is cut to FRAME_SIGNATURE_SIZE - 1 bytes, so it must fit.
inline constexpr size_t FRAME_SIGNATURE_SIZE = 2048;
// No frame repeats for this long after a window event: a window manager may
// still be resizing or uncovering the window.
inline constexpr Uint32 FRAME_SETTLE_MS = 500;
int graphics_frame_repeats(const char *signature);

// Presents the frame drawn; it becomes the frame shown under the signature of
// this frame's graphics_frame_repeats call, or under none.
void graphics_present();

// Forgets the frame shown, so the next frame is drawn whole whatever its signature.
void graphics_forget_frame();
