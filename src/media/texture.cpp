// src/media/texture.cpp
#include "media/texture.hpp"

#include <SDL_image.h>

#include <cstdio>

#include "media/window.hpp"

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
        texture->width = width != 0 ? width : surface->w;
        texture->height = height != 0 ? height : surface->h;
    }
    SDL_FreeSurface(surface);
}

void texture_load_from_rendered_text(const char *text, Texture *texture, TTF_Font *font, SDL_Color color) {
    SDL_Surface *surface = font ? TTF_RenderText_Solid(font, text, color) : nullptr;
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
