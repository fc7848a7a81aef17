// src/fight/cpu_logic.hpp — the computer opponent's timed random rules.
#pragma once

#include <cstdint>

struct Fighter;

inline constexpr int32_t CPU_TACTIC_WANDER = 1;
inline constexpr int32_t CPU_TACTIC_BACK_OFF = 2;
inline constexpr int32_t CPU_TACTIC_CLOSE_IN = 3;
inline constexpr int32_t CPU_TACTIC_HOLD = 4;

struct CpuLogic {
    int32_t nextTacticAt;  // ticks
    int32_t tactic;
    int32_t nextMoveAt;  // ticks
    int32_t moveState;   // 0 stand, 1 to 8 the eight directions
    int32_t punchRequested;
    int32_t nextPunchAt;  // ticks
};

// Clears the record.
void cpu_logic_init(CpuLogic *cpu);

// Decides tactic, move state and punch request for this frame; `distance` is
// the gap between the body boxes in whole units that the fight measured at the
// end of the previous frame.
void cpu_logic_check_state(CpuLogic *cpu, Fighter *own, Fighter *player, int32_t distance);

// Applies the move state to the own fighter and starts a requested punch.
void cpu_logic_state_intructions(CpuLogic *cpu, Fighter *own);
