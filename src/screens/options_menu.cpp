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
#include "media/menu_list.hpp"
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
constexpr int OPTIONS_TEXT_SIZE = 30;
constexpr int32_t PREVIEW1_UNIT_X = 29;
constexpr int32_t PREVIEW2_UNIT_X = 67;
// The previews stand in a flat ring at 60 % of the height: the colours row.
constexpr double PREVIEW_ROW = 0.6;
// Below the previews, a line in the small font says what the difficulty shown does.
constexpr double HINT_ROW = 0.8;
constexpr const char *easy_hint = "Easy: plans by chance, punches at random";
constexpr const char *hard_hint = "Hard: reacts fast, aims, seldom wastes a punch";
constexpr const char *failure = "Unable to create option texture!";

// Remakes one text, releasing the texture it replaces.
void remake(Texture *texture, const char *text, TTF_Font *font) {
    texture_destroy(texture);
    texture_load_from_rendered_text(text, texture, font, text_color_dark);
    if (!texture->texture) std::puts(failure);
}

bool easy() { return context_get()->difficulty == DIFFICULTY_EASY; }

void sound_text(const void *, char *text, size_t size) { std::snprintf(text, size, "%s", sounds_row_text()); }

void difficulty_text(const void *, char *text, size_t size) {
    std::snprintf(text, size, "%s", easy() ? "Difficulty: Easy" : "Difficulty: Hard");
}

void time_text(const void *, char *text, size_t size) {
    char clock[16];
    seconds_to_time(context_get()->fightTime, clock, sizeof clock);
    std::snprintf(text, size, "Time: %s", clock);
}

void toggle_sound(void *) { sounds_toggle(); }

void toggle_difficulty(void *) {
    Context *ctx = context_get();
    ctx->difficulty = ctx->difficulty == DIFFICULTY_EASY ? DIFFICULTY_HARD : DIFFICULTY_EASY;
}

void next_time(void *) {
    Context *ctx = context_get();
    ctx->fightTime = next_fight_time(ctx->fightTime);
}

void swap_colours(void *) {
    Context *ctx = context_get();
    uint16_t color = ctx->fighter1Color;
    ctx->fighter1Color = ctx->fighter2Color;
    ctx->fighter2Color = color;
    if (fighter1 && fighter2) {
        const SDL_Color *preview = fighter1->color;
        fighter1->color = fighter2->color;
        fighter2->color = preview;
    }
}

void open_controls(void *) { state_request(STATE_CONTROLS); }
void back(void *) { state_request(STATE_MAIN_MENU); }

// Row r (1 for sound) of the screen, shared by its text and its arrows. The previews'
// grid is whole pixels and can reach past their row (at 900 px they end at 636, below
// 0.7 H): the Controls row then starts where they end, so its text never touches them.
int row_y(int32_t row) {
    const int y = menu_row_y((row - 1) * 0.1 + 0.3);
    if (row != OPTIONS_ROW_CONTROLS) return y;
    const SDL_Rect &ring = context_get()->ring;
    return std::max(y, ring.y + ring.h);
}

// The colours row has no text: the previews are the row.
constexpr MenuEntry entries[OPTIONS_ROWS] = {{nullptr, sound_text, toggle_sound, nullptr},
                                             {nullptr, difficulty_text, toggle_difficulty, nullptr},
                                             {nullptr, time_text, next_time, nullptr},
                                             {nullptr, nullptr, swap_colours, nullptr},
                                             {"Controls", nullptr, open_controls, nullptr}};
constexpr MenuList list = {entries, OPTIONS_ROWS, back, row_y};
Texture *const row_texts[OPTIONS_ROWS] = {&option1, &option3, &option4, nullptr, &controls_row};

// The rows' texts follow the settings they show, and the hint the difficulty.
void make_texts() {
    for (int32_t row = 1; row <= OPTIONS_ROWS; ++row) {
        if (!row_texts[row - 1]) continue;
        char text[OPTIONS_TEXT_SIZE];
        menu_list_text(&list, row, nullptr, text, sizeof text);
        remake(row_texts[row - 1], text, gFont);
    }
    remake(&difficulty_hint, easy() ? easy_hint : hard_hint, gFontSmaller);
}

}  // namespace

void options_load(OptionsMenuState *menu) {
    Context *ctx = context_get();
    remake(&title, "Options", gFontBigger);
    make_texts();
    if (ctx->soundMissing) remake(&sound_missing_line, SOUNDS_MISSING_TEXT, gFontSmaller);
    menu_previews_load(PREVIEW_ROW, PREVIEW1_UNIT_X, PREVIEW2_UNIT_X, ctx->fighter1Color, ctx->fighter2Color);
    // Back from the controls screen, the row that led there stays chosen.
    menu->selected = context_state_machine()->previousState == STATE_CONTROLS ? OPTIONS_ROW_CONTROLS : 1;
}

void options_handle_input(OptionsMenuState *menu) {
    SDL_Keycode key = SDLK_UNKNOWN;
    while (menu_next_key(&key)) {
        if (menu_list_key(&list, &menu->selected, key, menu) == MENU_KEY_TAKEN) make_texts();
    }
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
    menu_list_draw_rows(&list, row_texts);
    if (menu->selected == 1) menu_draw_centred(&sound_missing_line, row_y(1) + option1.height);
    if (fighter1) fighter_render(fighter1, 0, 0);
    if (fighter2) fighter_render(fighter2, 0, 0);
    menu_draw_centred(&difficulty_hint, menu_row_y(HINT_ROW));

    // Every row is framed at the difficulty text's width, the widest of them.
    menu_list_draw_arrows(&list, menu->selected, &option3);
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
    menu_previews_unload();
}
