// src/core/state_machine.cpp — deferred switches between the screens of a table.
#include "core/state_machine.hpp"

#include <cstdio>
#include <cstdlib>

#include "core/context.hpp"

// Switching screens takes two steps: a request only notes the wanted state, and state_change later
// carries it out, so a screen is not freed while its own code is asking to leave. The machine owns
// one zeroed record for the current screen and passes it to that screen's functions.
void state_init(StateMachine *machine, const Screen *screens) {
    *machine = StateMachine{};
    machine->screens = screens;
    machine->currentState = STATE_NONE;
    machine->nextState = STATE_MAIN_MENU;
    machine->previousState = STATE_NONE;
}

void state_request(int32_t state) { context_state_machine()->nextState = state; }

void state_request_end(const FightResult *result) {
    StateMachine *machine = context_state_machine();
    // Copied, so the caller's result may go away before the switch.
    machine->fightResult = *result;
    machine->nextState = STATE_END_MENU;
}

void state_object_unload(StateMachine *machine) {
    // On the first switch there is no old screen to release; state_change sets previousState
    // before calling here.
    if (machine->previousState == STATE_NONE) return;
    if (machine->unload) machine->unload(machine->stateObject);
    std::free(machine->stateObject);
    machine->stateObject = nullptr;
}

void state_change(StateMachine *machine) {
    if (machine->nextState == STATE_NONE) return;
    int32_t next = machine->nextState;
    if (next < STATE_MAIN_MENU || next >= STATE_COUNT ||
        (next != STATE_QUIT && machine->screens && !machine->screens[next].load)) {
        machine->nextState = STATE_NONE;  // an id no screen has: keep the current screen
        return;
    }
    machine->previousState = machine->currentState;
    machine->currentState = next;
    // Cleared before load runs, so a request made inside load survives for the next state_change.
    machine->nextState = STATE_NONE;
    if (next == STATE_QUIT || !machine->screens) return;

    const Screen &entry = machine->screens[next];
    void *record = std::calloc(1, entry.recordSize);
    if (!record) {
        std::puts(entry.allocFailure);
        std::exit(1);
    }
    state_object_unload(machine);
    machine->handleInput = entry.handleInput;
    machine->update = entry.update;
    machine->render = entry.render;
    machine->unload = entry.unload;
    machine->keyLayout = entry.keyLayout;
    machine->stateObject = record;
    entry.load(record);
}
