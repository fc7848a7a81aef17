// src/core/context.hpp — the application record: settings, window and unit grid, the frame budget.
#pragma once

#include <SDL.h>
#include <cstdint>

#include "base/timer.hpp"

struct NetInfo;
struct StateMachine;

inline constexpr uint8_t MODE_CPU = 0;
inline constexpr uint8_t MODE_LOCAL = 1;
inline constexpr uint8_t MODE_LAN = 2;

// The computer opponent's two ways of playing (the record's difficulty).
inline constexpr int32_t DIFFICULTY_EASY = 1;
inline constexpr int32_t DIFFICULTY_HARD = 2;

inline constexpr int RING_UNITS_W = 134;
inline constexpr int RING_UNITS_H = 96;

struct Context {
    uint8_t soundOn;         // the player's choice, kept in the settings
    uint8_t soundMissing;    // 1 when this machine has no sound device: nothing plays, the menus show sound off
    uint8_t gameMode;        // MODE_CPU, MODE_LOCAL or MODE_LAN
    uint16_t fighter1Color;  // palette indices, FIGHTER_COLOR_* (base/utility)
    uint16_t fighter2Color;
    int32_t windowWidth;  // pixels, as the window reports it
    int32_t windowHeight;
    int32_t fontSize;   // points of the normal font
    int32_t unitWidth;  // pixels per grid unit, at least 1
    int32_t unitHeight;
    int32_t frameCount;          // frames completed since the main loop began
    int32_t difficulty;          // DIFFICULTY_EASY or DIFFICULTY_HARD
    int32_t fightTime;           // seconds
    SDL_Rect ring;               // window pixels
    Timer *capTimer;             // owned
    StateMachine *stateMachine;  // owned
    NetInfo *netInfo;            // not owned
    SDL_Event event;
};

extern Context context;

// The frame budget in milliseconds: the main loop sleeps away what a frame leaves of it.
extern int32_t screen_tick_per_frame;

// The one application record.
Context *context_get();

// The record's state machine.
StateMachine *context_state_machine();

// The network record the application uses.
NetInfo *context_net_info();

// Recomputes the unit size so the 134 x 96 ring fits 80 % of the window.
void context_calc_units();

// Recomputes the ring from the units, centred in the window.
void context_calc_ring();

// Milliseconds to sleep after a frame whose work took `elapsed` ms.
uint32_t context_frame_delay(uint32_t elapsed);
