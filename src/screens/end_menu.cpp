// screens/end_menu.cpp — placeholder until the screen is built.
#include "screens/end_menu.hpp"

void end_load(EndMenuState *) {}
void end_handle_input() {}
void end_update() {}
void end_render() {}
void end_unload() {}
