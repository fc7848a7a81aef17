// tests/support/key_events.hpp — key events pushed onto SDL's queue as a keyboard sends them; needs no window.
#pragma once

#include <SDL.h>

#include <cstring>

// Pushes one key event as a keyboard of any layout sends it: the key it types
// and the position it sits at, given apart. Repeat 0, no modifiers.
inline void fixture_push_key_at(Uint32 type, SDL_Keycode key, SDL_Scancode position) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = position;
    SDL_PushEvent(&event);
}
