// src/core/main.hpp — start-up and shutdown: command line, libraries, window and renderer.
#pragma once

#include <SDL.h>
#include <cstdint>

extern int32_t screen_width;
extern int32_t screen_height;
extern int32_t screen_tick_per_frame;
extern SDL_Window *gWindow;
extern SDL_Renderer *gRenderer;

// Reads the command line: the window size into screen_width and
// screen_height (missing or 0 gives 800 x 640) and whether to start in
// fullscreen. Returns ARGS_RUN to start the game, else the exit status after
// --help, --version or a bad argument was told.
int main_parse_args(int argc, char *argv[]);

// Takes the window size kept from the last run (0 x 0 for none) unless the
// command line gave a size.
void main_choose_window(int32_t savedWidth, int32_t savedHeight);

// Starts SDL and its companions, the window and the renderer; true when all started.
bool init();

// Releases media, renderer, window and libraries; safe after any start-up failure.
void close_sdl_window();

// One frame of the main loop, without the sleep that ends it: input, the
// host's read window, update, the change of screen, the guest's read window,
// render, the input's end-of-frame bookkeeping.
void main_frame();

// The whole program: start-up, main loop, teardown. Returns the exit status:
// 0 after the main loop ran, 1 when start-up failed.
int main_run(int argc, char *argv[]);
