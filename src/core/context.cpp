// src/core/context.cpp
#include "core/context.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/input.hpp"
#include "core/main.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"
#include "net/peer_list.hpp"

Context context;

namespace {

constexpr uint32_t GUEST_WINDOW_MARGIN_MS = 10;
constexpr int READ_WINDOW_MAX_EXPECTED = 2;
// More than a full socket of datagrams: a flood cannot hold the frame in the window.
constexpr int READ_WINDOW_MAX_READS = 512;

int from_peer() {
    const char *sender = net_get_sender_ip();
    return sender && net_sender_ip_match(sender);
}

}  // namespace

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

uint32_t context_guest_wait_us(uint32_t elapsed) {
    int64_t wait = static_cast<int64_t>(screen_tick_per_frame) - elapsed - GUEST_WINDOW_MARGIN_MS;
    return wait > 0 ? static_cast<uint32_t>(wait) * 1000u : 0u;
}

void context_read_window(char expected, int guest) {
    char buffer[NET_RECEIVE_BUFFER];
    char kept[NET_RECEIVE_BUFFER] = {};
    unsigned keptLength = 0;
    int counter = 0;
    for (int reads = 0; counter < READ_WINDOW_MAX_EXPECTED && reads < READ_WINDOW_MAX_READS; ++reads) {
        uint32_t wait = guest ? context_guest_wait_us(timer_get_ticks(context.capTimer)) : 0;
        if (!(net_check_descriptor(0, wait, 1) & 1)) break;
        std::memset(buffer, 0, sizeof buffer);
        unsigned length = net_receive_udp(buffer, sizeof buffer);
        // Anyone on the LAN can send to the port: only the peer's datagrams
        // count, so a stranger's can neither take the peer's places in the
        // window, nor end it, nor overwrite the one kept.
        if ((buffer[0] != MSG_LEAVE_GAME && buffer[0] != expected) || !from_peer()) continue;
        std::memcpy(kept, buffer, sizeof kept);
        keptLength = length;
        if (buffer[0] == MSG_LEAVE_GAME) {
            counter = 1;
            break;
        }
        ++counter;
    }
    if (counter != 0) interpret_message(kept, static_cast<int>(keptLength));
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
