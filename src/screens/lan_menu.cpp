// screens/lan_menu.cpp — placeholder until the screen is built.
#include "screens/lan_menu.hpp"

void lan_load(LanMenuState *) {}
void lan_handle_input() {}
void lan_update() {}
void lan_render() {}
void lan_unload() {}
