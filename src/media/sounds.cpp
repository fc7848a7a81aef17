// src/media/sounds.cpp — the three sound effects: loading, freeing, playing them while sound is on.
#include "media/sounds.hpp"

#include <cstdio>

#include "core/context.hpp"

Mix_Chunk *gPunchHit = nullptr;
Mix_Chunk *gPunch = nullptr;
Mix_Chunk *gBell = nullptr;

namespace {

// Reads a wave file through and drops its samples; closes the stream.
bool wave_readable(SDL_RWops *stream) {
    SDL_AudioSpec spec;
    Uint8 *samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(stream, 1, &spec, &samples, &length)) return false;
    SDL_FreeWAV(samples);
    return true;
}

int load_chunk(const char *path, Mix_Chunk **chunk) {
    *chunk = nullptr;
    SDL_RWops *stream = SDL_RWFromFile(path, "rb");
    bool loaded = false;
    if (stream && Mix_QuerySpec(nullptr, nullptr, nullptr) != 0) {
        *chunk = Mix_LoadWAV_RW(stream, 1);
        loaded = *chunk != nullptr;
    } else if (stream) {
        // The mixer needs an open device to make a chunk; a machine that has
        // none still has to tell a broken install.
        loaded = wave_readable(stream);
    }
    if (!loaded) {
        std::printf("Failed to load sound chunk! SDL_mixer Error: %s\n", SDL_GetError());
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

int sounds_on() {
    const Context *ctx = context_get();
    return ctx->soundOn == 1 && !ctx->soundMissing ? 1 : 0;
}

void sounds_toggle() {
    Context *ctx = context_get();
    if (!ctx->soundMissing) ctx->soundOn = ctx->soundOn ? 0 : 1;
}

const char *sounds_row_text() { return sounds_on() ? "Sound: On" : "Sound: Off"; }

void sounds_play(Mix_Chunk *chunk) {
    if (sounds_on() && chunk) Mix_PlayChannelTimed(-1, chunk, 0, -1);
}
