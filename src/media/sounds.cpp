// src/media/sounds.cpp
#include "media/sounds.hpp"

#include <cstdio>

#include "core/context.hpp"

Mix_Chunk *gPunchHit = nullptr;
Mix_Chunk *gPunch = nullptr;
Mix_Chunk *gBell = nullptr;

namespace {

int load_chunk(const char *path, Mix_Chunk **chunk) {
    SDL_RWops *stream = SDL_RWFromFile(path, "rb");
    *chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
    if (!*chunk) {
        std::printf("Failed to load sound chunk! SDL_mixer Error: %s\n", stream ? Mix_GetError() : SDL_GetError());
        return 0;
    }
    return 1;
}

void free_chunk(Mix_Chunk **chunk) {
    if (*chunk) Mix_FreeChunk(*chunk);
    *chunk = nullptr;
}

}  // namespace

int sounds_load() {
    int ok = 1;
    ok &= load_chunk("assets/hit.wav", &gPunchHit);
    ok &= load_chunk("assets/miss.wav", &gPunch);
    ok &= load_chunk("assets/end.wav", &gBell);
    return ok;
}

void sounds_unload() {
    free_chunk(&gPunchHit);
    free_chunk(&gPunch);
    free_chunk(&gBell);
}

void sounds_play(Mix_Chunk *chunk) {
    if (context_get()->soundOn == 1 && chunk) Mix_PlayChannelTimed(-1, chunk, 0, -1);
}
