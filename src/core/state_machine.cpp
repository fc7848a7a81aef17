// src/core/state_machine.cpp
#include "core/state_machine.hpp"

#include <cstdio>
#include <cstdlib>

#include "core/context.hpp"
#include "fight/game.hpp"
#include "screens/controls_menu.hpp"
#include "screens/end_menu.hpp"
#include "screens/lan_menu.hpp"
#include "screens/main_menu.hpp"
#include "screens/options_menu.hpp"

namespace {

struct ScreenEntry {
    size_t recordSize;
    const char *allocFailure;
    StateFunction handleInput;
    StateFunction update;
    StateFunction render;
    StateFunction unload;
    StateFunction load;
    StateLayout keyLayout;
};

// Each screen's functions take their own record type; the table stores them behind one signature.
template <typename Record, void (*Function)(Record *)>
void with_record(void *record) {
    Function(static_cast<Record *>(record));
}

template <typename Record, int32_t (*Function)(const Record *)>
int32_t with_const_record(const void *record) {
    return Function(static_cast<const Record *>(record));
}

// The end screen is loaded with the result the fight handed over with its request.
void load_end_screen(void *record) {
    end_load(static_cast<EndMenuState *>(record), &context_state_machine()->fightResult);
}

const ScreenEntry screens[] = {
    {},  // STATE_NONE
    {sizeof(MainMenuState),
     "Could not allocat memory for main menu state!",
     with_record<MainMenuState, main_menu_handle_input>,
     with_record<MainMenuState, main_menu_update>,
     with_record<MainMenuState, main_menu_render>,
     with_record<MainMenuState, main_menu_unload>,
     with_record<MainMenuState, main_menu_load>,
     nullptr},
    {sizeof(Game),
     "Could not allocat memory for game state!",
     with_record<Game, game_handle_input>,
     with_record<Game, game_update>,
     with_record<Game, game_render>,
     with_record<Game, game_unload>,
     with_record<Game, game_load>,
     with_const_record<Game, game_key_layout>},
    {sizeof(LanMenuState),
     "Could not allocat memory for lan menu state!",
     with_record<LanMenuState, lan_handle_input>,
     with_record<LanMenuState, lan_update>,
     with_record<LanMenuState, lan_render>,
     with_record<LanMenuState, lan_unload>,
     with_record<LanMenuState, lan_load>,
     nullptr},
    {sizeof(EndMenuState),
     "Could not allocat memory for end menu state!",
     with_record<EndMenuState, end_handle_input>,
     with_record<EndMenuState, end_update>,
     with_record<EndMenuState, end_render>,
     with_record<EndMenuState, end_unload>,
     load_end_screen,
     nullptr},
    {sizeof(OptionsMenuState),
     "Could not allocat memory for options menu state!",
     with_record<OptionsMenuState, options_handle_input>,
     with_record<OptionsMenuState, options_update>,
     with_record<OptionsMenuState, options_render>,
     with_record<OptionsMenuState, options_unload>,
     with_record<OptionsMenuState, options_load>,
     nullptr},
    {},  // STATE_QUIT
    {sizeof(ControlsMenuState),
     "Could not allocate memory for controls menu state!",
     with_record<ControlsMenuState, controls_handle_input>,
     with_record<ControlsMenuState, controls_update>,
     with_record<ControlsMenuState, controls_render>,
     with_record<ControlsMenuState, controls_unload>,
     with_record<ControlsMenuState, controls_load>,
     nullptr},
};

constexpr int32_t SCREEN_IDS = static_cast<int32_t>(sizeof screens / sizeof screens[0]);

}  // namespace

void state_init(StateMachine *machine) {
    *machine = StateMachine{};
    machine->currentState = STATE_NONE;
    machine->nextState = STATE_MAIN_MENU;
    machine->previousState = STATE_NONE;
}

void state_request(int32_t state) { context_state_machine()->nextState = state; }

void state_request_end(const FightResult *result) {
    StateMachine *machine = context_state_machine();
    machine->fightResult = *result;
    machine->nextState = STATE_END_MENU;
}

void state_object_unload(StateMachine *machine) {
    if (machine->previousState == STATE_NONE) return;
    if (machine->unload) machine->unload(machine->stateObject);
    std::free(machine->stateObject);
    machine->stateObject = nullptr;
}

void state_change(StateMachine *machine) {
    if (machine->nextState == STATE_NONE) return;
    int32_t next = machine->nextState;
    if (next < STATE_MAIN_MENU || next >= SCREEN_IDS || (next != STATE_QUIT && !screens[next].load)) {
        machine->nextState = STATE_NONE;  // an id no screen has: keep the current screen
        return;
    }
    machine->previousState = machine->currentState;
    machine->currentState = next;
    machine->nextState = STATE_NONE;
    if (next == STATE_QUIT) return;

    const ScreenEntry &entry = screens[next];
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
