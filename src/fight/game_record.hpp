// src/fight/game_record.hpp — the record of one bout, apart from the fight screen's functions so that the
// fight's LAN roles can work on it below the screen that calls them.
#pragma once

#include <cstdint>

#include "fight/cpu_logic.hpp"
#include "fight/fighter.hpp"

inline constexpr int32_t WINNING_SCORE = 99;

// Player 1's four walking actions (up, down, left, right), then player 2's.
inline constexpr int GAME_WALK_KEYS = 8;

struct Game {
    int32_t pauseItem;    // 1 sound line, 2 "Restart", 3 "Quit"
    int32_t running;      // 0 once the bout has ended
    int32_t pauseState;   // 0 running, 1 paused by this player, 2 by the other
    int32_t distance;     // units between the body boxes (MODE_CPU only)
    int32_t remaining;    // seconds left
    int32_t endScreenAt;  // wall-clock second after which the end screen comes
    int32_t endTime;      // wall-clock second at which the countdown reaches 0
    Fighter *boxer1;      // owned
    Fighter *boxer2;      // owned
    CpuLogic *cpu;        // owned, MODE_CPU only
    // Per walking key, its key-downs this bout has seen and not yet seen
    // released: the keyboard and a pad may both hold the same direction.
    int32_t pressesSeen[GAME_WALK_KEYS];
    int32_t punchReport;     // LAN guest: frames left to keep asking the host for the punch pressed
    uint32_t keysHintUntil;  // ticks until which the first bout of the run shows its keys; 0 none
};
