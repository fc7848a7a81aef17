// src/media/menu_list.cpp — the one key handler and the one drawing of every menu, the fight's pause menu included.
#include "media/menu_list.hpp"

#include <cstdio>

#include "core/context.hpp"
#include "media/graphics.hpp"

namespace {

// Rows count from 1 while entries and texts count from 0, so callers check here before indexing
// with row - 1; with a count of 0 no row passes.
bool in_range(const MenuList *list, int32_t row) { return row >= 1 && row <= list->count; }

// The row `step` rows from `selected`, wrapping round at either end.
int32_t wrap(int32_t selected, int32_t step, int32_t count) {
    // C++ keeps the sign of a negative remainder, hence the added count: from row 1 of 5, step -1
    // gives -1, then 4, then row 5. A count of 0 would divide by zero, so move checks it first.
    return ((selected - 1 + step) % count + count) % count + 1;
}

int move(const MenuList *list, int32_t *selected, int32_t step) {
    if (list->count <= 0) return MENU_KEY_IGNORED;
    const int32_t next = wrap(*selected, step, list->count);
    // Compared before *selected is overwritten. In a one-row menu the step wraps back to the same
    // row, so the key is taken but nothing has moved.
    const int result = next == *selected ? MENU_KEY_TAKEN : MENU_KEY_MOVED;
    *selected = next;
    return result;
}

int shift(const MenuList *list, int32_t selected, int32_t step, void *record) {
    if (!in_range(list, selected) || !list->entries[selected - 1].shift) return MENU_KEY_IGNORED;
    list->entries[selected - 1].shift(record, step);
    return MENU_KEY_TAKEN;
}

}  // namespace

int menu_list_key(const MenuList *list, int32_t *selected, SDL_Keycode key, void *record) {
    switch (key) {
    case SDLK_UP: return move(list, selected, -1);
    case SDLK_DOWN: return move(list, selected, 1);
    case SDLK_LEFT: return shift(list, *selected, -1, record);
    case SDLK_RIGHT: return shift(list, *selected, 1, record);
    case SDLK_RETURN: {
        if (!in_range(list, *selected)) return MENU_KEY_IGNORED;
        // The selection is read before the call and not again after it, because choose may change
        // it through the record.
        void (*choose)(void *) = list->entries[*selected - 1].choose;
        if (choose) choose(record);
        return MENU_KEY_TAKEN;
    }
    case SDLK_ESCAPE:
        if (!list->back) return MENU_KEY_IGNORED;
        list->back(record);
        return MENU_KEY_TAKEN;
    default: return MENU_KEY_IGNORED;
    }
}

void menu_list_text(const MenuList *list, int32_t row, const void *record, char *text, size_t size) {
    if (size == 0) return;
    // Ends the text first, so every early way out below leaves an empty string.
    text[0] = '\0';
    if (!in_range(list, row)) return;
    const MenuEntry &entry = list->entries[row - 1];
    // make_text wins when an entry has both.
    if (entry.make_text) {
        entry.make_text(record, text, size);
    } else if (entry.text) {
        std::snprintf(text, size, "%s", entry.text);
    }
}

void menu_list_draw_rows(const MenuList *list, const Texture *const *texts) {
    const int width = context_get()->windowWidth;
    for (int32_t row = 1; row <= list->count; ++row) {
        const Texture *text = texts[row - 1];
        // A skipped row leaves its gap: the others keep their places, since y comes from the row
        // number.
        if (!text || !text->texture) continue;
        texture_render(text, (width - text->width) / 2, list->row_y(row), nullptr, nullptr);
    }
}

void menu_list_draw_arrows(const MenuList *list, int32_t selected, const Texture *reference) {
    if (!reference || !in_range(list, selected)) return;
    graphics_draw_selection_pair(reference, list->row_y(selected));
}

void menu_list_draw_arrows_at(const MenuList *list, int32_t selected, int rightArrowX, int leftArrowX, int height) {
    if (!in_range(list, selected)) return;
    // The cast drops the fraction: a window 810 wide gives arrows 40 wide, not 40.5.
    const SDL_Rect size = {0, 0, static_cast<int>(context_get()->windowWidth * 0.05), height};
    const int y = list->row_y(selected);
    texture_render(&to_right_menu_arrow, rightArrowX, y, nullptr, &size);
    texture_render(&to_left_menu_arrow, leftArrowX, y, nullptr, &size);
}
