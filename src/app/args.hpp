// src/app/args.hpp — the command line: window size, options, help and version.
#pragma once

#include <cstdint>

#include "media/window.hpp"

inline constexpr int32_t ARGS_DEFAULT_WIDTH = 800;
inline constexpr int32_t ARGS_DEFAULT_HEIGHT = 640;

// What to do once the command line is read.
inline constexpr int ARGS_RUN = -1;   // start the game
inline constexpr int ARGS_DONE = 0;   // help or version printed: exit with status 0
inline constexpr int ARGS_USAGE = 2;  // a bad argument, told with the usage: exit with status 2

struct Args {
    int32_t width;   // pixels; 0 when not given (or given as 0)
    int32_t height;  // pixels; 0 when not given (or given as 0)
    int fullscreen;  // 1: --fullscreen
    int peers;       // how many --peer were given (resolved or not)
};

// Reads argv[1..argc-1] into `args`: up to two sizes, before or after the
// options. Returns ARGS_RUN, or ARGS_DONE after printing the help or the
// version, or ARGS_USAGE after printing one line naming the bad argument and
// the usage.
int args_parse(int argc, char *argv[], Args *args);

// Reads a window size: decimal digits only, clamped to WINDOW_SIZE_MAX, 0 kept.
// Returns 1, or 0 (leaving `size` alone) when the text is not a number.
int args_read_size(const char *text, int32_t *size);

// Prints the usage: sizes, options, keys and where the settings are kept.
void args_print_usage();
