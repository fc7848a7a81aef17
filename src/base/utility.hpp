// src/base/utility.hpp — rectangle overlap tests, clock text and random room ids.
#pragma once

#include <SDL.h>

#include <cstdint>

// The lengths of a bout a player can choose, in seconds: from the shortest to
// the longest in steps; a new run starts with the default.
inline constexpr int32_t FIGHT_TIME_SHORTEST = 60;
inline constexpr int32_t FIGHT_TIME_LONGEST = 120;
inline constexpr int32_t FIGHT_TIME_STEP = 15;
inline constexpr int32_t FIGHT_TIME_DEFAULT = 120;

// The boxers' palette indices, as the Context, NetInfo and the messages carry them.
inline constexpr uint16_t FIGHTER_COLOR_WHITE = 1;
inline constexpr uint16_t FIGHTER_COLOR_BLACK = 2;

// 1 when the rectangles overlap with positive area; touching edges do not count.
int check_collision(SDL_Rect a, SDL_Rect b);

// 1 when the rectangles overlap vertically, whatever their horizontal positions.
int check_collision_on_y_axis(SDL_Rect a, SDL_Rect b);

// 1 when the rectangles overlap horizontally, whatever their vertical positions.
int check_collision_on_x_axis(SDL_Rect a, SDL_Rect b);

// Writes seconds as "%02d:%02d" (minutes uncapped, 0 or less as 00:00) into a
// buffer of `size` bytes, cut to fit; returns the buffer.
char *seconds_to_time(int seconds, char *buffer, size_t size);

// The fight time chosen after `seconds`: one step longer, and from the
// longest (or beyond) back to the shortest.
int32_t next_fight_time(int32_t seconds);

// 1 for a fight time a player can choose: within the range and on a step.
int fight_time_valid(int32_t seconds);

// Writes `length` random characters from 0-8, a-y, A-Y and a terminator into a
// buffer of at least length + 1 bytes; returns the buffer.
char *random_bytes(int length, char *buffer);
