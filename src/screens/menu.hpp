// src/screens/menu.hpp — what the main menu, options and end screens share: keys, selection, item texts, arrows.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "media/texture.hpp"

// The next key pressed (not a repeat) waiting for a menu screen: 1 with it in
// *key; 0 once the queue is empty, or at a close request, which asks for
// STATE_QUIT and leaves any later events queued for the next frame.
int menu_next_key(SDL_Keycode *key);

// The selection one step (+1 down, -1 up) from `selected` among items 1 to
// `count`, wrapping round at either end.
int32_t menu_step(int32_t selected, int32_t step, int32_t count);

// (Re)makes an item's text in the normal font, red when it is the selected
// item and dark otherwise, releasing the texture it replaces. On failure
// prints one line and leaves the texture empty.
void menu_make_item(Texture *texture, const char *label, bool selected);

// The y of a row at `fraction` of the window height. Items and their arrows
// take their row from the same fraction, so they always share it.
int menu_row_y(double fraction);

// Draws a texture centred on the window's width with its top at y; an empty one draws nothing.
void menu_draw_centred(const Texture *texture, int y);

// Draws the arrow pair on row y, framing the width of `reference`.
void menu_draw_arrows(const Texture *reference, int y);
