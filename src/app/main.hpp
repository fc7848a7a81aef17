// src/app/main.hpp — the program itself: start-up, the table of screens, the main loop, teardown and closing.
#pragma once

#include <SDL.h>
#include <cstdint>

#include "media/window.hpp"

// The window size asked for, from the command line.
extern int32_t screen_width;
extern int32_t screen_height;

// Reads the command line: the window size into screen_width and
// screen_height (missing or 0 gives 800 x 640) and whether to start in
// fullscreen. Returns ARGS_RUN to start the game, else the exit status after
// --help, --version or a bad argument was told.
int main_parse_args(int argc, char *argv[]);

// Takes the window size kept from the last run (0 x 0 for none) unless the
// command line gave a size.
void main_choose_window(int32_t savedWidth, int32_t savedHeight);

// Starts SDL and its companions, the window and the renderer. Returns 1 when
// all started; prints one line for each that failed and returns 0. Sound is
// not needed: without a device it sets the Context's soundMissing, says so in
// one line, and the game plays silent.
int init();

// Releases media, renderer, window and libraries; safe after any start-up failure.
void close_sdl_window();

// Builds the application record: timer, state machine on the table of
// screens, network endpoint, defaults, grid. Returns 1 on success; prints one
// line and returns 0 on failure.
int context_init();

// Runs frames until the current state is STATE_QUIT.
void context_loop();

// Releases what context_init built, unloading the last screen if one was entered.
void context_teardown();

// One frame of the main loop, without the sleep that ends it: input, the
// host's read window, update, the change of screen, the guest's read window,
// render, the input's end-of-frame bookkeeping.
void main_frame();

// The whole program: start-up, main loop, teardown. Returns the exit status:
// 0 after the main loop ran, 1 when start-up failed.
int main_run(int argc, char *argv[]);
