// src/screens/menu.cpp — the parts every list-of-items screen shares: key reading, wrap-around, item texts, arrows.
#include "screens/menu.hpp"

#include <cstdio>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "media/graphics.hpp"

int menu_next_key(SDL_Keycode *key) {
    Context *ctx = context_get();
    while (SDL_PollEvent(&ctx->event)) {
        if (ctx->event.type == SDL_QUIT) {
            state_request(STATE_QUIT);
            return 0;
        }
        if (ctx->event.type == SDL_KEYDOWN && ctx->event.key.repeat == 0) {
            *key = ctx->event.key.keysym.sym;
            return 1;
        }
    }
    return 0;
}

int32_t menu_step(int32_t selected, int32_t step, int32_t count) {
    if (count <= 0) return 1;
    const int32_t index = ((selected - 1 + step) % count + count) % count;
    return index + 1;
}

void menu_make_item(Texture *texture, const char *label, bool selected) {
    texture_destroy(texture);
    texture_load_from_rendered_text(label, texture, gFont, selected ? text_color_red : text_color_dark);
    if (!texture->texture) std::puts("Unable to load texture from text!");
}

int menu_row_y(double fraction) { return static_cast<int>(context_get()->windowHeight * fraction); }

void menu_draw_centred(const Texture *texture, int y) {
    if (!texture || !texture->texture) return;
    texture_render(texture, (context_get()->windowWidth - texture->width) / 2, y, nullptr, nullptr);
}

void menu_draw_arrows(const Texture *reference, int y) {
    if (reference) graphics_draw_selection_pair(reference, y);
}
