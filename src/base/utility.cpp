// src/base/utility.cpp
#include "base/utility.hpp"

#include <cstdio>
#include <cstdlib>

// Small helpers without state of their own: strict comparisons make touching rectangles miss each
// other, and the fight time functions share one range and step, so stepping from a valid time
// gives a valid time.
int check_collision_on_y_axis(SDL_Rect a, SDL_Rect b) { return a.y + a.h > b.y && a.y < b.y + b.h; }

int check_collision_on_x_axis(SDL_Rect a, SDL_Rect b) { return a.x + a.w > b.x && a.x < b.x + b.w; }

int check_collision(SDL_Rect a, SDL_Rect b) {
    return check_collision_on_y_axis(a, b) && check_collision_on_x_axis(a, b);
}

char *seconds_to_time(int seconds, char *buffer, size_t size) {
    if (seconds < 0) seconds = 0;
    // For example, 125 seconds become "02:05".
    std::snprintf(buffer, size, "%02d:%02d", seconds / 60, seconds % 60);
    return buffer;
}

int32_t next_fight_time(int32_t seconds) {
    // The cycle runs 60, 75, 90, 105, 120 and back to 60.
    return seconds < FIGHT_TIME_LONGEST ? seconds + FIGHT_TIME_STEP : FIGHT_TIME_SHORTEST;
}

int fight_time_valid(int32_t seconds) {
    // 100 is refused, since 40 past the shortest is no multiple of 15.
    return seconds >= FIGHT_TIME_SHORTEST && seconds <= FIGHT_TIME_LONGEST &&
           (seconds - FIGHT_TIME_SHORTEST) % FIGHT_TIME_STEP == 0;
}

char *random_bytes(int length, char *buffer) {
    buffer[0] = '\0';
    for (int i = 0; i < length; ++i) {
        // Two draws per character: the class first, then the character; the
        // ranges stop one short of 9, z and Z, as room ids always have.
        int kind = std::rand() % 3;
        if (kind == 1) {
            buffer[i] = static_cast<char>('0' + std::rand() % 9);
        } else if (kind == 2) {
            buffer[i] = static_cast<char>('a' + std::rand() % 25);
        } else {
            buffer[i] = static_cast<char>('A' + std::rand() % 25);
        }
    }
    // A length of 0 or less leaves the empty text set at the start.
    if (length > 0) buffer[length] = '\0';
    return buffer;
}
