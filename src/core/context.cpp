// src/core/context.cpp
#include "core/context.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/input.hpp"
#include "core/main.hpp"
#include "net/net.hpp"
#include "net/peer_list.hpp"

Context context;

Context *context_get() { return &context; }

StateMachine *context_state_machine() { return context.stateMachine; }

NetInfo *context_net_info() { return context.netInfo; }

int context_init() {
    context.capTimer = static_cast<Timer *>(std::malloc(sizeof(Timer)));
    if (!context.capTimer) {
        std::puts("Could not allocate memory for cap timer.");
        return 0;
    }
    context.stateMachine = static_cast<StateMachine *>(std::malloc(sizeof(StateMachine)));
    if (!context.stateMachine) {
        std::puts("Could not allocate memory for state.");
        return 0;
    }
    // The state machine must be valid before anything can fail past this
    // point, since the teardown looks at it.
    state_init(context.stateMachine);
    timer_init(context.capTimer);
    // Without a network the game still plays on one machine; the lobby tries
    // the socket again when it is entered.
    if (!net_init(NET_MODE_MULTICAST)) std::puts("Could not initiate networking stack.");
    context.netInfo = &netInfo;

    context.frameCount = 0;
    context.soundOn = 1;
    context.difficulty = 1;
    context.fightTime = 120;
    context.fighter1Color = 1;
    context.fighter2Color = 2;

    SDL_GetWindowSize(gWindow, &context.windowWidth, &context.windowHeight);
    context.fontSize = context.windowHeight / 25;
    context_calc_units();
    context_calc_ring();
    return 1;
}

void context_calc_units() {
    int a = static_cast<int>(0.8 * context.windowWidth);
    if (a < RING_UNITS_W) a = RING_UNITS_W;
    context.unitWidth = a / RING_UNITS_W;
    int b = static_cast<int>(0.8 * context.windowHeight);
    if (b < RING_UNITS_H) b = RING_UNITS_H;
    context.unitHeight = b / RING_UNITS_H;
}

void context_calc_ring() {
    context.ring.w = RING_UNITS_W * context.unitWidth;
    context.ring.h = RING_UNITS_H * context.unitHeight;
    context.ring.x = (context.windowWidth - context.ring.w) / 2;
    context.ring.y = (context.windowHeight - context.ring.h) / 2;
}

uint32_t context_frame_delay(uint32_t elapsed) {
    uint32_t budget = static_cast<uint32_t>(screen_tick_per_frame);
    return elapsed < budget ? budget - elapsed : 0;
}

void context_loop() {
    StateMachine *machine = context.stateMachine;
    state_change(machine);
    while (machine->currentState != STATE_QUIT) {
        main_frame();
        uint32_t delay = context_frame_delay(timer_get_ticks(context.capTimer));
        if (delay > 0) SDL_Delay(delay);
    }
}

void context_teardown() {
    StateMachine *machine = context.stateMachine;
    if (machine) {
        if (machine->stateObject) {
            if (machine->unload) machine->unload(machine->stateObject);
            std::free(machine->stateObject);
            machine->stateObject = nullptr;
        }
        std::free(machine);
        context.stateMachine = nullptr;
    }
    std::free(context.capTimer);
    context.capTimer = nullptr;
    context.netInfo = nullptr;
    net_close();
    // The rooms heard are kept for the whole run, across visits to the lobby; they go with the socket.
    delete_list(&creatorList);
}
