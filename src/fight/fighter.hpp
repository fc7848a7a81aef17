// src/fight/fighter.hpp — one boxer: its body on the unit grid, its sprites, rectangles and actions.
#pragma once

#include <SDL.h>
#include <cstdint>

#include "media/texture.hpp"

inline constexpr int FIGHTER_UNITS_W = 38;
inline constexpr int FIGHTER_UNITS_H = 32;
inline constexpr int FIGHTER_BODY_UNITS = 19;
inline constexpr int ARM_ROWS = 11;
inline constexpr int HEAD_ROWS = 10;
inline constexpr int SPRITE_COLUMNS = 38;

inline constexpr int KNOCK_BACK_FRAMES = 7;
inline constexpr int POINTS_HALF_REACH = 2;
inline constexpr int POINTS_FULL_REACH = 1;
inline constexpr int LAST_PUNCH_STAGE = 6;
inline constexpr int PUNCH_HOLD_DIVISOR = 3;
inline constexpr int FLEX_CLEAR_PERIOD = 6;
inline constexpr int FLEX_START_PERIOD = 24;
inline constexpr int FLEX_NONE = 3;

// Sprites, stored facing left; 1 is a filled cell.
extern const int32_t upper_left_0[ARM_ROWS][SPRITE_COLUMNS];
extern const int32_t upper_left_1[ARM_ROWS][SPRITE_COLUMNS];
extern const int32_t upper_left_2[ARM_ROWS][SPRITE_COLUMNS];
extern const int32_t flex[ARM_ROWS][SPRITE_COLUMNS];
extern const int32_t head_normal_left[HEAD_ROWS][SPRITE_COLUMNS];
extern const int32_t head_back[HEAD_ROWS][SPRITE_COLUMNS];

struct Fighter {
    int32_t width;   // pixels: 38 units
    int32_t height;  // pixels: 32 units
    int32_t x;       // left edge of the box, window pixels
    int32_t y;
    int32_t speedX;  // walking step per frame, pixels
    int32_t speedY;
    int32_t velX;  // walking velocity, pixels per frame
    int32_t velY;
    int32_t knockVelX;
    int32_t knockVelY;
    int32_t knockSpeedX;
    int32_t knockSpeedY;
    int32_t knockUp;      // 1: knocked up the screen
    int32_t punchStage;   // 0 idle, 1 to 6 a punch
    int32_t punchArm;     // 0 upper arm, 1 lower arm
    int32_t side;         // 0 faces right (sprites mirrored), 1 faces left
    int32_t knockFrames;  // frames of knock-back left
    int32_t score;
    int32_t punchFrames;     // frame counter of the current punch
    const SDL_Color *color;  // palette entry, not owned
    int32_t flexArm;         // 0 upper, 1 lower, 2 both, 3 none
    Texture *cellTexture;    // not owned
};

// The preview boxers that the options screen, the lobby and the end screen own while shown.
extern Fighter *fighter1;
extern Fighter *fighter2;

// Resets every field; places the box at (unitX, unitY) units from the ring's corner.
void fighter_init(Fighter *fighter, Texture *cellTexture, int32_t unitX, int32_t unitY, int32_t side,
                  uint16_t colorIndex);

// Draws the three bands; a cell size of 0 means one unit.
void fighter_render(Fighter *fighter, int32_t cellWidth, int32_t cellHeight);

// The three bands a boxer is drawn in (upper arm, head, lower arm), top to
// bottom: where each lies in window pixels at one unit per cell, and the
// sprite it shows there. A band whose box, sprite, side and colour are the
// same as before shows the same pixels as before.
inline constexpr int FIGHTER_BANDS = 3;
struct FighterBand {
    SDL_Rect box;
    const void *sprite;
};
void fighter_bands(const Fighter *fighter, FighterBand bands[FIGHTER_BANDS]);

// Draws arm 0 (upper) or 1 (lower).
void fighter_draw_arm(Fighter *fighter, int arm, int32_t cellWidth, int32_t cellHeight);

// Draws the head band.
void fighter_draw_head(Fighter *fighter, int32_t cellWidth, int32_t cellHeight);

// The nose rectangle in window pixels.
SDL_Rect fighter_get_nose_rect(const Fighter *fighter);

// Writes the three fist rectangles of the punching arm (count must be 3).
void fighter_get_punch_rect(const Fighter *fighter, SDL_Rect *rects, int count);

// Left edge of the body box in pixels.
int32_t fighter_get_collision_x(const Fighter *fighter);

// The body box in window pixels: the 19-unit half that collides, full height.
SDL_Rect fighter_get_body_rect(const Fighter *fighter);

// Moves the fighter by dx (dy) pixels.
void fighter_set_x(Fighter *fighter, int32_t dx);
void fighter_set_y(Fighter *fighter, int32_t dy);

// Places the box at a unit position of the ring.
void fighter_set_pos_from_unit(int32_t unitX, int32_t unitY, Fighter *fighter);

// The box's unit position in the ring, truncated toward zero.
void fighter_get_unit_from_pos(int32_t *unitX, int32_t *unitY, const Fighter *fighter);

// Clears the cell texture; the owner frees the record.
void fighter_unload(Fighter *fighter);

// Allocates a fighter and initialises it as fighter_init does; ends the program
// with status 1 (after one line) when there is no memory for it.
Fighter *fighter_new(Texture *cellTexture, int32_t unitX, int32_t unitY, int32_t side, uint16_t colorIndex);

// Unloads and frees a fighter made by fighter_new and clears the pointer; nothing for a null one.
void fighter_free(Fighter **fighter);

// Moves one frame (knock-back replaces walking), each axis undone on its own
// when the body box would leave the ring or overlap the other's.
void fighter_move(Fighter *fighter, const Fighter *other, const SDL_Rect *ring);

// 1 when the two body boxes overlap.
int fighter_collision(const Fighter *a, const Fighter *b);

// Upper arm when below the other fighter, else the lower arm.
void fighter_set_punching_arm(Fighter *fighter, int32_t otherY);

// 1 when the attacker's fist reaches the defender's nose this frame.
int fighter_check_punch(const Fighter *attacker, const Fighter *defender);

// What one frame of a punch did, as bits.
inline constexpr int PUNCH_SCORED = 1;  // the fist reached the nose: points added, the defender knocked back
inline constexpr int PUNCH_MISSED = 2;  // the fist left full reach without a hit

// Advances the attacker's punch one frame and applies a hit, without a sound;
// returns the PUNCH_* bits of what happened. A copy of the boxers can play a
// punch ahead through it exactly as the bout will.
int fighter_punch_frame(Fighter *attacker, Fighter *defender);

// Advances the attacker's punch one frame and applies a hit, with its sound.
void fighter_punch(Fighter *attacker, Fighter *defender);

// Advances the knock-back one frame.
void fighter_knock_back(Fighter *fighter);

// Advances the idle flex animation for frame number `frame`.
void fighter_flex(Fighter *fighter, int32_t frame);
