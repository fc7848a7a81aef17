// src/screens/end_menu.hpp — "Game Over": the final score, the boxers' poses, play again or leave.
#pragma once

#include <cstdint>

#include "core/state_machine.hpp"
#include "media/texture.hpp"

inline constexpr int END_ITEM_TEXT_SIZE = 20;

// Texts the screen owns while shown.
extern Texture gameOver;
extern Texture finalScore;

struct EndMenuState {
    int32_t selected;  // 1 or 2
    int32_t score1;    // fighter 1's score when the bout ended
    int32_t score2;
    Texture *itemTextures[2];  // owned
    char itemTexts[2][END_ITEM_TEXT_SIZE];
};

// Enters the screen with the result of the bout that ended.
void end_load(EndMenuState *menu, const FightResult *result);
void end_handle_input(EndMenuState *menu);
void end_update(EndMenuState *menu);
void end_render(EndMenuState *menu);
void end_unload(EndMenuState *menu);
void end_render_winner(const EndMenuState *menu);
void end_render_menu(const EndMenuState *menu);
