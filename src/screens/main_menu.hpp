// src/screens/main_menu.hpp — the title screen with its five items.
#pragma once

#include <cstdint>

#include "media/texture.hpp"

inline constexpr int MAIN_MENU_ITEMS = 5;
inline constexpr int MAIN_MENU_LABEL_SIZE = 10;
inline constexpr int VERSION_MAJOR = 1;
inline constexpr int VERSION_MINOR = 0;

struct MainMenuState {
    int32_t selected;  // 1 to 5
    Texture items[MAIN_MENU_ITEMS];
    char labels[MAIN_MENU_ITEMS][MAIN_MENU_LABEL_SIZE];
    Texture version;
    Texture titles[4];  // shadow line 1, shadow line 2, line 1, line 2
};

void main_menu_load(MainMenuState *menu);
void main_menu_handle_input(MainMenuState *menu);
void main_menu_update(MainMenuState *menu);
void main_menu_render(MainMenuState *menu);
void main_menu_unload(MainMenuState *menu);
