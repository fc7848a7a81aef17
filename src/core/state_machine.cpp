// src/core/state_machine.cpp
#include "core/state_machine.hpp"

#include <cstdio>
#include <cstdlib>

#include "core/context.hpp"
#include "fight/game.hpp"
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
    void (*load)(void *record);
};

// Each screen's load takes its own record type; the table stores them behind one signature.
template <typename Record, void (*Load)(Record *)>
void load_as(void *record) {
    Load(static_cast<Record *>(record));
}

const ScreenEntry screens[] = {
    {},  // STATE_NONE
    {sizeof(MainMenuState),
     "Could not allocat memory for main menu state!",
     main_menu_handle_input,
     main_menu_update,
     main_menu_render,
     main_menu_unload,
     load_as<MainMenuState, main_menu_load>},
    {sizeof(Game),
     "Could not allocat memory for game state!",
     game_handle_input,
     game_update,
     game_render,
     game_unload,
     load_as<Game, game_load>},
    {sizeof(LanMenuState),
     "Could not allocat memory for lan menu state!",
     lan_handle_input,
     lan_update,
     lan_render,
     lan_unload,
     load_as<LanMenuState, lan_load>},
    {sizeof(EndMenuState),
     "Could not allocat memory for end menu state!",
     end_handle_input,
     end_update,
     end_render,
     end_unload,
     load_as<EndMenuState, end_load>},
    {sizeof(OptionsMenuState),
     "Could not allocat memory for options menu state!",
     options_handle_input,
     options_update,
     options_render,
     options_unload,
     load_as<OptionsMenuState, options_load>},
};

}  // namespace

void state_init(StateMachine *machine) {
    *machine = StateMachine{};
    machine->currentState = STATE_NONE;
    machine->nextState = STATE_MAIN_MENU;
    machine->previousState = STATE_NONE;
}

void state_request(int32_t state) { context_state_machine()->nextState = state; }

void state_object_unload(StateMachine *machine) {
    if (machine->previousState == STATE_NONE) return;
    if (machine->unload) machine->unload();
    std::free(machine->stateObject);
    machine->stateObject = nullptr;
}

void state_change(StateMachine *machine) {
    if (machine->nextState == STATE_NONE) return;
    int32_t next = machine->nextState;
    if (next < STATE_MAIN_MENU || next > STATE_QUIT) {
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
    // The end screen shows the scores of the bout being left; take them before
    // the fight is unloaded, since that frees its fighters.
    if (next == STATE_END_MENU && machine->previousState == STATE_GAME && machine->stateObject) {
        const Game *game = static_cast<const Game *>(machine->stateObject);
        EndMenuState *end = static_cast<EndMenuState *>(record);
        if (game->boxer1) end->score1 = game->boxer1->score;
        if (game->boxer2) end->score2 = game->boxer2->score;
    }
    state_object_unload(machine);
    machine->handleInput = entry.handleInput;
    machine->update = entry.update;
    machine->render = entry.render;
    machine->unload = entry.unload;
    machine->stateObject = record;
    entry.load(record);
}
