// src/fight/cpu_logic.hpp — the computer opponent: timed random rules on easy, a sharper look on hard.
#pragma once

#include <cstdint>

struct Fighter;

inline constexpr int32_t CPU_TACTIC_WANDER = 1;
inline constexpr int32_t CPU_TACTIC_BACK_OFF = 2;
inline constexpr int32_t CPU_TACTIC_CLOSE_IN = 3;
inline constexpr int32_t CPU_TACTIC_HOLD = 4;

// The options screen's difficulty values.
// Hard looks again this often: two frames, about a player's reaction.
inline constexpr int32_t CPU_HARD_LOOK_MS = 66;

struct CpuLogic {
    int32_t nextTacticAt;  // ticks
    int32_t tactic;
    int32_t nextMoveAt;  // ticks
    int32_t moveState;   // 0 stand, 1 to 8 the eight directions
    int32_t punchRequested;
    int32_t nextPunchAt;  // ticks
    int32_t difficulty;   // DIFFICULTY_HARD plays the hard way; anything else, the easy one
};

// Clears the record: an easy opponent until `difficulty` says otherwise.
void cpu_logic_init(CpuLogic *cpu);

// Replaces the tick source the opponent reads (null: SDL_GetTicks again), so
// that whole bouts can be played faster than the clock.
void cpu_logic_set_clock(uint32_t (*clock)());

// Decides tactic, move state and punch request for this frame; `distance` is
// the gap between the body boxes in whole units that the fight measured at the
// end of the previous frame. Either way the opponent only walks in the eight
// directions at the walking step and only starts a punch when idle, as a
// player's keys do.
void cpu_logic_check_state(CpuLogic *cpu, Fighter *own, Fighter *player, int32_t distance);

// Applies the move state to the own fighter and starts a requested punch.
void cpu_logic_state_intructions(CpuLogic *cpu, Fighter *own);
