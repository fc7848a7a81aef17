// src/screens/options_menu.cpp — sound, difficulty, fight length and the boxers' colours, with live previews.
#include "screens/options_menu.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "media/window.hpp"
#include "base/utility.hpp"
#include "fight/fighter.hpp"
#include "media/graphics.hpp"
#include "media/sounds.hpp"
#include "screens/menu.hpp"

Texture title = {};
Texture option1 = {};
Texture option3 = {};
Texture option4 = {};
Texture difficulty_hint = {};
Texture controls_row = {};

namespace {

// On a machine without sound, why the sound row is off, under it while it is selected.
Texture sound_missing_line = {};

constexpr int OPTIONS_ROWS = 5;
constexpr int OPTIONS_TIME_TEXT_SIZE = 30;
constexpr int32_t PREVIEW1_UNIT_X = 29;
constexpr int32_t PREVIEW2_UNIT_X = 67;
// The previews are drawn on a grid this many times finer than the window height.
constexpr int32_t PREVIEW_UNITS_PER_HEIGHT = 300;
// Below the previews, a line in the small font says what the difficulty shown does.
constexpr double HINT_ROW = 0.8;
constexpr const char *easy_hint = "Easy: plans by chance, punches at random";
constexpr const char *hard_hint = "Hard: reacts fast, aims, seldom wastes a punch";

// Remakes one row's text, releasing the texture it replaces.
void remake(Texture *texture, const char *text, TTF_Font *font, const char *failure) {
    texture_destroy(texture);
    texture_load_from_rendered_text(text, texture, font, text_color_dark);
    if (!texture->texture) std::puts(failure);
}

void make_sound_text(const char *failure) {
    remake(&option1, sounds_on() ? "Sound: On" : "Sound: Off", gFont, failure);
}

void make_difficulty_text(const char *failure) {
    const bool easy = context_get()->difficulty == DIFFICULTY_EASY;
    remake(&option3, easy ? "Difficulty: Easy" : "Difficulty: Hard", gFont, failure);
    remake(&difficulty_hint, easy ? easy_hint : hard_hint, gFontSmaller, failure);
}

void make_time_text(const char *failure) {
    char clock[16];
    char text[OPTIONS_TIME_TEXT_SIZE];
    seconds_to_time(context_get()->fightTime, clock, sizeof clock);
    std::snprintf(text, sizeof text, "Time: %s", clock);
    remake(&option4, text, gFont, failure);
}

void apply(int32_t selected) {
    Context *ctx = context_get();
    constexpr const char *failure = "Unable to create option sound texture!";
    switch (selected) {
    case 1:
        // The player's choice is kept for a machine that has sound.
        if (ctx->soundMissing) break;
        ctx->soundOn = ctx->soundOn ? 0 : 1;
        make_sound_text(failure);
        break;
    case 2:
        ctx->difficulty = ctx->difficulty == DIFFICULTY_EASY ? DIFFICULTY_HARD : DIFFICULTY_EASY;
        make_difficulty_text(failure);
        break;
    case 3:
        ctx->fightTime = next_fight_time(ctx->fightTime);
        make_time_text(failure);
        break;
    case 4: {
        uint16_t color = ctx->fighter1Color;
        ctx->fighter1Color = ctx->fighter2Color;
        ctx->fighter2Color = color;
        if (fighter1 && fighter2) {
            const SDL_Color *preview = fighter1->color;
            fighter1->color = fighter2->color;
            fighter2->color = preview;
        }
        break;
    }
    case OPTIONS_ROW_CONTROLS: state_request(STATE_CONTROLS); break;
    default: break;
    }
}

void handle_key(OptionsMenuState *menu, SDL_Keycode key) {
    switch (key) {
    case SDLK_DOWN: menu->selected = menu_step(menu->selected, 1, OPTIONS_ROWS); break;
    case SDLK_UP: menu->selected = menu_step(menu->selected, -1, OPTIONS_ROWS); break;
    case SDLK_ESCAPE: state_request(STATE_MAIN_MENU); break;
    case SDLK_RETURN: apply(menu->selected); break;
    default: break;
    }
}

// Row r (0 for sound) of the screen, shared by its text and its arrows. The previews'
// grid is whole pixels and can reach past their row (at 900 px they end at 636, below
// 0.7 H): the Controls row then starts where they end, so its text never touches them.
int row_y(int32_t row) {
    const int y = menu_row_y(row * 0.1 + 0.3);
    if (row != OPTIONS_ROW_CONTROLS - 1) return y;
    const SDL_Rect &ring = context_get()->ring;
    return std::max(y, ring.y + ring.h);
}

}  // namespace

void options_load(OptionsMenuState *menu) {
    Context *ctx = context_get();
    remake(&title, "Options", gFontBigger, "Unable to create options title texture!");
    make_sound_text("Unable to create option sound texture!");
    make_difficulty_text("Unable to create game over texture!");
    make_time_text("Unable to create game over texture!");
    remake(&controls_row, "Controls", gFont, "Unable to create option controls texture!");
    if (ctx->soundMissing) {
        remake(&sound_missing_line, SOUNDS_MISSING_TEXT, gFontSmaller, "Unable to create option sound texture!");
    }

    // A finer grid and a flat ring at 60 % of the height, so the previews fit one menu row.
    int32_t unit = ctx->windowHeight / PREVIEW_UNITS_PER_HEIGHT;
    if (unit == 0) unit = 1;
    ctx->unitWidth = unit;
    ctx->unitHeight = unit;
    context_calc_ring();
    ctx->ring.y = static_cast<int>(ctx->windowHeight * 0.6);
    ctx->ring.h = FIGHTER_UNITS_H * ctx->unitHeight;

    fighter1 = fighter_new(&commet_texture, PREVIEW1_UNIT_X, 0, 0, ctx->fighter1Color);
    fighter2 = fighter_new(&commet_texture, PREVIEW2_UNIT_X, 0, 1, ctx->fighter2Color);
    // Back from the controls screen, the row that led there stays chosen.
    menu->selected = context_state_machine()->previousState == STATE_CONTROLS ? OPTIONS_ROW_CONTROLS : 1;
}

void options_handle_input(OptionsMenuState *menu) {
    SDL_Keycode key = SDLK_UNKNOWN;
    while (menu_next_key(&key)) handle_key(menu, key);
}

void options_update(OptionsMenuState *) {}

void options_render(OptionsMenuState *menu) {
    // Each row's text is made from its setting; the previews show the two colours.
    const Context *ctx = context_get();
    char frame[128];
    std::snprintf(frame,
                  sizeof frame,
                  "options %d %d %d %d %p %p",
                  menu->selected,
                  ctx->soundOn,
                  ctx->difficulty,
                  ctx->fightTime,
                  static_cast<const void *>(fighter1 ? fighter1->color : nullptr),
                  static_cast<const void *>(fighter2 ? fighter2->color : nullptr));
    if (graphics_frame_repeats(frame)) return;
    graphics_fill_window(bg_color_menus);

    menu_draw_centred(&title, menu_row_y(0.05));
    menu_draw_centred(&option1, row_y(0));
    if (menu->selected == 1) menu_draw_centred(&sound_missing_line, row_y(0) + option1.height);
    menu_draw_centred(&option3, row_y(1));
    menu_draw_centred(&option4, row_y(2));
    menu_draw_centred(&controls_row, row_y(OPTIONS_ROW_CONTROLS - 1));
    if (fighter1) fighter_render(fighter1, 0, 0);
    if (fighter2) fighter_render(fighter2, 0, 0);
    menu_draw_centred(&difficulty_hint, menu_row_y(HINT_ROW));

    // Every row is framed at the difficulty text's width, the widest of them.
    menu_draw_arrows(&option3, row_y(menu->selected - 1));
    graphics_present();
}

void options_unload(OptionsMenuState *) {
    texture_destroy(&title);
    texture_destroy(&option1);
    texture_destroy(&option3);
    texture_destroy(&option4);
    texture_destroy(&difficulty_hint);
    texture_destroy(&controls_row);
    texture_destroy(&sound_missing_line);
    context_calc_units();
    context_calc_ring();
    fighter_free(&fighter1);
    fighter_free(&fighter2);
}
