// bench/reference_draw.hpp — the fight frame drawn the plain way: every cell copied on its own, every text made anew.
#pragma once

#include <SDL.h>

#include <cstdio>

#include "core/context.hpp"
#include "core/keymap.hpp"
#include "core/main.hpp"
#include "core/state_machine.hpp"
#include "core/utility.hpp"
#include "fight/fighter.hpp"
#include "fight/game.hpp"
#include "media/graphics.hpp"
#include "media/texture.hpp"
#include "net/net.hpp"

// The yardstick for the game's own drawing: the benchmark times it and the
// pixel tests compare against it. It must stay the simplest possible reading
// of how a boxer and the fight screen look, so nothing here is clever.

inline constexpr SDL_Color reference_ring_outline_color = {0, 90, 100, 255};
inline constexpr Uint8 reference_faded_alpha = 75;
inline constexpr uint32_t reference_peer_freeze_ms = 1000;

inline const int32_t (*reference_arm_sprite(const Fighter *fighter, int arm))[SPRITE_COLUMNS] {
    if (fighter->punchArm == arm && (fighter->punchStage == 2 || fighter->punchStage == 4)) return upper_left_1;
    if (fighter->punchArm == arm && fighter->punchStage == 3) return upper_left_2;
    if (fighter->flexArm == arm || fighter->flexArm == 2) return flex;
    return upper_left_0;
}

// One band: sprite row r lands on grid row firstRow + step * r, one tinted copy per filled cell.
inline void reference_draw_band(const Fighter *fighter, const int32_t (*sprite)[SPRITE_COLUMNS], int rows,
                                int32_t firstRow, int32_t step, int32_t cw, int32_t ch) {
    Texture *cell = fighter->cellTexture;
    if (!cell || !cell->texture || !fighter->color) return;
    const SDL_Rect size = {0, 0, cw, ch};
    for (int r = 0; r < rows; ++r) {
        const int32_t gridRow = firstRow + step * r;
        for (int c = 0; c < SPRITE_COLUMNS; ++c) {
            if (sprite[r][c] == 0) continue;
            const int32_t gridColumn = fighter->side == 1 ? c : FIGHTER_UNITS_W - 1 - c;
            SDL_SetTextureColorMod(cell->texture, fighter->color->r, fighter->color->g, fighter->color->b);
            texture_render(cell, fighter->x + gridColumn * cw, fighter->y + gridRow * ch, nullptr, &size);
        }
    }
}

inline void reference_fighter_render(const Fighter *fighter, int32_t cellWidth, int32_t cellHeight) {
    const Context *ctx = context_get();
    const int32_t cw = cellWidth != 0 ? cellWidth : ctx->unitWidth;
    const int32_t ch = cellHeight != 0 ? cellHeight : ctx->unitHeight;
    reference_draw_band(fighter, reference_arm_sprite(fighter, 0), ARM_ROWS, 0, 1, cw, ch);
    const int32_t(*head)[SPRITE_COLUMNS] = fighter->knockFrames >= 2 ? head_back : head_normal_left;
    reference_draw_band(fighter, head, HEAD_ROWS, ARM_ROWS, 1, cw, ch);
    reference_draw_band(fighter, reference_arm_sprite(fighter, 1), ARM_ROWS, FIGHTER_UNITS_H - 1, -1, cw, ch);
}

// Makes a text into gTemp; 1 when it could be made.
inline int reference_make_text(const char *text, TTF_Font *font, SDL_Color color) {
    texture_destroy(&gTemp);
    texture_load_from_rendered_text(text, &gTemp, font, color);
    return gTemp.texture != nullptr;
}

// Draws gTemp at (x, y) and destroys it.
inline void reference_draw_temp(int x, int y) {
    texture_render(&gTemp, x, y, nullptr, nullptr);
    texture_destroy(&gTemp);
}

inline void reference_draw_temp_centred(double yFraction) {
    const Context *ctx = context_get();
    reference_draw_temp(static_cast<int>(ctx->windowWidth * 0.5 - gTemp.width * 0.5),
                        static_cast<int>(ctx->windowHeight * yFraction));
}

inline void reference_fill_ring() {
    graphics_set_draw_color(ring_color);
    SDL_RenderFillRect(gRenderer, &context_get()->ring);
}

// The punch and pause keys of the boxer(s) on this machine, centred at y.
inline void reference_keys_line(SDL_Color color, int y) {
    const Context *ctx = context_get();
    char text[96];
    keymap_hint_text(&keymap, ctx->gameMode == MODE_LOCAL ? 2 : 1, text, sizeof text);
    if (reference_make_text(text, gFontSmaller, color)) {
        reference_draw_temp(static_cast<int>((ctx->windowWidth - gTemp.width) * 0.5), y);
    }
}

inline void reference_render_pause_menu(const Game *game) {
    const Context *ctx = context_get();
    const double W = ctx->windowWidth;
    const double H = ctx->windowHeight;
    reference_fill_ring();
    if (reference_make_text("Game Paused", gFontBigger, text_color_dark)) reference_draw_temp_centred(0.2);
    if (reference_make_text(ctx->soundOn ? "Sound: On" : "Sound: Off", gFont, text_color_dark)) {
        reference_draw_temp_centred(0.4);
    }
    if (reference_make_text("Restart", gFont, text_color_dark)) {
        if (ctx->gameMode == MODE_LAN) SDL_SetTextureAlphaMod(gTemp.texture, reference_faded_alpha);
        reference_draw_temp_centred(0.5);
    }
    int quitHeight = 0;
    if (reference_make_text("Quit", gFont, text_color_dark)) {
        quitHeight = gTemp.height;
        reference_draw_temp_centred(0.6);
    }
    const double arrowWidth = W * 0.05;
    const SDL_Rect arrow = {0, 0, static_cast<int>(arrowWidth), quitHeight};
    const int rowY = static_cast<int>(H * (0.4 + 0.1 * (game->pauseItem - 1)));
    texture_render(&to_right_menu_arrow, static_cast<int>(W * 0.25), rowY, nullptr, &arrow);
    texture_render(&to_left_menu_arrow, static_cast<int>(W * 0.75 - arrowWidth), rowY, nullptr, &arrow);
    reference_keys_line(text_color_dark, static_cast<int>(H * 0.7));
    char status[32] = "";
    if (game->pauseState == 1) {
        std::snprintf(status, sizeof status, "Press ESC to resume");
    } else if (game->pauseState == 2) {
        std::snprintf(status, sizeof status, "Paused by %.10s", context_net_info()->peerUsername);
    }
    if (status[0] != '\0' && reference_make_text(status, gFont, text_color_red)) reference_draw_temp_centred(0.8);
}

// The whole fight frame of the Game record now shown, presented when `present` is set.
inline void reference_game_render(bool present) {
    const Context *ctx = context_get();
    const Game *game = static_cast<const Game *>(context_state_machine()->stateObject);
    SDL_RenderClear(gRenderer);
    graphics_set_draw_color(game_bg_color);
    SDL_RenderFillRect(gRenderer, nullptr);
    reference_fill_ring();
    graphics_set_draw_color(reference_ring_outline_color);
    SDL_RenderDrawRect(gRenderer, &ctx->ring);
    reference_fighter_render(game->boxer1, 0, 0);
    reference_fighter_render(game->boxer2, 0, 0);

    char text[16];
    seconds_to_time(game->remaining, text, sizeof text);
    if (reference_make_text(text, gFont, game_text_color)) {
        reference_draw_temp(static_cast<int>((ctx->windowWidth - gTemp.width) * 0.5),
                            static_cast<int>((ctx->windowHeight - gTemp.height) * 0.05));
    }
    const Fighter *fighters[] = {game->boxer1, game->boxer2};
    const double centres[] = {0.25, 0.75};
    for (int i = 0; i < 2; ++i) {
        std::snprintf(text, sizeof text, "%d", fighters[i]->score);
        if (!reference_make_text(text, gFont, game_text_color)) continue;
        reference_draw_temp(static_cast<int>(ctx->windowWidth * centres[i] - gTemp.width * 0.5),
                            static_cast<int>((ctx->windowHeight - gTemp.height) * 0.05));
    }
    // The first bout of a run shows its keys under the ring for its first seconds.
    if (game->keysHintUntil != 0 && game->pauseState == 0 && SDL_GetTicks() < game->keysHintUntil) {
        const int ringBottom = ctx->ring.y + ctx->ring.h;
        reference_keys_line(game_text_color,
                            ringBottom + (ctx->windowHeight - ringBottom - TTF_FontHeight(gFontSmaller)) / 2);
    }
    if (game->pauseState != 0) reference_render_pause_menu(game);
    if (ctx->gameMode == MODE_LAN && context_net_info()->heartbeat + reference_peer_freeze_ms < SDL_GetTicks()) {
        reference_fill_ring();
        if (reference_make_text("Disconnecting", gFont, text_color_red)) reference_draw_temp_centred(0.5);
    }
    if (present) SDL_RenderPresent(gRenderer);
}
