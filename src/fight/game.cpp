// fight/game.cpp — placeholder until the screen is built.
#include "fight/game.hpp"

void game_load(Game *) {}
void game_handle_input() {}
void game_update() {}
void game_render() {}
void game_unload() {}
