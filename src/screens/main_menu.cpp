// src/screens/main_menu.cpp — the title screen: choose a mode, open the options or quit.
#include "screens/main_menu.hpp"

#include <SDL.h>

#include <cstdio>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "media/window.hpp"
#include "media/graphics.hpp"
#include "media/menu_list.hpp"
#include "net/net.hpp"
#include "screens/menu.hpp"

namespace {

// Builds every text of the title screen as a texture on entry and then redraws only when the
// selection changes. Keys pass from menu_next_key to menu_list_key, which works on the shared
// table `list`: a move makes the item textures again, while the callbacks of the entries store a
// game mode or request the next state. Loading has to come first, since drawing reads the sizes of
// the textures made there, and unloading releases them.
constexpr SDL_Color title_shadow_color = {0, 59, 30, 155};
constexpr const char *title_lines[2] = {"Kanvel", "Boxing"};

// Items and their arrows share the row of item r at (r + 3) tenths of the height.
int item_y(int32_t row) { return menu_row_y((row + 3) * 0.1); }

void load_title(Texture *texture, const char *text, SDL_Color color) {
    texture_load_from_rendered_text(text, texture, gFontBigger, color);
    if (!texture->texture) std::puts("Unable to render title texture!");
}

// The mode is stored before the state is requested, so the next screen finds it in the context.
// LAN goes to the lobby first, with MODE_LAN already set.
void play(uint8_t mode, int32_t state) {
    context_get()->gameMode = mode;
    state_request(state);
}

void play_cpu(void *) { play(MODE_CPU, STATE_GAME); }
void play_local(void *) { play(MODE_LOCAL, STATE_GAME); }
void open_lan(void *) { play(MODE_LAN, STATE_LAN_MENU); }
void open_options(void *) { state_request(STATE_OPTIONS); }
void quit(void *) { state_request(STATE_QUIT); }

constexpr MenuEntry entries[MAIN_MENU_ITEMS] = {{"1 Player", nullptr, play_cpu, nullptr},
                                                {"2 Player", nullptr, play_local, nullptr},
                                                {"LAN", nullptr, open_lan, nullptr},
                                                {"Options", nullptr, open_options, nullptr},
                                                {"Exit", nullptr, quit, nullptr}};
// With item_y, item 1 of a 640 px high window stands at 0.4 of the height, 256, and item 5 at 0.8,
// 512. The third field, where the options screen puts its `back` callback, is null here.
constexpr MenuList list = {entries, MAIN_MENU_ITEMS, nullptr, item_y};

// The selected item is drawn red: a move repaints the items.
void make_items(MainMenuState *menu) {
    for (int i = 0; i < MAIN_MENU_ITEMS; ++i) menu_make_item(&menu->items[i], menu->labels[i], i + 1 == menu->selected);
}

}  // namespace

void main_menu_load(MainMenuState *menu) {
    // Drops a host role that an earlier LAN session may have left in the shared network record.
    netInfo.isHost = 0;
    menu->selected = 1;
    load_title(&menu->titles[0], title_lines[0], title_shadow_color);
    load_title(&menu->titles[1], title_lines[1], title_shadow_color);
    load_title(&menu->titles[2], title_lines[0], text_color_dark);
    load_title(&menu->titles[3], title_lines[1], text_color_dark);
    for (int i = 0; i < MAIN_MENU_ITEMS; ++i) {
        menu_list_text(&list, i + 1, menu, menu->labels[i], sizeof menu->labels[i]);
        // Must be empty before make_items runs: menu_make_item destroys what the texture holds
        // before it renders the new text.
        menu->items[i] = Texture{};
    }
    make_items(menu);
    char text[32];
    std::snprintf(text, sizeof text, "Version: %d.%d", VERSION_MAJOR, VERSION_MINOR);
    texture_load_from_rendered_text(text, &menu->version, gFontSmaller, text_color_dark);
    if (!menu->version.texture) std::puts("Unable to load texture from text!");
}

void main_menu_handle_input(MainMenuState *menu) {
    SDL_Keycode key = SDLK_UNKNOWN;
    while (menu_next_key(&key)) {
        // Only a move changes which item is red, so other keys leave the textures alone.
        if (menu_list_key(&list, &menu->selected, key, menu) == MENU_KEY_MOVED) make_items(menu);
    }
}

void main_menu_update(MainMenuState *) {}

void main_menu_render(MainMenuState *menu) {
    const Context *ctx = context_get();
    const int w = ctx->windowWidth;
    const int h = ctx->windowHeight;
    // The texts are made on entry; only the selection changes the frame.
    char frame[32];
    std::snprintf(frame, sizeof frame, "main menu %d", menu->selected);
    if (graphics_frame_repeats(frame)) return;

    graphics_fill_window(bg_color_menus);

    // Shadows first, offset right and down, so the title lines cover most of them.
    const double shadowX = 0.505 * w;
    // In an 800 x 640 window the lines are centred on x 400 with tops at 64 and 128, their shadows
    // on x 404 with tops at 67 and 131.
    const double lineX = 0.5 * w;
    const double lineY[2] = {0.1 * h, 0.2 * h};
    const double shadowY[2] = {0.105 * h, 0.205 * h};
    for (int line = 0; line < 2; ++line) {
        const Texture *shadow = &menu->titles[line];
        texture_render(
            shadow, static_cast<int>(shadowX - 0.5 * shadow->width), static_cast<int>(shadowY[line]), nullptr, nullptr);
    }
    for (int line = 0; line < 2; ++line) {
        const Texture *title = &menu->titles[line + 2];
        texture_render(
            title, static_cast<int>(lineX - 0.5 * title->width), static_cast<int>(lineY[line]), nullptr, nullptr);
    }

    // The arrows frame item 1's width whichever item is selected.
    menu_list_draw_arrows(&list, menu->selected, &menu->items[0]);
    const Texture *texts[MAIN_MENU_ITEMS];
    for (int i = 0; i < MAIN_MENU_ITEMS; ++i) texts[i] = &menu->items[i];
    menu_list_draw_rows(&list, texts);

    // The left margin is 2 % of the height, not of the width, to match the gap below the text.
    // Subtracting the texture's height puts its bottom edge, not its top, at 98 %.
    texture_render(&menu->version,
                   static_cast<int>(0.02 * h),
                   static_cast<int>(0.98 * h - menu->version.height),
                   nullptr,
                   nullptr);
    graphics_present();
}

void main_menu_unload(MainMenuState *menu) {
    for (Texture &item : menu->items) texture_destroy(&item);
    for (Texture &title : menu->titles) texture_destroy(&title);
    texture_destroy(&menu->version);
}
