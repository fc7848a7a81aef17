// screens/options_menu.cpp — placeholder until the screen is built.
#include "screens/options_menu.hpp"

void options_load(OptionsMenuState *) {}
void options_handle_input() {}
void options_update() {}
void options_render() {}
void options_unload() {}
