// src/base/timer.hpp — millisecond stopwatch on SDL's tick counter, with pause.
#pragma once

#include <cstdint>

struct Timer {
    uint32_t startTicks;   // tick count at start; re-based on unpause; 0 while paused or stopped
    uint32_t pausedTicks;  // elapsed time frozen at the moment of pausing; 0 otherwise
    uint8_t paused;
    uint8_t started;
};

// Stops the timer and clears every field; must run before any other operation.
void timer_init(Timer *timer);

// Same as timer_init: stopped, not paused, reads 0.
void timer_stop(Timer *timer);

// Starts (or restarts from 0) the timer.
void timer_start(Timer *timer);

// Freezes the elapsed time of a running timer; does nothing otherwise.
void timer_pause(Timer *timer);

// Lets a paused timer run on from the value it froze at; does nothing otherwise.
void timer_unpause(Timer *timer);

// Elapsed milliseconds: 0 when stopped, the frozen value when paused.
uint32_t timer_get_ticks(const Timer *timer);

// 1 while the timer is running or paused.
int timer_is_started(const Timer *timer);

// 1 only while the timer is started and paused.
int timer_is_paused(const Timer *timer);
