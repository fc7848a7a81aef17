// src/fight/game.cpp — the fight screen's bout: its start, the rules in their fixed order, the countdown and the end.
// Its keys and pause menu are in game_keys.cpp, its drawing in game_render.cpp, its LAN roles in lan_fight.cpp.
#include "fight/game.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "fight/game_parts.hpp"
#include "fight/lan_fight.hpp"
#include "media/graphics.hpp"
#include "media/sounds.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"

namespace {

// Runs a bout from its setup to the request for the end screen. Loading creates the boxers and
// sets a wall-clock deadline; each update then tests for a lost or silent peer, checks for the
// end, lets the computer act and applies the rules, unless the bout is paused or frozen. A LAN
// guest skips the rules, and the host sends out its state after each update that reaches the end
// of the function. The Game record carries everything between frames, so it must be loaded before
// the first update and unloaded before it is loaded again.
constexpr int32_t FIGHTER1_UNIT_X = 10;
constexpr int32_t FIGHTER1_UNIT_Y = 10;
constexpr int32_t FIGHTER2_UNIT_X = 86;
constexpr int32_t FIGHTER2_UNIT_Y = 54;

// Compared with a strict "greater than" on whole seconds: a bout that ends in second 100 gets the
// deadline 102 and leaves in second 103, so the wait is between two and three seconds.
constexpr int32_t END_SCREEN_DELAY_S = 2;

bool is_lan_host(const Context *ctx) { return game_is_lan(ctx) && netInfo.isHost; }

// Order matters: arms are chosen and punches tested at the positions reached this frame, and sides
// are settled last. Boxer 2 is moved against boxer 1's new position, so boxer 1 gets a gap both
// step into.
void run_rules(Game *game, const Context *ctx) {
    Fighter *b1 = game->boxer1;
    Fighter *b2 = game->boxer2;
    fighter_move(b1, b2, &ctx->ring);
    fighter_move(b2, b1, &ctx->ring);
    // From stage 2 on the arm is fixed, so a punch under way does not switch arms when the boxers
    // pass each other vertically.
    if (b1->punchStage <= 1) fighter_set_punching_arm(b1, b2->y);
    if (b2->punchStage <= 1) fighter_set_punching_arm(b2, b1->y);
    // Fighter 1's punch is applied first: in a same-frame exchange it wins.
    fighter_punch(b1, b2);
    fighter_punch(b2, b1);
    fighter_flex(b1, ctx->frameCount);
    fighter_flex(b2, ctx->frameCount);
    fighter_knock_back(b1);
    fighter_knock_back(b2);
    game_set_sides(b1, b2);
    // Taken from the deadline, not counted per frame, so the frame rate does not affect the
    // countdown. It can drop below zero while the end screen is awaited.
    game->remaining = game->endTime - game_wall_clock();
}

}  // namespace

int32_t game_wall_clock() { return static_cast<int32_t>(std::time(nullptr)); }

bool game_is_lan(const Context *ctx) { return ctx->gameMode == MODE_LAN; }

bool game_is_lan_guest(const Context *ctx) { return game_is_lan(ctx) && !netInfo.isHost; }

int gameKeysHintShown = 0;

// Overwrites the boxer pointers without freeing them, so a restart calls game_unload first.
// Outside MODE_CPU the cpu pointer is left as it was, which is why game_unload sets it to null.
void game_load(Game *game) {
    Context *ctx = context_get();
    game->remaining = ctx->fightTime;
    game->endTime = game_wall_clock() + game->remaining;

    uint16_t color1 = ctx->fighter1Color;
    uint16_t color2 = ctx->fighter2Color;
    if (game_is_lan(ctx)) {
        color1 = netInfo.fighter1Color;
        color2 = netInfo.fighter2Color;
    }
    game->boxer1 = fighter_new(&commet_texture, FIGHTER1_UNIT_X, FIGHTER1_UNIT_Y, 0, color1);
    game->boxer2 = fighter_new(&commet_texture, FIGHTER2_UNIT_X, FIGHTER2_UNIT_Y, 1, color2);

    if (ctx->gameMode == MODE_CPU) {
        game->cpu = static_cast<CpuLogic *>(std::malloc(sizeof(CpuLogic)));
        if (!game->cpu) {
            std::puts("Could not allocate memory for the computer opponent!");
            std::exit(1);
        }
        cpu_logic_init(game->cpu);
        game->cpu->difficulty = ctx->difficulty;
    }

    game->distance = 0;
    game->running = 1;
    game->pauseState = PAUSE_RUNNING;
    game->pauseItem = GAME_PAUSE_ITEM_SOUND;
    game->endScreenAt = 0;
    game->keysHintUntil = 0;
    if (!gameKeysHintShown) {
        gameKeysHintShown = 1;
        game->keysHintUntil = SDL_GetTicks() + GAME_KEYS_HINT_MS;
    }
    // The new boxers start with no walking velocity, so the press counts must start at zero with
    // them.
    for (int32_t &presses : game->pressesSeen) presses = 0;
    game->punchReport = 0;
}

void game_update(Game *game) {
    Context *ctx = context_get();
    uint32_t ticks = SDL_GetTicks();
    bool lan = game_is_lan(ctx);

    // The request comes before the reset because game_request_end reads the heartbeat to report
    // the peer as lost.
    if (lan && netInfo.heartbeat + NET_PEER_SILENCE_MS < ticks) {
        game_request_end(game);
        net_reset_peer_info();
    }

    // With a peer last heard at tick 8000, the bout still runs at 9000 and freezes from 9001.
    bool frozen = game->pauseState != PAUSE_RUNNING || (lan && netInfo.heartbeat + GAME_PEER_FREEZE_MS < ticks);
    if (frozen) {
        // Slide the end of the countdown along so no time passes while paused or frozen.
        game->endTime = game_wall_clock() + game->remaining;
    } else {
        game_check_for_end(game);
        if (!game->running && game_wall_clock() > game->endScreenAt) {
            game_request_end(game);
            return;
        }
        // Read after the end check, so the computer stops acting in the very frame the bout ends.
        bool cpu = ctx->gameMode == MODE_CPU && game->running;
        if (cpu) {
            cpu_logic_check_state(game->cpu, game->boxer2, game->boxer1, game->distance);
            cpu_logic_state_intructions(game->cpu, game->boxer2);
        }
        // The guest only shows what the host's state messages say.
        if (!game_is_lan_guest(ctx)) run_rules(game, ctx);
        if (cpu) game->distance = game_opponents_distance_x(game->boxer1, game->boxer2);
    }

    if (is_lan_host(ctx) && net_validate_ip4(netInfo.peerIp)) lan_fight_send_state(game);
}

void game_check_for_end(Game *game) {
    // Keeps the bell and the end screen's deadline from being set again on later frames.
    if (!game->running) return;
    if (game->boxer1->score < WINNING_SCORE && game->boxer2->score < WINNING_SCORE && game->remaining > 0) return;
    game->running = 0;
    game->endScreenAt = game_wall_clock() + END_SCREEN_DELAY_S;
    // The rules keep running until the end screen and key releases are now ignored, so a boxer
    // still walking would not stop.
    game->boxer1->velX = 0;
    game->boxer1->velY = 0;
    game->boxer2->velX = 0;
    game->boxer2->velY = 0;
    sounds_play(gBell);
}

void game_set_sides(Fighter *first, Fighter *second) {
    // A turn in the middle of a punch would swing the fist to the other side, so both boxers must
    // be idle.
    if (first->punchStage != 0 || second->punchStage != 0) return;
    int32_t c1 = fighter_get_collision_x(first);
    int32_t c2 = fighter_get_collision_x(second);
    // The shift by a body's width keeps each body box in place and only mirrors the picture.
    int32_t shift = FIGHTER_BODY_UNITS * context_get()->unitWidth;
    if (first->side == 0 && c1 > c2) {
        first->side = 1;
        fighter_set_x(first, -shift);
        second->side = 0;
        fighter_set_x(second, shift);
    } else if (first->side == 1 && c1 < c2) {
        first->side = 0;
        fighter_set_x(first, shift);
        second->side = 1;
        fighter_set_x(second, -shift);
    }
}

// With a unit of 10 pixels, body edges at 500 and 800 are 30 units apart, leaving a gap of 11;
// edges 100 pixels apart give -9. The division drops part units.
int32_t game_opponents_distance_x(const Fighter *first, const Fighter *second) {
    int32_t units = (fighter_get_collision_x(first) - fighter_get_collision_x(second)) / context_get()->unitWidth;
    return std::abs(units) - FIGHTER_BODY_UNITS;
}

void game_request_end(const Game *game) {
    const bool lost = game_is_lan(context_get()) && netInfo.heartbeat + NET_PEER_SILENCE_MS < SDL_GetTicks();
    const FightResult result = {game->boxer1->score, game->boxer2->score, lost ? 1 : 0};
    state_request_end(&result);
}

void game_unload(Game *game) {
    game_drawing_release(&game->drawing);
    fighter_free(&game->boxer1);
    fighter_free(&game->boxer2);
    std::free(game->cpu);
    game->cpu = nullptr;
}
