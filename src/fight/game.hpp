// src/fight/game.hpp — the fight screen: one bout, its keys, rules, countdown and drawing.
#pragma once

#include <cstdint>

#include "fight/fighter.hpp"
#include "fight/game_record.hpp"

// Fills a Game record for a new bout (also used to restart).
void game_load(Game *game);

// Reads all pending events: keys, pause menu, quit.
void game_handle_input(Game *game);

// One frame of the rules.
void game_update(Game *game);

// Draws one frame of the fight and presents it.
void game_render(Game *game);

// Ends the bout when a score reaches 99 or the countdown runs out.
void game_check_for_end(Game *game);

// Turns both fighters to face each other once they have passed, body boxes kept in place.
void game_set_sides(Fighter *fighter1, Fighter *fighter2);

// Whole units between the two body boxes, negative when they overlap horizontally.
int32_t game_opponents_distance_x(const Fighter *fighter1, const Fighter *fighter2);

// Asks for the end screen, handing it the scores and whether the LAN peer was
// lost (not heard for more than 5000 ms, or gone with a leave message).
void game_request_end(const Game *game);

// The gamepad layout of the bout: INPUT_LAYOUT_PAUSE while paused, else INPUT_LAYOUT_FIGHT.
int32_t game_key_layout(const Game *game);

// Releases what game_load created.
void game_unload(Game *game);

// Parts of game_render.
void game_render_timer(const Game *game);
void game_render_score(const Game *game);
void game_render_pause_menu(const Game *game);
void game_render_disconnecting();
