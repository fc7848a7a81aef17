// src/screens/options_menu.hpp — sound, difficulty, fight length and the boxers' colours.
#pragma once

#include <cstdint>

struct OptionsMenuState {
    int32_t selected;  // 1 sound, 2 difficulty, 3 fight time, 4 colours
};

void options_load(OptionsMenuState *menu);
void options_handle_input();
void options_update();
void options_render();
void options_unload();
