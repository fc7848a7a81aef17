// src/screens/menu.cpp — the parts the menu screens share beside the menu list: key reading, item texts, previews.
#include "screens/menu.hpp"

#include <cstdio>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "fight/fighter.hpp"
#include "media/graphics.hpp"

// Gives the menu screens their key input, item textures, row positions and fighter previews, all
// working on the shared context. Reading a key consumes the events before it, so key releases and
// the repeats of a held key are dropped. The previews borrow the context's grid and ring and use
// the global fighters, so each load needs its unload before a fight can use them again.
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

void menu_previews_load(double ringRow, int32_t x1, int32_t x2, uint16_t color1, uint16_t color2) {
    Context *ctx = context_get();
    // A finer grid and a flat ring, so the previews fit one menu row.
    int32_t unit = ctx->windowHeight / MENU_PREVIEW_UNITS_PER_HEIGHT;
    // Whole division gives 3 for a 900 px window and 2 for 640 px, but 0 below 300 px, which would
    // leave the previews without size.
    if (unit == 0) unit = 1;
    ctx->unitWidth = unit;
    ctx->unitHeight = unit;
    context_calc_ring();
    ctx->ring.y = static_cast<int>(ctx->windowHeight * ringRow);
    ctx->ring.h = FIGHTER_UNITS_H * ctx->unitHeight;

    fighter1 = fighter_new(&commet_texture, x1, 0, 0, color1);
    fighter2 = fighter_new(&commet_texture, x2, 0, 1, color2);
}

void menu_previews_unload() {
    fighter_free(&fighter1);
    fighter_free(&fighter2);
    // Units come before the ring, the same order as on loading.
    context_calc_units();
    context_calc_ring();
}
