// src/media/texture.hpp — a renderer texture with the size it is drawn at.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdint>

struct Texture {
    SDL_Texture *texture;  // owned; null when empty
    int32_t width;         // pixels, default drawn size
    int32_t height;
};

// Loads an image file; a non-zero width or height replaces the image's own.
// On failure prints one line and leaves the Texture unchanged.
void texture_load(const char *path, Texture *texture, int width, int height);

// Renders one line of crisp UTF-8 text, each malformed byte as U+FFFD; width and height become the rendered size.
// On failure (an empty text included) prints one line and leaves the Texture unchanged.
void texture_load_from_rendered_text(const char *text, Texture *texture, TTF_Font *font, SDL_Color color);

// Draws the texture with its top-left corner at (x, y), at its own size or at the
// w and h of `size`; `clip` selects a source rectangle. Returns SDL_RenderCopy's result.
int texture_render(const Texture *texture, int x, int y, const SDL_Rect *clip, const SDL_Rect *size);

// Destroys the held texture, if any, and empties the record.
void texture_destroy(Texture *texture);

// A text kept as a texture until what it shows changes.
struct CachedText {
    char text[64];  // what the texture shows; a longer text is made anew every time
    const TTF_Font *font;
    SDL_Color color;
    Texture texture;  // owned; empty when the text could not be made
};

// The texture of `text` in `font` and `color`, made anew only when one of them
// changed since the last call for the same record. Null when it cannot be
// made, after the one line texture_load_from_rendered_text prints.
const Texture *texture_cached_text(CachedText *cached, const char *text, TTF_Font *font, SDL_Color color);

// Destroys the kept texture and empties the record.
void texture_release_cached_text(CachedText *cached);
