// src/screens/end_menu.cpp — "Game Over": the final score, the boxers frozen in the outcome, play again or leave.
#include "screens/end_menu.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "media/window.hpp"
#include "fight/fighter.hpp"
#include "media/graphics.hpp"
#include "media/menu_list.hpp"
#include "net/net.hpp"
#include "screens/menu.hpp"

// Shows the outcome of a finished bout and lets the player start again or return to the main menu.
// end_load copies the scores first, because the score text, the boxers' poses and the menu items
// are then built from that state. Key presses move the selection, which repaints the items, or run
// an entry's action, which requests the next state. Rendering describes the frame as text and
// draws only when that text has changed. The two texts here and the fighter1 and fighter2 globals
// live outside EndMenuState, so each load has to be paired with an unload.
Texture gameOver = {};
Texture finalScore = {};

namespace {

// Must agree with the two-element arrays in EndMenuState; describe_frame also names both items by
// index.
constexpr int END_ITEMS = 2;
constexpr int END_SCORE_TEXT_SIZE = 20;
constexpr int32_t WINNER_PUNCH_STAGE = 3;
// Each item's row as one fraction of the height, which its arrows share.
constexpr double END_ITEM_ROWS[END_ITEMS] = {0.7, 0.8};

// Unit positions of the two boxers in the ring for each outcome.
struct Pose {
    int32_t x1, y1, x2, y2;
};
// Only y tells the outcomes apart: the winner stands at 34 and the loser at 22, while a draw puts
// both halfway, at 28.
constexpr Pose fighter1_wins = {42, 34, 52, 22};
constexpr Pose fighter2_wins = {42, 22, 52, 34};
constexpr Pose draw = {42, 28, 52, 28};

// A lost peer replaces the numbers in the text only; load_fighters still poses the boxers by
// score, so a bout broken off at 3 to 1 reads "Disconnected" above a winning fighter 1.
void load_score(const EndMenuState *menu, int32_t peerLost) {
    char text[END_SCORE_TEXT_SIZE];
    if (peerLost) {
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
        // end_update advances nothing, so these values hold as a still pose for as long as the
        // screen is shown.
        fighter1->punchStage = WINNER_PUNCH_STAGE;
        fighter2->knockFrames = KNOCK_BACK_FRAMES;
    } else if (menu->score1 < menu->score2) {
        fighter1->knockFrames = KNOCK_BACK_FRAMES;
        fighter2->punchStage = WINNER_PUNCH_STAGE;
    }
}

// Rows count from 1 and the table from 0: row 2 reads END_ITEM_ROWS[1], which is 0.8 of the
// height.
int item_y(int32_t row) { return menu_row_y(END_ITEM_ROWS[row - 1]); }

// A LAN bout is played again from the lobby.
void again_text(const void *, char *text, size_t size) {
    std::snprintf(text, size, "%s", context_get()->gameMode == MODE_LAN ? "LAN Games" : "Restart Game");
}

// Tests the same gameMode as again_text, so the label and the action agree; change both together.
void again(void *) { state_request(context_get()->gameMode == MODE_LAN ? STATE_LAN_MENU : STATE_GAME); }
void leave(void *) { state_request(STATE_MAIN_MENU); }

constexpr MenuEntry entries[END_ITEMS] = {{nullptr, again_text, again, nullptr},
                                          {"Main Menu", nullptr, leave, nullptr}};
constexpr MenuList list = {entries, END_ITEMS, nullptr, item_y};

// The selected item is drawn red: a move repaints the items.
void make_items(EndMenuState *menu) {
    // With selected at 2, the item at index 1 is the one made as selected.
    for (int i = 0; i < END_ITEMS; ++i) {
        if (menu->itemTextures[i]) menu_make_item(menu->itemTextures[i], menu->itemTexts[i], i + 1 == menu->selected);
    }
}

}  // namespace

void end_load(EndMenuState *menu, const FightResult *result) {
    // The frame text holds texture addresses, and a new texture may reuse an old address, so an
    // earlier frame must not pass for this one.
    graphics_forget_frame();
    menu->score1 = result->score1;
    menu->score2 = result->score2;
    texture_load_from_rendered_text("Game Over", &gameOver, gFontBigger, text_color_dark);
    if (!gameOver.texture) std::puts("Unable to create game over texture!");
    load_score(menu, result->peerLost);
    load_fighters(menu);
    menu->selected = 1;
    for (int i = 0; i < END_ITEMS; ++i) {
        menu_list_text(&list, i + 1, menu, menu->itemTexts[i], sizeof menu->itemTexts[i]);
        // Zeroed, so the texture pointer inside is null until make_items fills it. The old pointer
        // is overwritten without being freed, which is why end_unload must come before another
        // load.
        menu->itemTextures[i] = static_cast<Texture *>(std::calloc(1, sizeof(Texture)));
        if (!menu->itemTextures[i]) {
            std::puts("Could not allocate memory for a menu item!");
            std::exit(1);
        }
    }
    make_items(menu);
}

void end_handle_input(EndMenuState *menu) {
    SDL_Keycode key = SDLK_UNKNOWN;
    while (menu_next_key(&key)) {
        // Every waiting key is handled in this call, and the items are painted again only for a
        // key that moved the selection.
        if (menu_list_key(&list, &menu->selected, key, menu) == MENU_KEY_MOVED) make_items(menu);
    }
}

void end_update(EndMenuState *) {}

void end_render_winner(const EndMenuState *) {
    menu_draw_centred(&gameOver, menu_row_y(0.05));
    menu_draw_centred(&finalScore, menu_row_y(0.2));
    if (fighter1) fighter_render(fighter1, 0, 0);
    if (fighter2) fighter_render(fighter2, 0, 0);
}

void end_render_menu(const EndMenuState *menu) {
    menu_list_draw_arrows(&list, menu->selected, menu->itemTextures[0]);
    menu_list_draw_rows(&list, menu->itemTextures);
}

namespace {

// Everything the end screen's frame is drawn from; it changes with the selection only.
void describe_frame(const EndMenuState *menu, char *text, size_t size) {
    const Fighter *boxers[2] = {fighter1, fighter2};
    int used = std::snprintf(text,
                             size,
                             "end %d %p %p %p %p",
                             menu->selected,
                             static_cast<void *>(gameOver.texture),
                             static_cast<void *>(finalScore.texture),
                             static_cast<void *>(menu->itemTextures[0] ? menu->itemTextures[0]->texture : nullptr),
                             static_cast<void *>(menu->itemTextures[1] ? menu->itemTextures[1]->texture : nullptr));
    for (const Fighter *f : boxers) {
        // snprintf returns the length it wanted, not what it wrote. With a size of 256 and used at
        // 260, size - used would wrap to a huge count and the write would start past the buffer.
        if (!f || used < 0 || static_cast<size_t>(used) >= size) continue;
        used += std::snprintf(text + used,
                              size - used,
                              " %d %d %d %d %d %d %d %p",
                              f->x,
                              f->y,
                              f->side,
                              f->punchStage,
                              f->punchArm,
                              f->flexArm,
                              f->knockFrames,
                              static_cast<const void *>(f->color));
    }
}

}  // namespace

void end_render(EndMenuState *menu) {
    char frame[256];
    describe_frame(menu, frame, sizeof frame);
    // Returning here leaves the last presented picture standing. A move from row 1 to row 2 turns
    // "end 1" into "end 2", so it is drawn.
    if (graphics_frame_repeats(frame)) return;
    graphics_fill_window(bg_color_menus);
    end_render_winner(menu);
    end_render_menu(menu);
    graphics_present();
}

void end_unload(EndMenuState *menu) {
    graphics_forget_frame();
    fighter_free(&fighter1);
    fighter_free(&fighter2);
    texture_destroy(&finalScore);
    texture_destroy(&gameOver);
    for (int i = 0; i < END_ITEMS; ++i) {
        // The texture goes before the record that holds its pointer; clearing the pointer
        // afterwards keeps a repeated unload from freeing it twice.
        if (menu->itemTextures[i]) texture_destroy(menu->itemTextures[i]);
        std::free(menu->itemTextures[i]);
        menu->itemTextures[i] = nullptr;
    }
}
