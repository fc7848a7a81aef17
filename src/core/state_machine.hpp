// src/core/state_machine.hpp — which screen is shown, and deferred switches between screens.
#pragma once

#include <cstddef>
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
    STATE_COUNT = 8,
};

// Every screen function receives the screen's own record.
using StateFunction = void (*)(void *record);

// Which meaning a gamepad's controls have on the screen shown, one of the
// INPUT_LAYOUT_* of media/input.hpp; a screen without one is a menu.
using StateLayout = int32_t (*)(const void *record);

// What the fight hands to the end screen with its request for it.
struct FightResult {
    int32_t score1;    // fighter 1's score when the bout ended
    int32_t score2;    // fighter 2's
    int32_t peerLost;  // 1 when a LAN bout ended because the other player left or fell silent
};

// One screen of the table the state machine switches between: the size of
// its record, the line printed when that cannot be allocated, and the
// screen's functions (keyLayout null for a menu).
struct Screen {
    size_t recordSize;
    const char *allocFailure;
    StateFunction handleInput;
    StateFunction update;
    StateFunction render;
    StateFunction unload;
    StateFunction load;
    StateLayout keyLayout;
};

struct StateMachine {
    int32_t currentState;
    int32_t nextState;  // STATE_NONE: no change requested
    int32_t previousState;
    void *stateObject;  // the current screen's record, owned
    StateFunction handleInput;
    StateFunction update;
    StateFunction render;
    StateFunction unload;     // releases what the record refers to, not the record
    StateLayout keyLayout;    // null for a menu
    FightResult fightResult;  // the last bout's, for the end screen's load
    const Screen *screens;    // the table of screens, indexed by state id; not owned
};

// Current STATE_NONE, a pending request for the main menu, no screen record;
// switches between the screens of `screens` (STATE_COUNT entries, indexed by
// state id). Without a table, state_change only moves the ids.
void state_init(StateMachine *machine, const Screen *screens);

// Applies a pending request: builds the new screen's record, unloads the old
// screen, installs and loads the new one. A request for STATE_QUIT only sets
// the state; the screen stays loaded until teardown. Ends the program with
// status 1 when a screen record cannot be allocated.
void state_change(StateMachine *machine);

// Asks for another screen; the request takes effect at the next state_change,
// and a later request before then replaces it.
void state_request(int32_t state);

// Asks for the end screen, handing it the result of the bout being left.
void state_request_end(const FightResult *result);

// Unloads the screen being left and frees its record (nothing before the first screen).
void state_object_unload(StateMachine *machine);
