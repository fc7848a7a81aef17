// src/fight/game.hpp — the fight screen: one bout, its keys, rules, countdown and drawing (game.cpp,
// game_keys.cpp, game_render.cpp).
#pragma once

#include <cstdint>

#include "fight/fighter.hpp"
#include "fight/game_record.hpp"

// How long the first bout of a run shows the punch and pause keys under the ring.
inline constexpr uint32_t GAME_KEYS_HINT_MS = 3000;

// 1 once a bout of this run has shown the keys under the ring; later bouts (and restarts) do not.
extern int gameKeysHintShown;

// Fills a Game record for a new bout (also used to restart).
void game_load(Game *game);

// Reads all pending events: keys, pause menu, quit.
void game_handle_input(Game *game);

// One frame of the rules.
void game_update(Game *game);

// Draws one frame of the fight and presents it, keeping in game->drawing what the next frame can reuse.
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

// Releases what game_load created and what the drawing kept.
void game_unload(Game *game);
