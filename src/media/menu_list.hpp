// src/media/menu_list.hpp — a menu as data: its rows, one key handler with wrap-around, one drawing of rows and arrows.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "media/texture.hpp"

// One row of a menu. `record` is the screen's own record, as its screen
// functions receive it. A null function means nothing to do: Return on the row
// does nothing, and Left and Right are not the menu's keys there.
struct MenuEntry {
    const char *text;  // the row's fixed text; null when make_text makes it
    void (*make_text)(const void *record, char *text, size_t size);  // the row's text of the moment
    void (*choose)(void *record);                                    // what Return does on the row
    void (*shift)(void *record, int32_t step);                       // what Left (-1) and Right (+1) do
};

// A menu: constant data of the screen that shows it. The selection stays in
// the screen's record (1 to count), and every call is given it.
struct MenuList {
    const MenuEntry *entries;  // rows 1 to count, from the top
    int32_t count;
    void (*back)(void *record);  // what Escape does; null: the key is not the menu's
    int (*row_y)(int32_t row);   // the top of row `row` (1 to count), shared by its text and its arrows
};

// What menu_list_key did with a key.
inline constexpr int MENU_KEY_IGNORED = 0;  // not a key of this menu: the screen may read it
inline constexpr int MENU_KEY_TAKEN = 1;    // the menu acted on it (the row's or the list's function ran)
inline constexpr int MENU_KEY_MOVED = 2;    // Up or Down moved the selection to another row

// The one reading of a menu's keys: Up and Down move *selected one row,
// wrapping round at either end; Return runs the selected row's choose, Left
// and Right its shift (-1, +1), Escape the list's back. A key is taken only
// when there is something for it to do (Return on a row without choose is
// taken too, so it never means something else in a menu); a selection
// outside 1 to count takes no Return, Left or Right. Calls nothing after a
// row's or the list's function, which may change the record and *selected.
int menu_list_key(const MenuList *list, int32_t *selected, SDL_Keycode key, void *record);

// Writes row `row`'s text into text: the entry's fixed text or what its
// make_text makes from `record`; "" for a row without either or out of range.
void menu_list_text(const MenuList *list, int32_t row, const void *record, char *text, size_t size);

// Draws the texts of every row, texts[r - 1] for row r, centred across the
// window with its top at the row's y; a null or empty one draws nothing.
void menu_list_draw_rows(const MenuList *list, const Texture *const *texts);

// Draws the arrow pair on the selected row, framing `reference` as if it were
// centred across the window: each arrow 5 % of the window wide and as high as
// `reference`, half an arrow clear of it. Nothing for a null reference or a
// selection outside 1 to count.
void menu_list_draw_arrows(const MenuList *list, int32_t selected, const Texture *reference);

// Draws the arrow pair on the selected row for a row that is not one centred
// text: the right-pointing arrow's left edge at x `rightArrowX`, the
// left-pointing one's at `leftArrowX`, each 5 % of the window wide and
// `height` high. Nothing for a selection outside 1 to count.
void menu_list_draw_arrows_at(const MenuList *list, int32_t selected, int rightArrowX, int leftArrowX, int height);
