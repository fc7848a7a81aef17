// src/screens/controls_menu.cpp — a table of the bout's actions with their keys and pad buttons; Return rebinds a key.
#include "screens/controls_menu.hpp"

#include <SDL.h>

#include <array>
#include <cstdio>

#include "core/context.hpp"
#include "media/window.hpp"
#include "core/state_machine.hpp"
#include "media/graphics.hpp"
#include "media/menu_list.hpp"
#include "screens/menu.hpp"

namespace {

// Pad buttons cannot be changed here: they are shown fainter than the keys.
constexpr Uint8 PAD_TEXT_ALPHA = 150;

constexpr double TITLE_Y = 0.03;
constexpr double FIRST_LINE_Y = 0.15;
constexpr double LINE_STEP = 0.051;
constexpr double HELP_Y = 0.94;
constexpr double LABEL_X = 0.1;
constexpr double KEY_X = 0.38;
constexpr double PAD_X = 0.64;
constexpr double ARROW_W = 0.05;
constexpr int CONTROLS_TEXT_SIZE = 32;

// Lines of the table: a heading above each player's five actions, then,
// after a blank line since it belongs to both, pause, and "Reset to defaults".
constexpr int HEADING_LINE[2] = {0, KEYMAP_PLAYER_ACTIONS + 1};

int line_of_row(int32_t row) {
    if (row <= KEYMAP_PLAYER_ACTIONS) return row;
    if (row <= 2 * KEYMAP_PLAYER_ACTIONS) return row + 1;
    return row + 2;
}

int line_y(int line) { return static_cast<int>(context_get()->windowHeight * (FIRST_LINE_Y + LINE_STEP * line)); }

int column_x(double fraction) { return static_cast<int>(context_get()->windowWidth * fraction); }

void make_text(Texture *texture, const char *text, TTF_Font *font, SDL_Color color) {
    texture_destroy(texture);
    texture_load_from_rendered_text(text, texture, font, color);
    if (!texture->texture) std::printf("Unable to create controls texture (%s)!\n", text);
}

// The key names follow the bindings and the keyboard's layout of the moment.
void make_key_texts(ControlsMenuState *menu) {
    ++menu->keyTexts;
    for (int action = 0; action < KEYMAP_ACTIONS; ++action) {
        char name[KEYMAP_NAME_SIZE];
        keymap_key_name(keymap.keys[action], name, sizeof name);
        make_text(&menu->keys[action], name, gFont, text_color_dark);
    }
}

void draw_at(const Texture *texture, int x, int y) {
    if (texture->texture) texture_render(texture, x, y, nullptr, nullptr);
}

void start_waiting(void *record) { static_cast<ControlsMenuState *>(record)->waiting = 1; }

void reset_keys(void *record) {
    keymap_reset(&keymap);
    keymap_save_settings(&keymap);
    make_key_texts(static_cast<ControlsMenuState *>(record));
}

void back(void *) { state_request(STATE_OPTIONS); }

int row_y(int32_t row) { return line_y(line_of_row(row)); }

// Return on an action's row waits for its new key; the table draws the rows itself.
constexpr std::array<MenuEntry, CONTROLS_ROWS> make_entries() {
    std::array<MenuEntry, CONTROLS_ROWS> entries{};
    for (MenuEntry &entry : entries) entry = {nullptr, nullptr, start_waiting, nullptr};
    entries[CONTROLS_ROW_RESET - 1] = {"Reset to defaults", nullptr, reset_keys, nullptr};
    return entries;
}
constexpr std::array<MenuEntry, CONTROLS_ROWS> entries = make_entries();
constexpr MenuList list = {entries.data(), CONTROLS_ROWS, back, row_y};

// The key is taken by its position, as the bout reads it; a position SDL
// cannot tell, or one the action may not hold, keeps the screen waiting.
void handle_waiting(ControlsMenuState *menu, SDL_Scancode key) {
    if (key == SDL_SCANCODE_UNKNOWN) return;
    if (key == SDL_SCANCODE_ESCAPE) {
        menu->waiting = 0;
        return;
    }
    char refusal[KEYMAP_REFUSAL_SIZE];
    keymap_refusal(&keymap, menu->selected - 1, key, refusal, sizeof refusal);
    if (refusal[0] != '\0') {
        make_text(&menu->refusal, refusal, gFontSmaller, text_color_red);
        menu->refused = 1;
        ++menu->refusals;
        return;
    }
    menu->waiting = 0;
    keymap_bind(&keymap, menu->selected - 1, key);
    keymap_save_settings(&keymap);
    make_key_texts(menu);
}

}  // namespace

void controls_load(ControlsMenuState *menu) {
    graphics_forget_frame();
    make_text(&menu->title, "Controls", gFontBigger, text_color_dark);
    const char *headings[2] = {"Player 1", "Player 2"};
    const char *padHeadings[2] = {"Pad 1", "Pad 2"};
    for (int player = 0; player < 2; ++player) {
        make_text(&menu->headers[player], headings[player], gFont, text_color_red);
        make_text(&menu->padHeaders[player], padHeadings[player], gFont, text_color_dark);
        if (menu->padHeaders[player].texture) SDL_SetTextureAlphaMod(menu->padHeaders[player].texture, PAD_TEXT_ALPHA);
    }
    for (int action = 0; action < KEYMAP_ACTIONS; ++action) {
        make_text(&menu->labels[action], keymap_action_label(action), gFont, text_color_dark);
        make_text(&menu->pads[action], keymap_pad_label(action), gFont, text_color_dark);
        if (menu->pads[action].texture) SDL_SetTextureAlphaMod(menu->pads[action].texture, PAD_TEXT_ALPHA);
    }
    make_key_texts(menu);
    char reset[CONTROLS_TEXT_SIZE];
    menu_list_text(&list, CONTROLS_ROW_RESET, menu, reset, sizeof reset);
    make_text(&menu->reset, reset, gFont, text_color_dark);
    make_text(&menu->prompt, "Press a key", gFont, text_color_red);
    make_text(&menu->help[0], "Return changes a key   Escape goes back", gFontSmaller, text_color_dark);
    make_text(&menu->help[1], "Press the new key   Escape keeps the old one", gFontSmaller, text_color_dark);
    menu->selected = 1;
    menu->waiting = 0;
    menu->refused = 0;
    menu->refusals = 0;
}

void controls_handle_input(ControlsMenuState *menu) {
    Context *ctx = context_get();
    while (SDL_PollEvent(&ctx->event)) {
        const SDL_Event &event = ctx->event;
        if (event.type == SDL_QUIT) {
            state_request(STATE_QUIT);
            return;
        }
        // The names follow the layout also when it changes while the screen is shown.
        if (event.type == SDL_KEYMAPCHANGED) make_key_texts(menu);
        if (event.type != SDL_KEYDOWN || event.key.repeat != 0) continue;
        menu->refused = 0;
        if (menu->waiting) {
            handle_waiting(menu, event.key.keysym.scancode);
        } else {
            menu_list_key(&list, &menu->selected, event.key.keysym.sym, menu);
        }
    }
}

void controls_update(ControlsMenuState *) {}

void controls_render(ControlsMenuState *menu) {
    const Context *ctx = context_get();
    // The table changes only with the selection, a wait for a key, a new key
    // and the key names made again (they follow the layout, and a texture made
    // again may reuse the old one's address).
    char frame[512];
    int used = std::snprintf(frame,
                             sizeof frame,
                             "controls %d %d %d %d %d",
                             menu->selected,
                             menu->waiting,
                             menu->keyTexts,
                             menu->refused,
                             menu->refusals);
    for (int action = 0; action < KEYMAP_ACTIONS && used > 0 && static_cast<size_t>(used) < sizeof frame; ++action) {
        used += std::snprintf(frame + used,
                              sizeof frame - used,
                              " %d %p",
                              static_cast<int>(keymap.keys[action]),
                              static_cast<void *>(menu->keys[action].texture));
    }
    if (graphics_frame_repeats(frame)) return;
    graphics_fill_window(bg_color_menus);
    menu_draw_centred(&menu->title, static_cast<int>(ctx->windowHeight * TITLE_Y));

    for (int player = 0; player < 2; ++player) {
        const int y = line_y(HEADING_LINE[player]);
        draw_at(&menu->headers[player], column_x(LABEL_X), y);
        draw_at(&menu->padHeaders[player], column_x(PAD_X), y);
    }
    for (int action = 0; action < KEYMAP_ACTIONS; ++action) {
        const int y = line_y(line_of_row(action + 1));
        const bool waiting = menu->waiting && menu->selected == action + 1;
        draw_at(&menu->labels[action], column_x(LABEL_X), y);
        draw_at(waiting ? &menu->prompt : &menu->keys[action], column_x(KEY_X), y);
        draw_at(&menu->pads[action], column_x(PAD_X), y);
    }
    const int resetY = line_y(line_of_row(CONTROLS_ROW_RESET));
    menu_draw_centred(&menu->reset, resetY);

    if (menu->selected == CONTROLS_ROW_RESET) {
        if (menu->reset.texture) menu_list_draw_arrows(&list, menu->selected, &menu->reset);
    } else if (menu->selected >= 1 && menu->selected < CONTROLS_ROW_RESET) {
        // The arrow pair frames a whole row of the table, as high as its text.
        const int left = column_x(LABEL_X);
        const int w = static_cast<int>(ctx->windowWidth * ARROW_W);
        const int rightArrowX = static_cast<int>(left - w * 1.5);
        const int leftArrowX = static_cast<int>(ctx->windowWidth - left + w * 0.5);
        menu_list_draw_arrows_at(
            &list, menu->selected, rightArrowX, leftArrowX, menu->labels[menu->selected - 1].height);
    }
    const Texture *help = &menu->help[menu->waiting ? 1 : 0];
    if (menu->refused && menu->refusal.texture) help = &menu->refusal;
    menu_draw_centred(help, static_cast<int>(ctx->windowHeight * HELP_Y));
    graphics_present();
}

void controls_unload(ControlsMenuState *menu) {
    graphics_forget_frame();
    texture_destroy(&menu->title);
    for (Texture &texture : menu->headers) texture_destroy(&texture);
    for (Texture &texture : menu->padHeaders) texture_destroy(&texture);
    for (Texture &texture : menu->labels) texture_destroy(&texture);
    for (Texture &texture : menu->keys) texture_destroy(&texture);
    for (Texture &texture : menu->pads) texture_destroy(&texture);
    texture_destroy(&menu->reset);
    texture_destroy(&menu->prompt);
    for (Texture &texture : menu->help) texture_destroy(&texture);
    texture_destroy(&menu->refusal);
}
