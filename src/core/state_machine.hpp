// src/core/state_machine.hpp — which screen is shown, and deferred switches between screens.
#pragma once

#include <cstdint>

enum StateId : int32_t {
    STATE_NONE = 0,
    STATE_MAIN_MENU = 1,
    STATE_GAME = 2,
    STATE_LAN_MENU = 3,
    STATE_END_MENU = 4,
    STATE_OPTIONS = 5,
    STATE_QUIT = 6,
    STATE_CONTROLS = 7,
};

// Every screen function receives the screen's own record.
using StateFunction = void (*)(void *record);

struct StateMachine {
    int32_t currentState;
    int32_t nextState;  // STATE_NONE: no change requested
    int32_t previousState;
    void *stateObject;  // the current screen's record, owned
    StateFunction handleInput;
    StateFunction update;
    StateFunction render;
    StateFunction unload;  // releases what the record refers to, not the record
};

// Current STATE_NONE, a pending request for the main menu, no screen record.
void state_init(StateMachine *machine);

// Applies a pending request: builds the new screen's record, unloads the old
// screen, installs and loads the new one. A request for STATE_QUIT only sets
// the state; the screen stays loaded until teardown. Ends the program with
// status 1 when a screen record cannot be allocated.
void state_change(StateMachine *machine);

// Asks for another screen; the request takes effect at the next state_change,
// and a later request before then replaces it.
void state_request(int32_t state);

// Unloads the screen being left and frees its record (nothing before the first screen).
void state_object_unload(StateMachine *machine);
