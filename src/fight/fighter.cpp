// src/fight/fighter.cpp — one boxer: creation, drawing, rectangles and the per-frame actions of a fight.
#include "fight/fighter.hpp"

#include <cstdio>
#include <cstdlib>

#include "core/context.hpp"
#include "media/window.hpp"
#include "base/utility.hpp"
#include "media/graphics.hpp"
#include "media/sounds.hpp"

Fighter *fighter1 = nullptr;
Fighter *fighter2 = nullptr;

namespace {

constexpr int32_t WALK_STEP_UNITS = 4;
constexpr int32_t HEAD_FIRST_ROW = ARM_ROWS;
constexpr int32_t LAST_GRID_ROW = FIGHTER_UNITS_H - 1;
constexpr int32_t LAST_GRID_COLUMN = FIGHTER_UNITS_W - 1;

constexpr int32_t NOSE_TOP_ROW = 15;
constexpr int32_t NOSE_UNITS_W = 14;
constexpr int32_t NOSE_UNITS_H = 2;
constexpr int32_t NOSE_LEFT_SIDE_0 = 2;
constexpr int32_t NOSE_LEFT_SIDE_1 = 22;

// The fist is traced by three overlapping rectangles, each one unit further
// in, two units narrower and two units taller than the one before.
constexpr int32_t FIST_RECTS = 3;
constexpr int32_t FIST_FIRST_UNITS_W = 10;
constexpr int32_t FIST_FIRST_UNITS_H = 4;
constexpr int32_t FIST_TOP_UPPER_ARM = 2;
constexpr int32_t FIST_TOP_LOWER_ARM = 26;

constexpr int32_t HEAD_TURNS_AT_KNOCK_FRAMES = 2;

using SpriteRows = const int32_t (*)[SPRITE_COLUMNS];

int32_t unit_w() { return context_get()->unitWidth; }
int32_t unit_h() { return context_get()->unitHeight; }

// Left column of the fist rectangles before the per-rectangle offset.
int32_t fist_base_column(const Fighter *fighter) {
    switch (fighter->punchStage) {
    case 2: return fighter->side == 0 ? 19 : 9;
    case 3: return fighter->side == 0 ? 28 : 0;
    default: return fighter->side == 0 ? 9 : 19;
    }
}

SpriteRows arm_sprite(const Fighter *fighter, int arm) {
    if (fighter->punchArm == arm && (fighter->punchStage == 2 || fighter->punchStage == 4)) return upper_left_1;
    if (fighter->punchArm == arm && fighter->punchStage == 3) return upper_left_2;
    if (fighter->flexArm == arm || fighter->flexArm == 2) return flex;
    return upper_left_0;
}

// Draws one band cell by cell: sprite row r goes to grid row first_row + step * r.
void draw_band_cells(const Fighter *fighter, const int32_t (*sprite)[SPRITE_COLUMNS], int rows, int32_t first_row,
                     int32_t step, int32_t cw, int32_t ch) {
    Texture *cell = fighter->cellTexture;
    const SDL_Rect size = {0, 0, cw, ch};
    for (int r = 0; r < rows; ++r) {
        int32_t gridRow = first_row + step * r;
        for (int c = 0; c < SPRITE_COLUMNS; ++c) {
            if (sprite[r][c] == 0) continue;
            int32_t gridColumn = fighter->side == 1 ? c : LAST_GRID_COLUMN - c;
            SDL_SetTextureColorMod(cell->texture, fighter->color->r, fighter->color->g, fighter->color->b);
            texture_render(cell, fighter->x + gridColumn * cw, fighter->y + gridRow * ch, nullptr, &size);
        }
    }
}

// The most rectangles a band can break into: every other cell of every row.
constexpr int BAND_MAX_RECTS = ARM_ROWS * (SPRITE_COLUMNS / 2 + 1);

// Breaks a band into rectangles of whole cells: each row's runs of filled
// cells, a run joined to the one right above it when both span the same columns.
int band_rects(const Fighter *fighter, const int32_t (*sprite)[SPRITE_COLUMNS], int rows, int32_t first_row,
               int32_t step, int32_t cw, int32_t ch, SDL_Rect *rects) {
    int count = 0;
    for (int r = 0; r < rows; ++r) {
        int32_t gridRow = first_row + step * r;
        int c = 0;
        while (c < SPRITE_COLUMNS) {
            if (sprite[r][c] == 0) {
                ++c;
                continue;
            }
            int end = c;
            while (end < SPRITE_COLUMNS && sprite[r][end] != 0) ++end;
            int32_t leftColumn = fighter->side == 1 ? c : LAST_GRID_COLUMN - (end - 1);
            SDL_Rect run = {fighter->x + leftColumn * cw, fighter->y + gridRow * ch, (end - c) * cw, ch};
            c = end;
            bool joined = false;
            for (int k = 0; k < count && !joined; ++k) {
                SDL_Rect &rect = rects[k];
                if (rect.x != run.x || rect.w != run.w) continue;
                if (rect.y + rect.h == run.y) {
                    rect.h += ch;
                    joined = true;
                } else if (run.y + ch == rect.y) {
                    rect.y = run.y;
                    rect.h += ch;
                    joined = true;
                }
            }
            if (!joined && count < BAND_MAX_RECTS) rects[count++] = run;
        }
    }
    return count;
}

// True when the renderer draws one to one, so that a rectangle covering several
// cells covers exactly the pixels the single cells would.
bool renderer_is_unscaled() {
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(gRenderer, &scaleX, &scaleY);
    return scaleX == 1.0f && scaleY == 1.0f;
}

// The cell image is a plain white square, so a tinted copy of it is a square
// of the fighter's colour: a band can be drawn as opaque rectangles of that
// colour, a few dozen instead of up to 159 copies, with the same pixels. A
// scaled frame (fullscreen) rounds the edges of every copy on its own, so
// there the cells are copied one by one.
bool can_fill_cells(const Fighter *fighter, int32_t cw, int32_t ch) {
    return cw > 0 && ch > 0 && fighter->cellTexture && fighter->cellTexture->texture && fighter->color &&
           renderer_is_unscaled();
}

// Fills rectangles opaque in the fighter's colour, giving the renderer's
// colour and blend mode back as they were. An opaque colour blended gives
// itself; the software renderer's unblended fill streams past the cache,
// which for rectangles a few cells wide costs more than blending them.
void fill_cells(const Fighter *fighter, const SDL_Rect *rects, int count) {
    if (count == 0) return;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawBlendMode(gRenderer, &mode);
    SDL_GetRenderDrawColor(gRenderer, &r, &g, &b, &a);
    SDL_SetRenderDrawBlendMode(gRenderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(gRenderer, fighter->color->r, fighter->color->g, fighter->color->b, SDL_ALPHA_OPAQUE);
    SDL_RenderFillRects(gRenderer, rects, count);
    SDL_SetRenderDrawBlendMode(gRenderer, mode);
    SDL_SetRenderDrawColor(gRenderer, r, g, b, a);
}

// Draws one band: sprite row r goes to grid row first_row + step * r.
void draw_band(const Fighter *fighter, const int32_t (*sprite)[SPRITE_COLUMNS], int rows, int32_t first_row,
               int32_t step, int32_t cw, int32_t ch) {
    Texture *cell = fighter->cellTexture;
    if (!cell || !cell->texture || !fighter->color) return;
    if (!can_fill_cells(fighter, cw, ch)) {
        draw_band_cells(fighter, sprite, rows, first_row, step, cw, ch);
        return;
    }
    SDL_Rect rects[BAND_MAX_RECTS];
    fill_cells(fighter, rects, band_rects(fighter, sprite, rows, first_row, step, cw, ch, rects));
}

int32_t cell_width(int32_t cellWidth) { return cellWidth != 0 ? cellWidth : unit_w(); }
int32_t cell_height(int32_t cellHeight) { return cellHeight != 0 ? cellHeight : unit_h(); }

SpriteRows head_sprite(const Fighter *fighter) {
    return fighter->knockFrames >= HEAD_TURNS_AT_KNOCK_FRAMES ? head_back : head_normal_left;
}

}  // namespace

void fighter_init(Fighter *fighter, Texture *cellTexture, int32_t unitX, int32_t unitY, int32_t side,
                  uint16_t colorIndex) {
    const Context *ctx = context_get();
    *fighter = Fighter{};
    fighter->width = FIGHTER_UNITS_W * ctx->unitWidth;
    fighter->height = FIGHTER_UNITS_H * ctx->unitHeight;
    fighter->x = ctx->ring.x + unitX * ctx->unitWidth;
    fighter->y = ctx->ring.y + unitY * ctx->unitHeight;
    fighter->speedX = WALK_STEP_UNITS * ctx->unitWidth;
    fighter->speedY = WALK_STEP_UNITS * ctx->unitHeight;
    fighter->knockSpeedX = fighter->speedX;
    fighter->knockSpeedY = fighter->speedY;
    fighter->side = side;
    fighter->color = graphics_get_color(colorIndex);
    fighter->flexArm = FLEX_NONE;
    fighter->cellTexture = cellTexture;
}

void fighter_render(Fighter *fighter, int32_t cellWidth, int32_t cellHeight) {
    const int32_t cw = cell_width(cellWidth);
    const int32_t ch = cell_height(cellHeight);
    if (can_fill_cells(fighter, cw, ch)) {
        // The three bands do not overlap, so they go to the renderer in one go.
        SDL_Rect rects[3 * BAND_MAX_RECTS];
        int count = band_rects(fighter, arm_sprite(fighter, 0), ARM_ROWS, 0, 1, cw, ch, rects);
        count += band_rects(fighter, head_sprite(fighter), HEAD_ROWS, HEAD_FIRST_ROW, 1, cw, ch, rects + count);
        count += band_rects(fighter, arm_sprite(fighter, 1), ARM_ROWS, LAST_GRID_ROW, -1, cw, ch, rects + count);
        fill_cells(fighter, rects, count);
        return;
    }
    fighter_draw_arm(fighter, 0, cellWidth, cellHeight);
    fighter_draw_head(fighter, cellWidth, cellHeight);
    fighter_draw_arm(fighter, 1, cellWidth, cellHeight);
}

void fighter_bands(const Fighter *fighter, FighterBand bands[FIGHTER_BANDS]) {
    const int32_t uw = unit_w();
    const int32_t uh = unit_h();
    const int32_t width = FIGHTER_UNITS_W * uw;
    bands[0] = FighterBand{SDL_Rect{fighter->x, fighter->y, width, ARM_ROWS * uh}, arm_sprite(fighter, 0)};
    bands[1] = FighterBand{SDL_Rect{fighter->x, fighter->y + HEAD_FIRST_ROW * uh, width, HEAD_ROWS * uh},
                           head_sprite(fighter)};
    bands[2] = FighterBand{SDL_Rect{fighter->x, fighter->y + (LAST_GRID_ROW + 1 - ARM_ROWS) * uh, width, ARM_ROWS * uh},
                           arm_sprite(fighter, 1)};
}

void fighter_draw_arm(Fighter *fighter, int arm, int32_t cellWidth, int32_t cellHeight) {
    // The lower arm is the upper one mirrored top to bottom, so its fist sits at the box's bottom.
    int32_t firstRow = arm == 0 ? 0 : LAST_GRID_ROW;
    int32_t step = arm == 0 ? 1 : -1;
    draw_band(
        fighter, arm_sprite(fighter, arm), ARM_ROWS, firstRow, step, cell_width(cellWidth), cell_height(cellHeight));
}

void fighter_draw_head(Fighter *fighter, int32_t cellWidth, int32_t cellHeight) {
    draw_band(
        fighter, head_sprite(fighter), HEAD_ROWS, HEAD_FIRST_ROW, 1, cell_width(cellWidth), cell_height(cellHeight));
}

SDL_Rect fighter_get_nose_rect(const Fighter *fighter) {
    int32_t left = fighter->side == 0 ? NOSE_LEFT_SIDE_0 : NOSE_LEFT_SIDE_1;
    return SDL_Rect{fighter->x + left * unit_w(),
                    fighter->y + NOSE_TOP_ROW * unit_h(),
                    NOSE_UNITS_W * unit_w(),
                    NOSE_UNITS_H * unit_h()};
}

void fighter_get_punch_rect(const Fighter *fighter, SDL_Rect *rects, int count) {
    int32_t base = fist_base_column(fighter);
    int32_t top = fighter->punchArm == 0 ? FIST_TOP_UPPER_ARM : FIST_TOP_LOWER_ARM;
    for (int k = 0; k < count && k < FIST_RECTS; ++k) {
        rects[k] = SDL_Rect{fighter->x + (base + k) * unit_w(),
                            fighter->y + (top - k) * unit_h(),
                            (FIST_FIRST_UNITS_W - 2 * k) * unit_w(),
                            (FIST_FIRST_UNITS_H + 2 * k) * unit_h()};
    }
}

int32_t fighter_get_collision_x(const Fighter *fighter) {
    return fighter->side == 0 ? fighter->x : fighter->x + FIGHTER_BODY_UNITS * unit_w();
}

SDL_Rect fighter_get_body_rect(const Fighter *fighter) {
    return SDL_Rect{
        fighter_get_collision_x(fighter), fighter->y, FIGHTER_BODY_UNITS * unit_w(), FIGHTER_UNITS_H * unit_h()};
}

void fighter_set_x(Fighter *fighter, int32_t dx) { fighter->x += dx; }

void fighter_set_y(Fighter *fighter, int32_t dy) { fighter->y += dy; }

void fighter_set_pos_from_unit(int32_t unitX, int32_t unitY, Fighter *fighter) {
    const Context *ctx = context_get();
    fighter->x = ctx->ring.x + unitX * ctx->unitWidth;
    fighter->y = ctx->ring.y + unitY * ctx->unitHeight;
}

void fighter_get_unit_from_pos(int32_t *unitX, int32_t *unitY, const Fighter *fighter) {
    const Context *ctx = context_get();
    *unitX = (fighter->x - ctx->ring.x) / ctx->unitWidth;
    *unitY = (fighter->y - ctx->ring.y) / ctx->unitHeight;
}

void fighter_unload(Fighter *fighter) { fighter->cellTexture = nullptr; }

Fighter *fighter_new(Texture *cellTexture, int32_t unitX, int32_t unitY, int32_t side, uint16_t colorIndex) {
    Fighter *fighter = static_cast<Fighter *>(std::malloc(sizeof(Fighter)));
    if (!fighter) {
        std::puts("Could not allocate memory for a fighter!");
        std::exit(1);
    }
    fighter_init(fighter, cellTexture, unitX, unitY, side, colorIndex);
    return fighter;
}

void fighter_free(Fighter **fighter) {
    if (!*fighter) return;
    fighter_unload(*fighter);
    std::free(*fighter);
    *fighter = nullptr;
}

void fighter_move(Fighter *fighter, const Fighter *other, const SDL_Rect *ring) {
    int32_t vx = fighter->knockFrames != 0 ? fighter->knockVelX : fighter->velX;
    int32_t vy = fighter->knockFrames != 0 ? fighter->knockVelY : fighter->velY;

    fighter->x += vx;
    int32_t left = fighter_get_collision_x(fighter);
    int32_t right = left + FIGHTER_BODY_UNITS * unit_w();
    if (left < ring->x || right > ring->x + ring->w || fighter_collision(fighter, other)) fighter->x -= vx;

    fighter->y += vy;
    if (fighter->y < ring->y || fighter->y + fighter->height > ring->y + ring->h || fighter_collision(fighter, other)) {
        fighter->y -= vy;
    }
}

int fighter_collision(const Fighter *a, const Fighter *b) {
    return check_collision(fighter_get_body_rect(a), fighter_get_body_rect(b));
}

void fighter_set_punching_arm(Fighter *fighter, int32_t otherY) { fighter->punchArm = fighter->y <= otherY ? 1 : 0; }

int fighter_check_punch(const Fighter *attacker, const Fighter *defender) {
    if (attacker->punchStage < 2 || attacker->punchStage > 3 || attacker->knockFrames != 0) return 0;
    SDL_Rect fist[FIST_RECTS];
    fighter_get_punch_rect(attacker, fist, FIST_RECTS);
    SDL_Rect nose = fighter_get_nose_rect(defender);
    for (const SDL_Rect &part : fist) {
        if (check_collision(part, nose)) return 1;
    }
    return 0;
}

int fighter_punch_frame(Fighter *attacker, Fighter *defender) {
    if (attacker->punchStage <= 0) return 0;
    int done = 0;
    if (fighter_check_punch(attacker, defender) && defender->knockFrames <= 0) {
        defender->knockFrames = KNOCK_BACK_FRAMES;
        defender->knockUp = attacker->punchArm;
        attacker->score += attacker->punchStage == 3 ? POINTS_FULL_REACH : POINTS_HALF_REACH;
        // A hit at half reach counts as having reached full reach, which skips the hold.
        if (attacker->punchStage == 2) attacker->punchStage = 3;
        done |= PUNCH_SCORED;
    }

    if (attacker->punchStage == 3 && defender->knockFrames <= 0) {
        if (attacker->punchFrames % PUNCH_HOLD_DIVISOR != 0) {
            ++attacker->punchFrames;
            return done;
        }
        done |= PUNCH_MISSED;
    }

    if (attacker->punchStage < LAST_PUNCH_STAGE) {
        ++attacker->punchStage;
        ++attacker->punchFrames;
    } else {
        attacker->punchStage = 0;
        attacker->punchFrames = 0;
    }
    return done;
}

void fighter_punch(Fighter *attacker, Fighter *defender) {
    const int done = fighter_punch_frame(attacker, defender);
    if (done & PUNCH_SCORED) sounds_play(gPunchHit);
    if (done & PUNCH_MISSED) sounds_play(gPunch);
}

void fighter_knock_back(Fighter *fighter) {
    if (fighter->knockFrames > 0) {
        --fighter->knockFrames;
        // Always pushed away from the way it faces.
        fighter->knockVelX = fighter->side == 1 ? fighter->knockSpeedX : -fighter->knockSpeedX;
        fighter->knockVelY = fighter->knockUp ? -fighter->knockSpeedY : fighter->knockSpeedY;
    } else {
        fighter->knockUp = 0;
        fighter->knockVelX = 0;
        fighter->knockVelY = 0;
    }
}

void fighter_flex(Fighter *fighter, int32_t frame) {
    if (fighter->knockFrames != 0 && fighter->punchStage != 0) {
        fighter->flexArm = FLEX_NONE;
        return;
    }
    if (fighter->knockFrames != 0 || fighter->punchStage != 0) return;
    if (fighter->flexArm != FLEX_NONE && frame % FLEX_CLEAR_PERIOD == 0) fighter->flexArm = FLEX_NONE;
    if (fighter->flexArm == FLEX_NONE && frame % FLEX_START_PERIOD == 0) fighter->flexArm = std::rand() % 3;
}
