// src/fight/cpu_logic.cpp — the computer opponent: timed random tactics (easy) or a look every reaction (hard).
#include "fight/cpu_logic.hpp"

#include <SDL.h>

#include <cstdlib>

#include "core/context.hpp"
#include "base/utility.hpp"
#include "fight/fighter.hpp"

namespace {

constexpr int32_t MOVE_STAND = 0;
constexpr int32_t MOVE_UP = 1;
constexpr int32_t MOVE_DOWN = 2;
constexpr int32_t MOVE_LEFT = 3;
constexpr int32_t MOVE_RIGHT = 4;
constexpr int32_t MOVE_UP_LEFT = 5;
constexpr int32_t MOVE_UP_RIGHT = 6;
constexpr int32_t MOVE_DOWN_LEFT = 7;
constexpr int32_t MOVE_DOWN_RIGHT = 8;

// Steps of speedX and speedY for each move state, indexed by moveState.
struct MoveStep {
    int32_t x, y;
};
constexpr MoveStep move_steps[] = {
    {0, 0},
    {0, -1},
    {0, 1},
    {-1, 0},
    {1, 0},
    {-1, -1},
    {1, -1},
    {-1, 1},
    {1, 1},
};
constexpr int32_t MOVE_STATES = static_cast<int32_t>(sizeof move_steps / sizeof move_steps[0]);

constexpr int32_t CLOSE_UNITS = 14;
constexpr int32_t NEAR_UNITS = 24;
constexpr int32_t WATCH_UNITS = 39;
constexpr int32_t MID_UNITS = 49;
constexpr int32_t FLOOR_MARGIN_UNITS = 11;
constexpr int32_t BELOW_PLAYER_UNITS = 15;

int32_t draw(int32_t n) { return std::rand() % n; }

uint32_t (*clock_source)() = nullptr;

int32_t ticks_now() { return static_cast<int32_t>(clock_source ? clock_source() : SDL_GetTicks()); }

int fist_in_line(const Fighter *own, const Fighter *player) {
    SDL_Rect fist[3];
    fighter_get_punch_rect(own, fist, 3);
    SDL_Rect nose = fighter_get_nose_rect(player);
    for (const SDL_Rect &part : fist) {
        if (check_collision_on_y_axis(part, nose)) return 1;
    }
    return 0;
}

int32_t back_off_direction(const Fighter *own) {
    const SDL_Rect &ring = context_get()->ring;
    int32_t k = draw(3);
    if (own->side == 1) {
        const int32_t away[] = {MOVE_DOWN_RIGHT, MOVE_UP_RIGHT, MOVE_RIGHT};
        return away[k];
    }
    // Facing right means backing off to the left; along an edge the diagonal
    // would be blocked, so the fighter slides along the edge instead.
    bool onBottom = own->y + own->height == ring.y + ring.h;
    bool onTop = own->y == ring.y;
    bool onLeft = own->x == ring.x;
    if (k == 0) return onBottom ? MOVE_LEFT : onLeft ? MOVE_DOWN : MOVE_DOWN_LEFT;
    if (k == 1) return onTop ? MOVE_LEFT : onLeft ? MOVE_UP : MOVE_UP_LEFT;
    if (onTop) return draw(2) == 0 ? MOVE_UP : MOVE_DOWN;
    return MOVE_LEFT;
}

int32_t close_in_direction(const Fighter *own, const Fighter *player, int inLine) {
    const Context *ctx = context_get();
    bool facingLeft = own->side == 1;
    if (inLine) return facingLeft ? MOVE_LEFT : MOVE_RIGHT;
    // Near the floor of the ring a diagonal down would stall, so step up first.
    int32_t floorLine = ctx->ring.y + ctx->ring.h - FLOOR_MARGIN_UNITS * ctx->unitHeight;
    if (player->y + player->height >= floorLine && own->y + own->height >= floorLine) return MOVE_UP;
    if (own->y >= player->y + BELOW_PLAYER_UNITS * ctx->unitHeight) return facingLeft ? MOVE_UP_LEFT : MOVE_UP_RIGHT;
    return facingLeft ? MOVE_DOWN_LEFT : MOVE_DOWN_RIGHT;
}

void decide_tactic(CpuLogic *cpu, int32_t distance, int32_t now) {
    // One of wander, back off and close in; within watching range one of back off, close in and hold.
    cpu->tactic = CPU_TACTIC_WANDER + draw(3);
    if (distance >= 0 && distance <= CLOSE_UNITS && cpu->tactic != CPU_TACTIC_CLOSE_IN && draw(3) != 0) {
        cpu->tactic = CPU_TACTIC_CLOSE_IN;
    } else if (distance >= 0 && distance <= WATCH_UNITS && cpu->tactic != CPU_TACTIC_CLOSE_IN) {
        cpu->tactic = CPU_TACTIC_BACK_OFF + draw(3);
    }
    cpu->nextTacticAt = now + 1000 + draw(2000);
    cpu->nextMoveAt = 0;
}

void decide_move(CpuLogic *cpu, const Fighter *own, const Fighter *player, int inLine, int32_t now) {
    switch (cpu->tactic) {
    case CPU_TACTIC_WANDER:
        cpu->moveState = 1 + draw(8);
        cpu->nextMoveAt = now + 400 + draw(400);
        break;
    case CPU_TACTIC_BACK_OFF:
        cpu->nextMoveAt = now + 400 + draw(400);
        cpu->moveState = back_off_direction(own);
        break;
    case CPU_TACTIC_CLOSE_IN:
        cpu->moveState = close_in_direction(own, player, inLine);
        cpu->nextMoveAt = now + 100 + draw(400);
        break;
    default: break;
    }
}

void decide_punch(CpuLogic *cpu, int32_t distance, int inLine) {
    if (distance <= CLOSE_UNITS && inLine) {
        cpu->punchRequested = 1;
    } else if (distance <= NEAR_UNITS && draw(10) == 0) {
        cpu->punchRequested = 1;
    } else if (distance <= MID_UNITS && draw(20) == 0) {
        cpu->punchRequested = 1;
    } else if (draw(30) == 0) {
        cpu->punchRequested = 1;
    }
}

// ---- Hard: the same body, a sharper look ----
//
// Easy turns a random tactic into a direction for up to 800 ms and punches by
// chance. Hard looks again every CPU_HARD_LOOK_MS: it tries each of the nine
// moves a player's arrow keys allow, one frame ahead, and takes the one that
// brings its fist nearest the spot where it meets the player's nose at half
// reach (2 points), above or below the player, whichever the ring leaves
// room for, keeping out of the way of a fist that would land before its own.
// It punches only when, both boxers walking on as they walk now through the
// frames the punch reaches out, the fist will land, and never into a punch of
// the player's that lands first.
//
// The reach is the same both ways: wherever Hard's fist meets the player's
// nose, the player's fist meets Hard's. So an idle fist of the player's is no
// reason to stay away while Hard can punch at once, since whoever punches
// first wins; it is one only while Hard's own fist is spent.

constexpr int32_t HARD_AIM_ROW_OFFSET = 12;  // units between the two boxes' tops when a fist meets a nose
// A fist meets a nose with 8 to 16 units between the tops; an aim pressed
// against the ring's edge counts while it keeps a row inside that.
constexpr int32_t HARD_AIM_MIN_ROWS = 9;
constexpr int32_t HARD_AIM_MAX_ROWS = 15;
constexpr int32_t HARD_AIM_GAP = 2;       // units between the body boxes for a hit at half reach
constexpr int32_t HARD_DANGER_COST = 64;  // units of aim traded to stay out of a live fist's way
// Frames from a punch's start through its last chance to land: the start,
// half reach, full reach and its hold.
constexpr int32_t HARD_REACH_FRAMES = 4;

// Where a fighter will be next frame, moving as it moves now (knock-back included).
Fighter ahead(const Fighter *fighter) {
    Fighter next = *fighter;
    next.x += fighter->knockFrames != 0 ? fighter->knockVelX : fighter->velX;
    next.y += fighter->knockFrames != 0 ? fighter->knockVelY : fighter->velY;
    return next;
}

// 1 when a punch of `attacker` started now reaches `defender`'s nose at half
// or full reach, both standing as they are.
int punch_lands(const Fighter *attacker, const Fighter *defender) {
    Fighter fist = *attacker;
    fist.knockFrames = 0;
    fighter_set_punching_arm(&fist, defender->y);
    const int32_t reaches[] = {2, 3};
    for (int32_t stage : reaches) {
        fist.punchStage = stage;
        if (fighter_check_punch(&fist, defender)) return 1;
    }
    return 0;
}

// Rows from `own` to the nearer height its fist meets the player's nose from:
// above the player with the lower fist or below it with the upper one. Against
// the ring's top or floor one of the two is out of the ring, or pushed to the
// edge of the fist's rows, and then the other is the way to go; the ring is
// tall enough for one of them always to fit.
int32_t aim_rows(const Fighter *own, const Fighter *player) {
    const Context *ctx = context_get();
    const int32_t top = ctx->ring.y;
    const int32_t lowest = ctx->ring.y + ctx->ring.h - own->height;
    const int32_t signs[] = {-1, 1};
    int32_t best = -1;
    for (int32_t sign : signs) {
        int32_t aim = player->y + sign * HARD_AIM_ROW_OFFSET * ctx->unitHeight;
        aim = aim < top ? top : aim > lowest ? lowest : aim;
        int32_t offset = std::abs(aim - player->y) / ctx->unitHeight;
        if (offset < HARD_AIM_MIN_ROWS || offset > HARD_AIM_MAX_ROWS) continue;
        int32_t rows = std::abs(aim - own->y) / ctx->unitHeight;
        if (best < 0 || rows < best) best = rows;
    }
    return best;
}

// 1 while the player's fist could land on `own` before Hard's: a punch on its
// way, or an idle free fist while Hard's own is spent or knocked aside.
int fist_threatens(const Fighter *player, const Fighter *own) {
    if (player->knockFrames != 0) return 0;
    if (player->punchStage >= 1 && player->punchStage <= 3) return 1;
    return player->punchStage == 0 && (own->punchStage > 3 || own->knockFrames != 0);
}

// What standing at `own` costs, in units: the aim still to make up, and the
// danger of a fist that lands first.
int32_t spot_cost(const Fighter *own, const Fighter *player) {
    const Context *ctx = context_get();
    int32_t gap =
        std::abs(fighter_get_collision_x(player) - fighter_get_collision_x(own)) / ctx->unitWidth - FIGHTER_BODY_UNITS;
    int32_t cost = aim_rows(own, player) + std::abs(gap - HARD_AIM_GAP);
    if (fist_threatens(player, own) && punch_lands(player, own)) cost += HARD_DANGER_COST;
    return cost;
}

int32_t hard_move(const Fighter *own, const Fighter *player) {
    const Fighter next = ahead(player);
    int32_t best = MOVE_STAND;
    int32_t bestCost = 0;
    for (int32_t move = MOVE_STAND; move < MOVE_STATES; ++move) {
        Fighter tried = *own;
        tried.velX = move_steps[move].x * own->speedX;
        tried.velY = move_steps[move].y * own->speedY;
        fighter_move(&tried, &next, &context_get()->ring);
        int32_t cost = spot_cost(&tried, &next);
        if (move == MOVE_STAND || cost < bestCost) {
            best = move;
            bestCost = cost;
        }
    }
    return best;
}

// 1 when a punch that `own` starts now, walking at `velX`, `velY`, scores
// before the player does, both walking on as they walk now (knock-back
// included) through the frames the punch reaches out: the fight's order of
// moves, arms and punches, the player's first.
int punch_will_land(const Fighter *own, int32_t velX, int32_t velY, const Fighter *player) {
    const SDL_Rect *ring = &context_get()->ring;
    Fighter self = *own;
    self.velX = velX;
    self.velY = velY;
    self.punchStage = 1;
    self.punchFrames = 0;
    Fighter other = *player;
    for (int32_t frame = 0; frame < HARD_REACH_FRAMES; ++frame) {
        fighter_move(&other, &self, ring);
        fighter_move(&self, &other, ring);
        if (other.punchStage <= 1) fighter_set_punching_arm(&other, self.y);
        if (self.punchStage <= 1) fighter_set_punching_arm(&self, other.y);
        if (fighter_punch_frame(&other, &self) & PUNCH_SCORED) return 0;
        if (fighter_punch_frame(&self, &other) & PUNCH_SCORED) return 1;
        fighter_knock_back(&other);
        fighter_knock_back(&self);
    }
    return 0;
}

void hard_check_state(CpuLogic *cpu, Fighter *own, Fighter *player, int32_t now) {
    if (cpu->nextMoveAt > now) return;
    cpu->moveState = hard_move(own, player);
    cpu->nextMoveAt = now + CPU_HARD_LOOK_MS;
    if (own->punchStage != 0 || own->knockFrames != 0) return;
    const MoveStep &step = move_steps[cpu->moveState];
    if (punch_will_land(own, step.x * own->speedX, step.y * own->speedY, player)) cpu->punchRequested = 1;
}

}  // namespace

void cpu_logic_init(CpuLogic *cpu) { *cpu = CpuLogic{}; }

void cpu_logic_set_clock(uint32_t (*clock)()) { clock_source = clock; }

void cpu_logic_check_state(CpuLogic *cpu, Fighter *own, Fighter *player, int32_t distance) {
    int32_t now = ticks_now();
    if (cpu->difficulty == DIFFICULTY_HARD) {
        hard_check_state(cpu, own, player, now);
        return;
    }

    // One fighter straight above the other: neither can reach the other's
    // nose, so sidestep and decide nothing else until the boxes part.
    if (check_collision_on_x_axis(fighter_get_body_rect(own), fighter_get_body_rect(player))) {
        if (cpu->nextMoveAt < now) {
            cpu->moveState = (std::rand() & 1) ? MOVE_LEFT : MOVE_RIGHT;
            cpu->nextMoveAt = now + 800 + draw(200);
        }
        return;
    }

    if (cpu->nextTacticAt <= now) decide_tactic(cpu, distance, now);
    int inLine = fist_in_line(own, player);
    if (cpu->nextMoveAt <= now) decide_move(cpu, own, player, inLine, now);
    if (own->punchStage == 0 && cpu->nextPunchAt < now) decide_punch(cpu, distance, inLine);
}

void cpu_logic_state_intructions(CpuLogic *cpu, Fighter *own) {
    if (cpu->moveState >= MOVE_STAND && cpu->moveState < MOVE_STATES) {
        own->velX = move_steps[cpu->moveState].x * own->speedX;
        own->velY = move_steps[cpu->moveState].y * own->speedY;
    }
    if (cpu->punchRequested && own->punchStage == 0) {
        // Hard throws a punch as soon as a player could: when the last one is over.
        cpu->nextPunchAt = cpu->difficulty == DIFFICULTY_HARD ? 0 : ticks_now() + 100 + draw(400);
        own->punchStage = 1;
        cpu->punchRequested = 0;
    }
}
