// src/screens/options_menu.hpp — sound, difficulty, fight length and the boxers' colours.
#pragma once

#include <cstdint>

#include "media/texture.hpp"

// The row (1 for sound) that opens the controls screen, below the previews.
inline constexpr int32_t OPTIONS_ROW_CONTROLS = 5;

// Texts the screen owns while shown: the title, the sound, difficulty, time and controls rows, the hint.
extern Texture title;
extern Texture option1;
extern Texture option3;
extern Texture option4;
extern Texture controls_row;     // the row below the previews that opens the controls screen
extern Texture difficulty_hint;  // the small line under the previews saying what the difficulty does

struct OptionsMenuState {
    int32_t selected;  // 1 sound, 2 difficulty, 3 fight time, 4 colours, 5 controls
};

void options_load(OptionsMenuState *menu);
void options_handle_input(OptionsMenuState *menu);
void options_update(OptionsMenuState *menu);
void options_render(OptionsMenuState *menu);
void options_unload(OptionsMenuState *menu);
