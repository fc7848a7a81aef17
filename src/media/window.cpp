// src/media/window.cpp — the one window and its renderer.
#include "media/window.hpp"

SDL_Window *gWindow = nullptr;
SDL_Renderer *gRenderer = nullptr;
