// tests/support/fight_fixture.hpp — the records a bout needs without a window: the 800 x 640 grid, no sound, a state
// machine on the fight.
#pragma once

#include <cstdint>

#include "base/utility.hpp"
#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "net/net.hpp"

// The Context of a two-minute bout on the 800 x 640 grid, silent, the
// boxers in their default colours, reaching the network record.
inline void fixture_fight_context(int32_t fightSeconds = 120) {
    context = Context{};
    context.windowWidth = 800;
    context.windowHeight = 640;
    context_calc_units();
    context_calc_ring();
    context.soundOn = 0;
    context.fightTime = fightSeconds;
    context.fighter1Color = FIGHTER_COLOR_WHITE;
    context.fighter2Color = FIGHTER_COLOR_BLACK;
    context.netInfo = &netInfo;
}

// `machine`, with no table of screens, standing on the fight and reached through the Context.
inline void fixture_fight_machine(StateMachine *machine) {
    state_init(machine, nullptr);
    machine->currentState = STATE_GAME;
    machine->nextState = STATE_NONE;
    context.stateMachine = machine;
}
