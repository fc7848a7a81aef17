// src/media/texture.cpp
#include "media/texture.hpp"

#include <SDL_image.h>

#include <cstdio>
#include <cstring>

#include "base/utf8.hpp"
#include "media/window.hpp"

namespace {

// Longer than any text of the game, with room for every byte of a peer's name
// to become a three-byte replacement character.
constexpr size_t TEXT_BYTES = 256;

}  // namespace

// The new pointer overwrites whatever the record held without destroying it, so a record that
// already owns a texture must go through texture_destroy first.
void texture_load(const char *path, Texture *texture, int width, int height) {
    SDL_Surface *surface = IMG_Load(path);
    if (!surface) {
        std::printf("Unable to load image %s! SDL_image Error: %s\n", path, IMG_GetError());
        return;
    }
    SDL_Texture *made = SDL_CreateTextureFromSurface(gRenderer, surface);
    if (!made) {
        std::printf("Unable to create texture from %s! SDL Error: %s\n", path, SDL_GetError());
    } else {
        texture->texture = made;
        // Each side is chosen on its own and no proportion is kept: an 800x600 image loaded with
        // width 400 and height 0 is drawn at 400x600.
        texture->width = width != 0 ? width : surface->w;
        texture->height = height != 0 ? height : surface->h;
    }
    // The texture has its own copy of the pixels, so the surface is freed whether or not the
    // texture was made.
    SDL_FreeSurface(surface);
}

void texture_load_from_rendered_text(const char *text, Texture *texture, TTF_Font *font, SDL_Color color) {
    // Names come from other machines: what is not UTF-8 shows as replacement glyphs.
    char shown[TEXT_BYTES];
    utf8_sanitize(text, shown, sizeof shown);
    SDL_Surface *surface = font ? TTF_RenderUTF8_Solid(font, shown, color) : nullptr;
    if (!surface) {
        std::printf("Unable to render text suraface! SDL_ttf Error: %s\n", TTF_GetError());
        return;
    }
    SDL_Texture *made = SDL_CreateTextureFromSurface(gRenderer, surface);
    if (!made) {
        std::printf("Unable to create texture from rendered text! SDL Error: %s\n", SDL_GetError());
    } else {
        texture->texture = made;
        texture->width = surface->w;
        texture->height = surface->h;
    }
    SDL_FreeSurface(surface);
}

int texture_render(const Texture *texture, int x, int y, const SDL_Rect *clip, const SDL_Rect *size) {
    SDL_Rect dest = {x, y, texture->width, texture->height};
    // Only w and h of `size` are read; its x and y are ignored, and a different size stretches the
    // drawing.
    if (size) {
        dest.w = size->w;
        dest.h = size->h;
    }
    return SDL_RenderCopy(gRenderer, texture->texture, clip, &dest);
}

void texture_destroy(Texture *texture) {
    if (texture->texture) SDL_DestroyTexture(texture->texture);
    *texture = Texture{};
}

const Texture *texture_cached_text(CachedText *cached, const char *text, TTF_Font *font, SDL_Color color) {
    const SDL_Color &was = cached->color;
    const bool sameColor = was.r == color.r && was.g == color.g && was.b == color.b && was.a == color.a;
    // Text is compared by content but the font by pointer, so a font changed in place still counts
    // as the same.
    if (cached->texture.texture && cached->font == font && sameColor && std::strcmp(cached->text, text) == 0) {
        return &cached->texture;
    }
    // Emptying the record first frees the old texture and lets the null check below detect a
    // failed render, which leaves the record untouched. It also clears cached->text, so `text`
    // must not point into this record.
    texture_release_cached_text(cached);
    texture_load_from_rendered_text(text, &cached->texture, font, color);
    if (!cached->texture.texture) return nullptr;
    // At most 63 bytes are kept, so a 70-byte text never matches its stored copy.
    std::snprintf(cached->text, sizeof cached->text, "%s", text);
    cached->font = font;
    cached->color = color;
    return &cached->texture;
}

void texture_release_cached_text(CachedText *cached) {
    texture_destroy(&cached->texture);
    *cached = CachedText{};
}
