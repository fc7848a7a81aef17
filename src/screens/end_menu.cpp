// src/screens/end_menu.cpp — "Game Over": the final score, the boxers frozen in the outcome, play again or leave.
#include "screens/end_menu.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "core/context.hpp"
#include "core/main.hpp"
#include "fight/fighter.hpp"
#include "media/graphics.hpp"
#include "net/net.hpp"

Texture gameOver = {};
Texture finalScore = {};

namespace {

constexpr int END_ITEMS = 2;
constexpr int END_SCORE_TEXT_SIZE = 20;
constexpr int32_t WINNER_PUNCH_STAGE = 3;

// Unit positions of the two boxers in the ring for each outcome.
struct Pose {
    int32_t x1, y1, x2, y2;
};
constexpr Pose fighter1_wins = {42, 34, 52, 22};
constexpr Pose fighter2_wins = {42, 22, 52, 34};
constexpr Pose draw = {42, 28, 52, 28};

// A LAN peer silent for longer than the timeout (or reset to 0 on leaving) was lost.
bool peer_lost(const Context *ctx) {
    return ctx->gameMode == MODE_LAN && context_net_info()->heartbeat + NET_PEER_SILENCE_MS < SDL_GetTicks();
}

void load_score(const EndMenuState *menu) {
    char text[END_SCORE_TEXT_SIZE];
    if (peer_lost(context_get())) {
        std::snprintf(text, sizeof text, "%s", "Disconnected");
    } else {
        std::snprintf(text, sizeof text, "%d - %d", menu->score1, menu->score2);
    }
    texture_load_from_rendered_text(text, &finalScore, gFont, text_color_dark);
    if (!finalScore.texture) std::puts("Unable to create score texture!");
}

void load_fighters(const EndMenuState *menu) {
    const Context *ctx = context_get();
    const Pose &pose = menu->score1 > menu->score2 ? fighter1_wins : menu->score1 < menu->score2 ? fighter2_wins : draw;
    fighter1 = fighter_new(&commet_texture, pose.x1, pose.y1, 0, ctx->fighter1Color);
    fighter2 = fighter_new(&commet_texture, pose.x2, pose.y2, 1, ctx->fighter2Color);
    // The winner throws its upper arm out; the loser's head is snapped back.
    if (menu->score1 > menu->score2) {
        fighter1->punchStage = WINNER_PUNCH_STAGE;
        fighter2->knockFrames = KNOCK_BACK_FRAMES;
    } else if (menu->score1 < menu->score2) {
        fighter1->knockFrames = KNOCK_BACK_FRAMES;
        fighter2->punchStage = WINNER_PUNCH_STAGE;
    }
}

void move_selection(EndMenuState *menu, int32_t selected) {
    int32_t old = menu->selected;
    menu->selected = selected;
    end_unload_menu_element(menu, selected - 1);
    end_load_menu_element(menu, selected - 1, selected);
    end_unload_menu_element(menu, old - 1);
    end_load_menu_element(menu, old - 1, selected);
}

void handle_key(EndMenuState *menu, SDL_Keycode key) {
    switch (key) {
    case SDLK_DOWN: move_selection(menu, menu->selected >= END_ITEMS ? 1 : menu->selected + 1); break;
    case SDLK_UP: move_selection(menu, menu->selected <= 1 ? END_ITEMS : menu->selected - 1); break;
    case SDLK_RETURN:
        if (menu->selected == 1) {
            state_request(context_get()->gameMode == MODE_LAN ? STATE_LAN_MENU : STATE_GAME);
        } else if (menu->selected == 2) {
            state_request(STATE_MAIN_MENU);
        }
        break;
    default: break;
    }
}

void render_centred(const Texture *texture, int windowWidth, int y) {
    if (texture) texture_render(texture, (windowWidth - texture->width) / 2, y, nullptr, nullptr);
}

}  // namespace

void end_load(EndMenuState *menu) {
    const Context *ctx = context_get();
    texture_load_from_rendered_text("Game Over", &gameOver, gFontBigger, text_color_dark);
    if (!gameOver.texture) std::puts("Unable to create game over texture!");
    load_score(menu);
    load_fighters(menu);
    menu->selected = 1;
    std::snprintf(
        menu->itemTexts[0], sizeof menu->itemTexts[0], "%s", ctx->gameMode == MODE_LAN ? "LAN Games" : "Restart Game");
    std::snprintf(menu->itemTexts[1], sizeof menu->itemTexts[1], "%s", "Main Menu");
    for (int i = 0; i < END_ITEMS; ++i) {
        menu->itemTextures[i] = static_cast<Texture *>(std::calloc(1, sizeof(Texture)));
        if (!menu->itemTextures[i]) {
            std::puts("Could not allocate memory for a menu item!");
            std::exit(1);
        }
        end_load_menu_element(menu, i, menu->selected);
    }
}

void end_load_menu_element(EndMenuState *menu, int index, int selected) {
    if (index < 0 || index >= END_ITEMS || !menu->itemTextures[index]) return;
    SDL_Color color = index + 1 == selected ? text_color_red : text_color_dark;
    texture_load_from_rendered_text(menu->itemTexts[index], menu->itemTextures[index], gFont, color);
    if (!menu->itemTextures[index]->texture) std::puts("Unable to load texture from text!");
}

void end_unload_menu_element(EndMenuState *menu, int index) {
    if (index < 0 || index >= END_ITEMS || !menu->itemTextures[index]) return;
    texture_destroy(menu->itemTextures[index]);
}

void end_handle_input(EndMenuState *menu) {
    Context *ctx = context_get();
    while (SDL_PollEvent(&ctx->event)) {
        if (ctx->event.type == SDL_QUIT) {
            state_request(STATE_QUIT);
            return;
        }
        if (ctx->event.type == SDL_KEYDOWN && ctx->event.key.repeat == 0) handle_key(menu, ctx->event.key.keysym.sym);
    }
}

void end_update(EndMenuState *) {}

void end_render_winner(const EndMenuState *) {
    const Context *ctx = context_get();
    render_centred(&gameOver, ctx->windowWidth, static_cast<int>(ctx->windowHeight * 0.05));
    render_centred(&finalScore, ctx->windowWidth, static_cast<int>(ctx->windowHeight * 0.2));
    if (fighter1) fighter_render(fighter1, 0, 0);
    if (fighter2) fighter_render(fighter2, 0, 0);
}

void end_render_menu(const EndMenuState *menu) {
    const Context *ctx = context_get();
    const int w = ctx->windowWidth;
    const int h = ctx->windowHeight;
    const Texture *first = menu->itemTextures[0];
    if (menu->selected >= 1 && first) {
        graphics_draw_selection_pair(first, static_cast<int>(h * ((menu->selected - 1) * 0.1 + 0.7)));
    }
    render_centred(menu->itemTextures[0], w, static_cast<int>(h * 0.7));
    render_centred(menu->itemTextures[1], w, static_cast<int>(h * 0.8));
}

void end_render(EndMenuState *menu) {
    graphics_fill_window(bg_color_menus);
    end_render_winner(menu);
    end_render_menu(menu);
    SDL_RenderPresent(gRenderer);
}

void end_unload(EndMenuState *menu) {
    fighter_free(&fighter1);
    fighter_free(&fighter2);
    texture_destroy(&finalScore);
    texture_destroy(&gameOver);
    for (int i = 0; i < END_ITEMS; ++i) {
        end_unload_menu_element(menu, i);
        std::free(menu->itemTextures[i]);
        menu->itemTextures[i] = nullptr;
    }
}
