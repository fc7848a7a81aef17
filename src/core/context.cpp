// src/core/context.cpp — the application record and its grid.
#include "core/context.hpp"

// Holds the one application record and derives the grid from its window size; after a resize the
// units must be computed before the ring, which is built from them.
Context context;
int32_t screen_tick_per_frame = 33;

Context *context_get() { return &context; }

StateMachine *context_state_machine() { return context.stateMachine; }

NetInfo *context_net_info() { return context.netInfo; }

void context_calc_units() {
    int a = static_cast<int>(0.8 * context.windowWidth);
    // Keeps the unit at 1 pixel or more. An 800 x 640 window gives 640 / 134 = 4 and 512 / 96 = 5.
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
    // Avoids unsigned wrap-around when a frame overruns.
    return elapsed < budget ? budget - elapsed : 0;
}
