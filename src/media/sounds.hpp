// src/media/sounds.hpp — the three sound effects.
#pragma once

#include <SDL_mixer.h>

extern Mix_Chunk *gPunchHit;  // a punch lands
extern Mix_Chunk *gPunch;     // a punch swings without landing
extern Mix_Chunk *gBell;      // the bout ends

// What the menus say, under their sound row, on a machine without a sound device.
inline constexpr const char *SOUNDS_MISSING_TEXT = "No sound device found";

// Loads the three sounds; 1 when all loaded. Without an open mixer the files
// are only read through, so a broken one still fails, and the chunks stay empty.
int sounds_load();

// Frees the three sounds and clears them.
void sounds_unload();

// 1 when sounds play: the player has sound on and the machine has a sound device.
int sounds_on();

// The sound row of a menu: turns the player's sound on or off; on a machine
// without a sound device it stays as the player chose it for machines that have one.
void sounds_toggle();

// What a menu's sound row says now: "Sound: On" or "Sound: Off".
const char *sounds_row_text();

// Plays a chunk once on the first free channel, only while sounds_on().
void sounds_play(Mix_Chunk *chunk);
