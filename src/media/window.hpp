// src/media/window.hpp — the one window and the renderer that every drawing goes to.
#pragma once

#include <SDL.h>

#include <cstdint>

// SDL refuses windows larger than this on either axis.
inline constexpr int32_t WINDOW_SIZE_MAX = 16384;

// Made by the start-up and destroyed by the closing (app/main); null outside.
extern SDL_Window *gWindow;
extern SDL_Renderer *gRenderer;

// 1 while the window is fullscreen.
int window_is_fullscreen();
