// bench/reference_draw.hpp — every screen drawn the plain way: every cell copied on its own, the window filled over a
// clear, changing texts made anew each frame.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "core/context.hpp"
#include "media/keymap.hpp"
#include "app/main.hpp"
#include "core/state_machine.hpp"
#include "base/utility.hpp"
#include "fight/fighter.hpp"
#include "fight/game.hpp"
#include "media/graphics.hpp"
#include "media/texture.hpp"
#include "net/linked_list.hpp"
#include "net/net.hpp"
#include "net/peer_list.hpp"
#include "screens/controls_menu.hpp"
#include "screens/end_menu.hpp"
#include "screens/lan_menu.hpp"
#include "screens/main_menu.hpp"
#include "screens/options_menu.hpp"

// The yardstick for the game's own drawing: the benchmark times it and the
// pixel tests compare against it. It must stay the simplest possible reading
// of how a boxer and the fight screen look, so nothing here is clever.

inline constexpr SDL_Color reference_ring_outline_color = {0, 90, 100, 255};
// Out of 255, so a faded text is drawn at about 29 % strength; it marks "Restart" in the pause
// menu of a LAN bout.
inline constexpr Uint8 reference_faded_alpha = 75;
// Added to the peer's last heartbeat in reference_game_render; once that sum lies behind
// SDL_GetTicks, the bout shows "Disconnecting".
inline constexpr uint32_t reference_peer_freeze_ms = 1000;

// The plain drawing shows a frame no screen described: the screen's next frame is drawn whole.
inline void reference_present() {
    graphics_forget_frame();
    SDL_RenderPresent(gRenderer);
}

// Picks the sprite for arm 0 or 1; the first matching test wins, so a punch in stages 2 to 4 hides
// a flex of the same arm. With punchStage 3, punchArm 0 and flexArm 2, arm 0 gets upper_left_2 and
// arm 1 gets flex. The result points to the sprite's first row, and the caller has to know how
// many rows there are.
inline const int32_t (*reference_arm_sprite(const Fighter *fighter, int arm))[SPRITE_COLUMNS] {
    // Stages 2 and 4 share one sprite on either side of stage 3. Every other stage falls through
    // to the flex test, as if the arm were not punching.
    if (fighter->punchArm == arm && (fighter->punchStage == 2 || fighter->punchStage == 4)) return upper_left_1;
    if (fighter->punchArm == arm && fighter->punchStage == 3) return upper_left_2;
    // A flexArm of 2 flexes both arms; a value such as 3 matches neither arm and leaves both in
    // the resting sprite.
    if (fighter->flexArm == arm || fighter->flexArm == 2) return flex;
    return upper_left_0;
}

// One band: sprite row r lands on grid row firstRow + step * r, one tinted copy per filled cell.
inline void reference_draw_band(const Fighter *fighter, const int32_t (*sprite)[SPRITE_COLUMNS], int rows,
                                int32_t firstRow, int32_t step, int32_t cw, int32_t ch) {
    Texture *cell = fighter->cellTexture;
    // A boxer without a cell texture or a colour is left out whole, since both are dereferenced
    // for each filled cell below.
    if (!cell || !cell->texture || !fighter->color) return;
    // Each cell is stretched to this size whatever the texture's own, so the same texture serves
    // every window size.
    const SDL_Rect size = {0, 0, cw, ch};
    for (int r = 0; r < rows; ++r) {
        // With step 1 the band grows downwards from firstRow; with step -1 it grows upwards, which
        // turns the sprite upside down without a second table.
        const int32_t gridRow = firstRow + step * r;
        for (int c = 0; c < SPRITE_COLUMNS; ++c) {
            // A zero cell is not painted, so what was drawn before shows through the gaps of the
            // sprite.
            if (sprite[r][c] == 0) continue;
            // The sprites are stored for side 1. Any other side mirrors them: column 0 lands on
            // FIGHTER_UNITS_W - 1, and the last column of a full-width sprite on 0.
            const int32_t gridColumn = fighter->side == 1 ? c : FIGHTER_UNITS_W - 1 - c;
            // SDL keeps a colour mod on the texture until it is changed, so the tint is set before
            // each copy and nothing depends on who used the texture last.
            SDL_SetTextureColorMod(cell->texture, fighter->color->r, fighter->color->g, fighter->color->b);
            texture_render(cell, fighter->x + gridColumn * cw, fighter->y + gridRow * ch, nullptr, &size);
        }
    }
}

// Stacks three bands from the top: arm 0, the head, then arm 1. A cell size of 0 means the
// context's unit size for that axis, which is what the callers here pass; the boxer's x and y are
// window pixels in either case.
inline void reference_fighter_render(const Fighter *fighter, int32_t cellWidth, int32_t cellHeight) {
    const Context *ctx = context_get();
    const int32_t cw = cellWidth != 0 ? cellWidth : ctx->unitWidth;
    const int32_t ch = cellHeight != 0 ? cellHeight : ctx->unitHeight;
    reference_draw_band(fighter, reference_arm_sprite(fighter, 0), ARM_ROWS, 0, 1, cw, ch);
    // The head tips back only from 2 knock frames upwards; with 1 or 0 it is already the normal
    // head.
    const int32_t(*head)[SPRITE_COLUMNS] = fighter->knockFrames >= 2 ? head_back : head_normal_left;
    reference_draw_band(fighter, head, HEAD_ROWS, ARM_ROWS, 1, cw, ch);
    // Arm 1 uses the same sprites as arm 0, flipped: sprite row 0 goes on the boxer's lowest grid
    // row and later rows climb towards the head.
    reference_draw_band(fighter, reference_arm_sprite(fighter, 1), ARM_ROWS, FIGHTER_UNITS_H - 1, -1, cw, ch);
}

// The plain drawing's scratch text: made, drawn and destroyed within one drawing.
inline Texture reference_temp;

// Makes a text into reference_temp; 1 when it could be made.
inline int reference_make_text(const char *text, TTF_Font *font, SDL_Color color) {
    // Only one scratch text exists, so making a new one gives up the last. A caller that still
    // needs the old size must copy it first, as the pause menu does with quitHeight.
    texture_destroy(&reference_temp);
    texture_load_from_rendered_text(text, &reference_temp, font, color);
    return reference_temp.texture != nullptr;
}

// Draws reference_temp at (x, y) and destroys it.
inline void reference_draw_temp(int x, int y) {
    texture_render(&reference_temp, x, y, nullptr, nullptr);
    texture_destroy(&reference_temp);
}

// yFraction places the top edge of the text, not its middle. The width comes from reference_temp,
// so this may only follow a reference_make_text that returned 1.
inline void reference_draw_temp_centred(double yFraction) {
    const Context *ctx = context_get();
    reference_draw_temp(static_cast<int>(ctx->windowWidth * 0.5 - reference_temp.width * 0.5),
                        static_cast<int>(ctx->windowHeight * yFraction));
}

// Besides laying the ring's floor, this wipes whatever was drawn inside it: the pause menu and the
// "Disconnecting" notice both start with it to cover the boxers.
inline void reference_fill_ring() {
    graphics_set_draw_color(ring_color);
    SDL_RenderFillRect(gRenderer, &context_get()->ring);
}

// The punch and pause keys of the boxer(s) on this machine, centred at y.
inline void reference_keys_line(SDL_Color color, int y) {
    const Context *ctx = context_get();
    char text[96];
    // A local bout has both players at one keyboard and asks for two sets of keys; any other mode
    // asks for one.
    keymap_hint_text(&keymap, ctx->gameMode == MODE_LOCAL ? 2 : 1, text, sizeof text);
    if (reference_make_text(text, gFontSmaller, color)) {
        reference_draw_temp(static_cast<int>((ctx->windowWidth - reference_temp.width) * 0.5), y);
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
        // The alpha needs no resetting here, because the texture is destroyed as soon as it is
        // drawn.
        if (ctx->gameMode == MODE_LAN) SDL_SetTextureAlphaMod(reference_temp.texture, reference_faded_alpha);
        reference_draw_temp_centred(0.5);
    }
    // Drawing the text destroys it, so its height is kept aside for the arrows; it stays 0 when
    // "Quit" could not be made.
    int quitHeight = 0;
    if (reference_make_text("Quit", gFont, text_color_dark)) {
        quitHeight = reference_temp.height;
        reference_draw_temp_centred(0.6);
    }
    const double arrowWidth = W * 0.05;
    const SDL_Rect arrow = {0, 0, static_cast<int>(arrowWidth), quitHeight};
    // pauseItem counts from 1: item 1 gives 0.4 of the height, the sound row, and item 3 gives
    // 0.6, the quit row.
    const int rowY = static_cast<int>(H * (0.4 + 0.1 * (game->pauseItem - 1)));
    texture_render(&to_right_menu_arrow, static_cast<int>(W * 0.25), rowY, nullptr, &arrow);
    // The position is the arrow's left edge, so its width is taken off to make it end at three
    // quarters. In a window 800 wide the arrows are 40 wide and start at 200 and 560.
    texture_render(&to_left_menu_arrow, static_cast<int>(W * 0.75 - arrowWidth), rowY, nullptr, &arrow);
    reference_keys_line(text_color_dark, static_cast<int>(H * 0.7));
    // Stays empty for a pauseState other than 1 or 2, and the last line of this function then
    // draws no status.
    char status[32] = "";
    if (game->pauseState == 1) {
        std::snprintf(status, sizeof status, "Press ESC to resume");
    } else if (game->pauseState == 2) {
        // The name is cut to 10 characters, so the line takes at most 21 bytes with its terminator
        // and fits the buffer.
        std::snprintf(status, sizeof status, "Paused by %.10s", context_net_info()->peerUsername);
    }
    if (status[0] != '\0' && reference_make_text(status, gFont, text_color_red)) reference_draw_temp_centred(0.8);
}

// The whole fight frame of the Game record now shown, presented when `present` is set.
inline void reference_game_render(bool present) {
    // Takes the record from the state machine instead of a parameter, so the current state must be
    // the bout; with another screen's record the cast would read the wrong type. The order of
    // drawing is the order of layers: background, ring, boxers, texts, pause menu, then the
    // lost-peer notice on top.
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
        // This is 5 % of the space left over by the text, not of the window: with a height of 640
        // and a text 40 high, the top edge is at 30. The scores use the same formula and line up
        // with the clock.
        reference_draw_temp(static_cast<int>((ctx->windowWidth - reference_temp.width) * 0.5),
                            static_cast<int>((ctx->windowHeight - reference_temp.height) * 0.05));
    }
    const Fighter *fighters[] = {game->boxer1, game->boxer2};
    const double centres[] = {0.25, 0.75};
    for (int i = 0; i < 2; ++i) {
        // The clock's buffer can be reused because its text has already been turned into a texture
        // and drawn.
        std::snprintf(text, sizeof text, "%d", fighters[i]->score);
        if (!reference_make_text(text, gFont, game_text_color)) continue;
        reference_draw_temp(static_cast<int>(ctx->windowWidth * centres[i] - reference_temp.width * 0.5),
                            static_cast<int>((ctx->windowHeight - reference_temp.height) * 0.05));
    }
    // The first bout of a run shows its keys under the ring for its first seconds.
    if (game->keysHintUntil != 0 && game->pauseState == 0 && SDL_GetTicks() < game->keysHintUntil) {
        // The line is centred in the strip between the ring and the window's lower edge. With a
        // height of 640, a ring ending at 560 and a font 20 high, it starts at 560 + (640 - 560 -
        // 20) / 2 = 590.
        const int ringBottom = ctx->ring.y + ctx->ring.h;
        reference_keys_line(game_text_color,
                            ringBottom + (ctx->windowHeight - ringBottom - TTF_FontHeight(gFontSmaller)) / 2);
    }
    if (game->pauseState != 0) reference_render_pause_menu(game);
    // The comparison is strict: after a heartbeat at 5000 the notice is still absent at 6000 and
    // appears at 6001. It refills the ring, so it also hides a pause menu drawn just before.
    if (ctx->gameMode == MODE_LAN && context_net_info()->heartbeat + reference_peer_freeze_ms < SDL_GetTicks()) {
        reference_fill_ring();
        if (reference_make_text("Disconnecting", gFont, text_color_red)) reference_draw_temp_centred(0.5);
    }
    if (present) {
        reference_present();
    } else {
        // Without a present the drawing stays in the renderer for the caller to read. The
        // remembered frame is dropped here too, as reference_present does, because the target no
        // longer holds what the screen last drew.
        graphics_forget_frame();
    }
}

// --- the menu screens ---------------------------------------------------------

// A clear with the colour the last frame left, then the whole frame painted over it.
inline void reference_fill_window(SDL_Color color) {
    SDL_RenderClear(gRenderer);
    graphics_set_draw_color(color);
    SDL_RenderFillRect(gRenderer, nullptr);
}

// Only the horizontal position is centred; y is the top edge in pixels, not a fraction as in the
// lobby's helpers.
inline void reference_draw_centred(const Texture *texture, int y) {
    texture_render(texture, (context_get()->windowWidth - texture->width) / 2, y, nullptr, nullptr);
}

// The arrow pair beside `reference` on row y, each 5 % of the window wide.
inline void reference_draw_arrows(const Texture *reference, int y) {
    // One arrow width is also the unit for the gaps: half of it is left free on each side of the
    // text. With a window 800 wide and a text 200 wide, d is 40, the text starts at 300, and the
    // arrows start at 240 and 520.
    const int d = static_cast<int>(context_get()->windowWidth * 0.05);
    const SDL_Rect size = {0, 0, d, reference->height};
    const int half = (context_get()->windowWidth - reference->width) / 2;
    texture_render(&to_right_menu_arrow, static_cast<int>(half - d * 1.5), y, nullptr, &size);
    texture_render(&to_left_menu_arrow, static_cast<int>(half + reference->width + d * 0.5), y, nullptr, &size);
}

inline void reference_main_menu_render(const MainMenuState *menu) {
    const Context *ctx = context_get();
    const double w = ctx->windowWidth;
    const double h = ctx->windowHeight;
    reference_fill_window(bg_color_menus);
    const double lineY[2] = {0.1 * h, 0.2 * h};
    const double shadowY[2] = {0.105 * h, 0.205 * h};
    // titles holds the two shadows first and the two lines after them. All shadows are drawn
    // before any line, so no shadow can fall on top of the lettering. They sit half a percent of
    // the window further right and down: 4 and about 3 pixels at 800x640.
    for (int line = 0; line < 2; ++line) {
        const Texture *shadow = &menu->titles[line];
        texture_render(shadow,
                       static_cast<int>(0.505 * w - 0.5 * shadow->width),
                       static_cast<int>(shadowY[line]),
                       nullptr,
                       nullptr);
    }
    for (int line = 0; line < 2; ++line) {
        const Texture *lineTexture = &menu->titles[line + 2];
        texture_render(lineTexture,
                       static_cast<int>(0.5 * w - 0.5 * lineTexture->width),
                       static_cast<int>(lineY[line]),
                       nullptr,
                       nullptr);
    }
    // The arrows take their place and height from the first item on every row, so they move
    // straight up and down instead of following each item's width. selected counts from 1, so 1
    // gives 0.4 of the height, where item 0 is drawn.
    reference_draw_arrows(&menu->items[0], static_cast<int>(h * ((menu->selected - 1) * 0.1 + 0.4)));
    for (int i = 0; i < MAIN_MENU_ITEMS; ++i)
        reference_draw_centred(&menu->items[i], static_cast<int>(h * ((i + 4) * 0.1)));
    // Both margins are 2 % of the height, which keeps the text equally far from the left and the
    // lower edge in a wide window.
    texture_render(&menu->version,
                   static_cast<int>(0.02 * h),
                   static_cast<int>(0.98 * h - menu->version.height),
                   nullptr,
                   nullptr);
    reference_present();
}

inline void reference_options_render(const OptionsMenuState *menu) {
    const double h = context_get()->windowHeight;
    reference_fill_window(bg_color_menus);
    reference_draw_centred(&title, static_cast<int>(h * 0.05));
    reference_draw_centred(&option1, static_cast<int>(h * 0.3));
    reference_draw_centred(&option3, static_cast<int>(h * 0.4));
    reference_draw_centred(&option4, static_cast<int>(h * 0.5));
    const SDL_Rect &ring = context_get()->ring;
    // The row belongs at 0.7 of the height but is pushed down when the ring reaches lower. In a
    // window 640 high with a ring ending at 500 it is drawn at 500, not at about 448.
    const int controlsY = std::max(static_cast<int>(h * (4 * 0.1 + 0.3)), ring.y + ring.h);
    reference_draw_centred(&controls_row, controlsY);
    // The preview boxers are optional: a null pointer leaves that side empty.
    if (fighter1) reference_fighter_render(fighter1, 0, 0);
    if (fighter2) reference_fighter_render(fighter2, 0, 0);
    reference_draw_centred(&difficulty_hint, static_cast<int>(h * 0.8));
    // The controls row may have been pushed down, so its arrows reuse controlsY; the other rows
    // follow the plain spacing, with selected 1 at 0.3 and 3 at 0.5.
    const int arrowsY =
        menu->selected == OPTIONS_ROW_CONTROLS ? controlsY : static_cast<int>(h * ((menu->selected - 1) * 0.1 + 0.3));
    reference_draw_arrows(&option3, arrowsY);
    reference_present();
}

// The table of keys: a heading line per player over their five actions, pause
// after a blank line, "Reset to defaults" after another; the waiting action
// shows the prompt in place of its key.
inline void reference_controls_render(const ControlsMenuState *menu) {
    const double w = context_get()->windowWidth;
    const double h = context_get()->windowHeight;
    const auto line_y = [h](int line) { return static_cast<int>(h * (0.15 + 0.051 * line)); };
    const auto line_of_row = [](int row) {
        return row <= KEYMAP_PLAYER_ACTIONS ? row : row <= 2 * KEYMAP_PLAYER_ACTIONS ? row + 1 : row + 2;
    };
    reference_fill_window(bg_color_menus);
    reference_draw_centred(&menu->title, static_cast<int>(h * 0.03));
    const int headingLine[2] = {0, KEYMAP_PLAYER_ACTIONS + 1};
    for (int player = 0; player < 2; ++player) {
        const int y = line_y(headingLine[player]);
        texture_render(&menu->headers[player], static_cast<int>(w * 0.1), y, nullptr, nullptr);
        texture_render(&menu->padHeaders[player], static_cast<int>(w * 0.64), y, nullptr, nullptr);
    }
    for (int action = 0; action < KEYMAP_ACTIONS; ++action) {
        const int y = line_y(line_of_row(action + 1));
        // Actions count from 0 and menu rows from 1, hence the + 1; only the selected row can show
        // the prompt.
        const bool waiting = menu->waiting && menu->selected == action + 1;
        texture_render(&menu->labels[action], static_cast<int>(w * 0.1), y, nullptr, nullptr);
        texture_render(waiting ? &menu->prompt : &menu->keys[action], static_cast<int>(w * 0.38), y, nullptr, nullptr);
        texture_render(&menu->pads[action], static_cast<int>(w * 0.64), y, nullptr, nullptr);
    }
    reference_draw_centred(&menu->reset, line_y(line_of_row(CONTROLS_ROW_RESET)));
    const int selectedY = line_y(line_of_row(menu->selected));
    // The reset row is a centred text and gets arrows close beside it. An action row spans the
    // table, so its arrows stand outside the margins: at a width of 800 they start at 20 and 740.
    if (menu->selected == CONTROLS_ROW_RESET) {
        reference_draw_arrows(&menu->reset, selectedY);
    } else {
        const int d = static_cast<int>(w * 0.05);
        // Relies on selected being an action row from 1 to KEYMAP_ACTIONS; 0 would index before
        // the first label.
        const SDL_Rect size = {0, 0, d, menu->labels[menu->selected - 1].height};
        const int left = static_cast<int>(w * 0.1);
        texture_render(&to_right_menu_arrow, static_cast<int>(left - d * 1.5), selectedY, nullptr, &size);
        texture_render(&to_left_menu_arrow, static_cast<int>(w - left + d * 0.5), selectedY, nullptr, &size);
    }
    // A refusal takes the place of the help line; otherwise help[1] is shown while a key is
    // awaited and help[0] the rest of the time.
    reference_draw_centred(menu->refused ? &menu->refusal : &menu->help[menu->waiting ? 1 : 0],
                           static_cast<int>(h * 0.94));
    reference_present();
}

inline void reference_end_render(const EndMenuState *menu) {
    const double h = context_get()->windowHeight;
    reference_fill_window(bg_color_menus);
    reference_draw_centred(&gameOver, static_cast<int>(h * 0.05));
    reference_draw_centred(&finalScore, static_cast<int>(h * 0.2));
    if (fighter1) reference_fighter_render(fighter1, 0, 0);
    if (fighter2) reference_fighter_render(fighter2, 0, 0);
    const double rows[2] = {0.7, 0.8};
    // selected is checked before it indexes the two rows, and the first item must exist because it
    // gives the arrows their place and height on both rows.
    if (menu->selected >= 1 && menu->selected <= 2 && menu->itemTextures[0]) {
        reference_draw_arrows(menu->itemTextures[0], static_cast<int>(h * rows[menu->selected - 1]));
    }
    for (int i = 0; i < 2; ++i) {
        if (menu->itemTextures[i]) reference_draw_centred(menu->itemTextures[i], static_cast<int>(h * rows[i]));
    }
    reference_present();
}

// --- the lobby ------------------------------------------------------------------

inline constexpr Uint8 reference_dimmed_alpha = 75;

// x is the left edge in pixels while yFraction is a share of the window height. A texture that was
// never made is skipped.
inline void reference_lan_draw(const Texture *texture, double x, double yFraction, Uint8 alpha) {
    if (!texture->texture) return;
    SDL_SetTextureAlphaMod(texture->texture, alpha);
    texture_render(
        texture, static_cast<int>(x), static_cast<int>(context_get()->windowHeight * yFraction), nullptr, nullptr);
    // The menu's textures are kept between frames and SDL keeps their alpha, so a dimmed text
    // would stay dimmed on later draws without this.
    SDL_SetTextureAlphaMod(texture->texture, SDL_ALPHA_OPAQUE);
}

inline void reference_lan_centred(const Texture *texture, double yFraction, Uint8 alpha = SDL_ALPHA_OPAQUE) {
    reference_lan_draw(texture, (context_get()->windowWidth - texture->width) * 0.5, yFraction, alpha);
}

// xFraction names the middle of the text: the lobby's two columns are centred on 0.25 and 0.75 of
// the width.
inline void reference_lan_on_column(const Texture *texture, double xFraction, double yFraction,
                                    Uint8 alpha = SDL_ALPHA_OPAQUE) {
    reference_lan_draw(texture, context_get()->windowWidth * xFraction - texture->width * 0.5, yFraction, alpha);
}

// Makes a lobby text into reference_temp; an empty text draws nothing.
inline int reference_lan_text(const char *text) {
    if (text[0] == '\0') return 0;
    return reference_make_text(text, gFont, text_color_dark);
}

inline void reference_lan_temp_centred(const char *text, double yFraction) {
    if (reference_lan_text(text)) reference_lan_centred(&reference_temp, yFraction);
    // The lan_draw helpers do not destroy what they draw, unlike reference_draw_temp, so the
    // scratch text is released here; this also runs when the text was empty or could not be made.
    texture_destroy(&reference_temp);
}

inline void reference_lan_temp_on_column(const char *text, double xFraction, double yFraction,
                                         Uint8 alpha = SDL_ALPHA_OPAQUE) {
    if (reference_lan_text(text)) reference_lan_on_column(&reference_temp, xFraction, yFraction, alpha);
    texture_destroy(&reference_temp);
}

inline void reference_lan_room_line() {
    char text[32];
    std::snprintf(text, sizeof text, "ROOM: %s", netInfo.roomId);
    reference_lan_temp_centred(text, 0.2);
}

inline void reference_lan_previews() {
    if (fighter1) reference_fighter_render(fighter1, 0, 0);
    if (fighter2) reference_fighter_render(fighter2, 0, 0);
}

inline void reference_lan_rooms(const LanMenuState *menu) {
    const double W = context_get()->windowWidth;
    const double H = context_get()->windowHeight;
    reference_lan_centred(&menu->texts.created, 0.2);
    int32_t rooms = 0;
    // The whole list is counted first, as the loop below stops after ROOM_ROWS rows and could not
    // tell whether more rooms follow.
    for (const ListNode *node = creatorList; node; node = node->next) ++rooms;
    int32_t index = 0;
    int32_t row = 0;
    for (const ListNode *node = creatorList; node && row < ROOM_ROWS; node = node->next, ++index) {
        // index moves on with every node, row only with a room that was drawn. With roomOffset 2,
        // the third node is the first one shown and takes row 0, at 0.4 of the height.
        if (index < menu->roomOffset) continue;
        const Peer *peer = get_peer_from_list(node);
        if (!peer) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%s (%s)", peer->name, peer->roomId);
        reference_lan_temp_centred(text, (row + 4) * 0.1);
        ++row;
    }
    if (rooms > ROOM_ROWS) {
        if (menu->roomOffset > 0) reference_lan_centred(&to_up_menu_arrow, 0.3);
        // The down arrow appears only while rooms remain past the last row shown; the up arrow
        // needs only an offset above 0.
        if (menu->roomOffset + ROOM_ROWS < rooms) reference_lan_centred(&to_down_menu_arrow, 0.8);
    }
    // roomRow counts the visible rows from 1, not the rooms in the list; 0 selects none and draws
    // no arrows. Row 1 gives (1 + 3) * 0.1 = 0.4, level with the first room.
    if (menu->roomRow >= 1 && menu->roomRow <= ROOM_ROWS) {
        const int d = static_cast<int>(W * 0.05);
        const SDL_Rect size = {0, 0, d, menu->texts.created.height};
        const int y = static_cast<int>(H * (menu->roomRow + 3) * 0.1);
        texture_render(&to_right_menu_arrow, static_cast<int>(W * 0.1), y, nullptr, &size);
        texture_render(&to_left_menu_arrow, static_cast<int>(W * 0.9 - d), y, nullptr, &size);
    }
}

inline void reference_lan_render(const LanMenuState *menu) {
    const double H = context_get()->windowHeight;
    reference_fill_window(bg_color_menus);
    reference_lan_centred(&menu->texts.title, 0.05);
    const bool named = netInfo.username[0] != '\0';
    switch (menu->screen) {
    case LAN_SCREEN_MENU: {
        // Joining and creating look disabled until a name has been entered.
        const Uint8 alpha = named ? SDL_ALPHA_OPAQUE : reference_dimmed_alpha;
        reference_lan_centred(&menu->texts.name, 0.4);
        reference_lan_centred(&menu->texts.join, 0.5, alpha);
        reference_lan_centred(&menu->texts.create, 0.6, alpha);
        const int32_t rows[3] = {4, 5, 6};
        // The double remainder also wraps negative values: -1 gives 2 and lands on "create", while
        // 3 gives 0 and returns to the name row.
        reference_draw_arrows(&menu->texts.name, static_cast<int>(H * rows[(menu->selected % 3 + 3) % 3] * 0.1));
        break;
    }
    case LAN_SCREEN_ROOMS: reference_lan_rooms(menu); break;
    case LAN_SCREEN_HOST: {
        // In tenths of the window height: the first stop is beside the boxers' previews, and the
        // other three match the time, start and kick texts drawn below at 0.65, 0.75 and 0.85.
        const float rows[4] = {5.2f, 6.5f, 7.5f, 8.5f};
        const float row = rows[(menu->hostSelected % 4 + 4) % 4];
        reference_draw_arrows(&menu->texts.startGame, static_cast<int>(H * static_cast<double>(row) * 0.1));
        reference_lan_room_line();
        reference_lan_on_column(&menu->texts.host, 0.25, 0.3);
        reference_lan_on_column(&menu->texts.joined, 0.75, 0.3);
        reference_lan_temp_on_column(netInfo.username, 0.25, 0.4);
        if (netInfo.guestJoined) {
            reference_lan_temp_on_column(netInfo.peerUsername, 0.75, 0.4);
        } else {
            reference_lan_temp_on_column("?", 0.75, 0.4, reference_dimmed_alpha);
        }
        reference_lan_previews();
        reference_lan_centred(&menu->texts.time, 0.65);
        // Starting and kicking both need a guest, so they are dimmed until one has joined.
        const Uint8 alpha = netInfo.guestJoined ? SDL_ALPHA_OPAQUE : reference_dimmed_alpha;
        reference_lan_centred(&menu->texts.startGame, 0.75, alpha);
        reference_lan_centred(&menu->texts.kick, 0.85, alpha);
        break;
    }
    case LAN_SCREEN_GUEST:
        reference_lan_room_line();
        reference_lan_on_column(&menu->texts.host, 0.25, 0.3);
        // The host stays in the left column, so seen from the guest the peer's name goes left and
        // the player's own name right, the reverse of the host's screen.
        reference_lan_temp_on_column(netInfo.peerUsername, 0.25, 0.4);
        reference_lan_on_column(&menu->texts.joined, 0.75, 0.3);
        reference_lan_temp_on_column(netInfo.username, 0.75, 0.4);
        reference_lan_previews();
        reference_lan_centred(&menu->texts.time, 0.65);
        break;
    default: break;
    }
    reference_present();
}

// The plain drawings as the screen table's render functions take them, on the screen's record.
inline void reference_plain_main_menu(void *record) {
    // The cast is unchecked: each of these wrappers has to be paired with the state whose record
    // it names.
    reference_main_menu_render(static_cast<const MainMenuState *>(record));
}
inline void reference_plain_options(void *record) {
    reference_options_render(static_cast<const OptionsMenuState *>(record));
}
inline void reference_plain_controls(void *record) {
    reference_controls_render(static_cast<const ControlsMenuState *>(record));
}
inline void reference_plain_lobby(void *record) { reference_lan_render(static_cast<const LanMenuState *>(record)); }
// The record is ignored because the bout's drawing fetches it from the state machine itself.
inline void reference_plain_bout(void *) { reference_game_render(true); }
inline void reference_plain_end(void *record) { reference_end_render(static_cast<const EndMenuState *>(record)); }
