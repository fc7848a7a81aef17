// src/base/timer.cpp
#include "base/timer.hpp"

#include <SDL.h>

// Elapsed time is the tick counter minus a start tick, so a running timer needs no updating;
// pausing stores the difference, and unpausing turns it back into a start tick.
void timer_init(Timer *timer) { *timer = Timer{}; }

void timer_stop(Timer *timer) { *timer = Timer{}; }

void timer_start(Timer *timer) {
    timer->started = 1;
    timer->paused = 0;
    timer->startTicks = SDL_GetTicks();
    timer->pausedTicks = 0;
}

void timer_pause(Timer *timer) {
    if (!timer->started || timer->paused) return;
    timer->paused = 1;
    timer->pausedTicks = SDL_GetTicks() - timer->startTicks;
    timer->startTicks = 0;
}

void timer_unpause(Timer *timer) {
    if (!timer->started || !timer->paused) return;
    timer->paused = 0;
    // Paused at 500 ms and resumed at tick 4000, the start becomes 3500, so tick 4200 reads 700.
    timer->startTicks = SDL_GetTicks() - timer->pausedTicks;
    timer->pausedTicks = 0;
}

uint32_t timer_get_ticks(const Timer *timer) {
    if (!timer->started) return 0;
    if (timer->paused) return timer->pausedTicks;
    return SDL_GetTicks() - timer->startTicks;
}

int timer_is_started(const Timer *timer) { return timer->started; }

int timer_is_paused(const Timer *timer) { return timer->paused && timer->started; }
