// src/screens/main_menu.cpp — the title screen: choose a mode, open the options or quit.
#include "screens/main_menu.hpp"

#include <SDL.h>

#include <cstdio>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "media/window.hpp"
#include "media/graphics.hpp"
#include "net/net.hpp"
#include "screens/menu.hpp"

namespace {

constexpr SDL_Color title_shadow_color = {0, 59, 30, 155};
constexpr const char *menu_labels[MAIN_MENU_ITEMS] = {"1 Player", "2 Player", "LAN", "Options", "Exit"};
constexpr const char *title_lines[2] = {"Kanvel", "Boxing"};

// Items and their arrows share the row of item i + 1 at (i + 4) tenths of the height.
int item_y(int i) { return menu_row_y((i + 4) * 0.1); }

void load_title(Texture *texture, const char *text, SDL_Color color) {
    texture_load_from_rendered_text(text, texture, gFontBigger, color);
    if (!texture->texture) std::puts("Unable to render title texture!");
}

// Moves the selection and repaints the two items whose colour changes, new one first.
void move_selection(MainMenuState *menu, int32_t selected) {
    int32_t old = menu->selected;
    menu->selected = selected;
    main_menu_unload_menu_element(menu, selected - 1);
    main_menu_load_menu_element(menu, selected - 1, selected);
    main_menu_unload_menu_element(menu, old - 1);
    main_menu_load_menu_element(menu, old - 1, selected);
}

void choose(int32_t selected) {
    Context *ctx = context_get();
    switch (selected) {
    case 1:
        ctx->gameMode = MODE_CPU;
        state_request(STATE_GAME);
        break;
    case 2:
        ctx->gameMode = MODE_LOCAL;
        state_request(STATE_GAME);
        break;
    case 3:
        ctx->gameMode = MODE_LAN;
        state_request(STATE_LAN_MENU);
        break;
    case 4: state_request(STATE_OPTIONS); break;
    case 5: state_request(STATE_QUIT); break;
    default: break;
    }
}

void handle_key(MainMenuState *menu, SDL_Keycode key) {
    switch (key) {
    case SDLK_DOWN: move_selection(menu, menu_step(menu->selected, 1, MAIN_MENU_ITEMS)); break;
    case SDLK_UP: move_selection(menu, menu_step(menu->selected, -1, MAIN_MENU_ITEMS)); break;
    case SDLK_RETURN: choose(menu->selected); break;
    default: break;
    }
}

}  // namespace

void main_menu_load(MainMenuState *menu) {
    netInfo.isHost = 0;
    menu->selected = 1;
    load_title(&menu->titles[0], title_lines[0], title_shadow_color);
    load_title(&menu->titles[1], title_lines[1], title_shadow_color);
    load_title(&menu->titles[2], title_lines[0], text_color_dark);
    load_title(&menu->titles[3], title_lines[1], text_color_dark);
    for (int i = 0; i < MAIN_MENU_ITEMS; ++i) {
        std::snprintf(menu->labels[i], sizeof menu->labels[i], "%s", menu_labels[i]);
    }
    for (int i = 0; i < MAIN_MENU_ITEMS; ++i) {
        menu->items[i] = Texture{};
        main_menu_load_menu_element(menu, i, menu->selected);
    }
    char text[32];
    std::snprintf(text, sizeof text, "Version: %d.%d", VERSION_MAJOR, VERSION_MINOR);
    texture_load_from_rendered_text(text, &menu->version, gFontSmaller, text_color_dark);
    if (!menu->version.texture) std::puts("Unable to load texture from text!");
}

void main_menu_load_menu_element(MainMenuState *menu, int index, int selected) {
    if (index < 0 || index >= MAIN_MENU_ITEMS) return;
    menu_make_item(&menu->items[index], menu->labels[index], index + 1 == selected);
}

void main_menu_unload_menu_element(MainMenuState *menu, int index) {
    if (index < 0 || index >= MAIN_MENU_ITEMS) return;
    texture_destroy(&menu->items[index]);
}

void main_menu_handle_input(MainMenuState *menu) {
    SDL_Keycode key = SDLK_UNKNOWN;
    while (menu_next_key(&key)) handle_key(menu, key);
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
    menu_draw_arrows(&menu->items[0], item_y(menu->selected - 1));
    for (int i = 0; i < MAIN_MENU_ITEMS; ++i) menu_draw_centred(&menu->items[i], item_y(i));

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
