// src/core/utility.hpp — rectangle overlap tests, clock text and random room ids.
#pragma once

#include <SDL.h>

// 1 when the rectangles overlap with positive area; touching edges do not count.
int check_collision(SDL_Rect a, SDL_Rect b);

// 1 when the rectangles overlap vertically, whatever their horizontal positions.
int check_collision_on_y_axis(SDL_Rect a, SDL_Rect b);

// 1 when the rectangles overlap horizontally, whatever their vertical positions.
int check_collision_on_x_axis(SDL_Rect a, SDL_Rect b);

// Writes seconds as "%02d:%02d" (minutes uncapped, 0 or less as 00:00) into a
// buffer of `size` bytes, cut to fit; returns the buffer.
char *seconds_to_time(int seconds, char *buffer, size_t size);

// Writes `length` random characters from 0-8, a-y, A-Y and a terminator into a
// buffer of at least length + 1 bytes; returns the buffer.
char *random_bytes(int length, char *buffer);
