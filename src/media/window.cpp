// src/media/window.cpp — the one window and its renderer.
#include "media/window.hpp"

SDL_Window *gWindow = nullptr;
SDL_Renderer *gRenderer = nullptr;

int window_is_fullscreen() { return gWindow && (SDL_GetWindowFlags(gWindow) & SDL_WINDOW_FULLSCREEN) != 0; }
