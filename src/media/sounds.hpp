// src/media/sounds.hpp — the three sound effects.
#pragma once

#include <SDL_mixer.h>

extern Mix_Chunk *gPunchHit;  // a punch lands
extern Mix_Chunk *gPunch;     // a punch swings without landing
extern Mix_Chunk *gBell;      // the bout ends

// Loads the three sounds; 1 when all loaded.
int sounds_load();

// Frees the three sounds and clears them.
void sounds_unload();

// Plays a chunk once on the first free channel, only while sound is on.
void sounds_play(Mix_Chunk *chunk);
