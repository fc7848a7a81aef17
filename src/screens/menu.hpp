// src/screens/menu.hpp — what the menu screens share beside the menu list: key reading, item texts, rows, previews.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "media/texture.hpp"

// The boxer previews are drawn on a grid this many times finer than the window height.
inline constexpr int32_t MENU_PREVIEW_UNITS_PER_HEIGHT = 300;

// The next key pressed (not a repeat) waiting for a menu screen: 1 with it in
// *key; 0 once the queue is empty, or at a close request, which asks for
// STATE_QUIT and leaves any later events queued for the next frame.
int menu_next_key(SDL_Keycode *key);

// (Re)makes an item's text in the normal font, red when it is the selected
// item and dark otherwise, releasing the texture it replaces. On failure
// prints one line and leaves the texture empty.
void menu_make_item(Texture *texture, const char *label, bool selected);

// The y of a row at `fraction` of the window height. Items and their arrows
// take their row from the same fraction, so they always share it.
int menu_row_y(double fraction);

// Draws a texture centred on the window's width with its top at y; an empty one draws nothing.
void menu_draw_centred(const Texture *texture, int y);

// Makes fighter1 and fighter2 as previews, at unit x `x1` and `x2`, in the
// colours of palette indices `color1` and `color2`: on a grid
// MENU_PREVIEW_UNITS_PER_HEIGHT times finer than the window height, in a
// ring one boxer high whose top is at `ringRow` of the height.
void menu_previews_load(double ringRow, int32_t x1, int32_t x2, uint16_t color1, uint16_t color2);

// Frees the previews and gives back the fight's grid and ring.
void menu_previews_unload();
