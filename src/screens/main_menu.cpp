// screens/main_menu.cpp — placeholder until the screen is built.
#include "screens/main_menu.hpp"

void main_menu_load(MainMenuState *) {}
void main_menu_handle_input() {}
void main_menu_update() {}
void main_menu_render() {}
void main_menu_unload() {}
