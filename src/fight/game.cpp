// src/fight/game.cpp — the fight screen: keys, rules in their fixed order, countdown, pause menu, LAN roles, drawing.
#include "fight/game.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/context.hpp"
#include "core/main.hpp"
#include "core/state_machine.hpp"
#include "core/utility.hpp"
#include "media/graphics.hpp"
#include "media/sounds.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"

namespace {

constexpr int32_t FIGHTER1_UNIT_X = 10;
constexpr int32_t FIGHTER1_UNIT_Y = 10;
constexpr int32_t FIGHTER2_UNIT_X = 86;
constexpr int32_t FIGHTER2_UNIT_Y = 54;

constexpr int32_t PAUSE_ITEM_SOUND = 1;
constexpr int32_t PAUSE_ITEM_RESTART = 2;
constexpr int32_t PAUSE_ITEM_QUIT = 3;
constexpr int32_t PAUSE_ITEMS = 3;

constexpr int32_t PAUSED_HERE = 1;
constexpr int32_t PAUSED_BY_PEER = 2;

constexpr int32_t END_SCREEN_DELAY_S = 2;
constexpr uint32_t PEER_FREEZE_MS = 1000;
constexpr uint32_t PEER_GONE_MS = 5000;
constexpr int LEAVE_MESSAGES = 3;

constexpr SDL_Color ring_outline_color = {0, 90, 100, 255};
constexpr Uint8 FADED_ALPHA = 75;

// A walking key: which fighter it drives, on which axis, and which way.
struct WalkKey {
    SDL_Keycode key;
    bool secondPlayer;  // W, A, S, D: boxer2, only with two players on one keyboard
    bool vertical;
    int32_t sign;
};

constexpr WalkKey walk_keys[] = {
    {SDLK_UP, false, true, -1},
    {SDLK_DOWN, false, true, 1},
    {SDLK_LEFT, false, false, -1},
    {SDLK_RIGHT, false, false, 1},
    {SDLK_w, true, true, -1},
    {SDLK_s, true, true, 1},
    {SDLK_a, true, false, -1},
    {SDLK_d, true, false, 1},
};

Game *current_game() { return static_cast<Game *>(context_state_machine()->stateObject); }

int32_t wall_clock() { return static_cast<int32_t>(std::time(nullptr)); }

void request_state(int32_t state) { context_state_machine()->nextState = state; }

bool is_lan(const Context *ctx) { return ctx->gameMode == MODE_LAN; }

bool is_lan_guest(const Context *ctx) { return is_lan(ctx) && !context_net_info()->isHost; }

bool is_lan_host(const Context *ctx) { return is_lan(ctx) && context_net_info()->isHost; }

// The fighter this machine's arrow keys and Space drive.
Fighter *local_fighter(Game *game, const Context *ctx) { return is_lan_guest(ctx) ? game->boxer2 : game->boxer1; }

Fighter *new_fighter() {
    Fighter *fighter = static_cast<Fighter *>(std::malloc(sizeof(Fighter)));
    if (!fighter) {
        std::puts("Could not allocate memory for a fighter!");
        std::exit(1);
    }
    return fighter;
}

void start_punch(Fighter *fighter) {
    if (fighter->punchStage == 0) fighter->punchStage = 1;
}

void walk_key(Game *game, const Context *ctx, int index, bool down) {
    const WalkKey &walk = walk_keys[index];
    if (walk.secondPlayer && ctx->gameMode != MODE_LOCAL) return;
    Fighter *fighter = walk.secondPlayer ? game->boxer2 : local_fighter(game, ctx);
    int32_t step = walk.sign * (walk.vertical ? fighter->speedY : fighter->speedX);
    int32_t *velocity = walk.vertical ? &fighter->velY : &fighter->velX;
    uint32_t bit = 1u << index;
    if (down) {
        *velocity += step;
        game->pressesSeen |= bit;
        return;
    }
    // Deliberately stricter than a plain "key-up takes the step back": a key
    // held while the bout began (or restarted) never added its step, so its
    // release must not take one back, or the fighter would walk on by itself
    // in the opposite direction until the next restart.
    if (!(game->pressesSeen & bit)) return;
    *velocity -= step;
    game->pressesSeen &= ~bit;
}

void toggle_pause(Game *game) {
    if (game->pauseState == PAUSED_HERE) {
        game->pauseState = 0;
        game->endTime = wall_clock() + game->remaining;
    } else if (game->pauseState == 0) {
        game->pauseState = PAUSED_HERE;
    }
}

void move_pause_item(Game *game, int32_t delta) {
    game->pauseItem = (game->pauseItem - 1 + delta + PAUSE_ITEMS) % PAUSE_ITEMS + 1;
}

void pause_menu_action(Game *game, Context *ctx) {
    switch (game->pauseItem) {
        case PAUSE_ITEM_SOUND:
            ctx->soundOn = ctx->soundOn ? 0 : 1;
            break;
        case PAUSE_ITEM_RESTART:
            // Both machines would have to agree on a restart; the LAN fight has no such message.
            if (is_lan(ctx)) break;
            game_unload();
            game_load(game);
            break;
        case PAUSE_ITEM_QUIT:
            // Sent three times since datagrams may be lost and nothing answers them.
            if (is_lan(ctx)) {
                for (int i = 0; i < LEAVE_MESSAGES; ++i) messages_leave_game();
            }
            request_state(STATE_MAIN_MENU);
            break;
        default:
            break;
    }
}

void handle_key(Game *game, Context *ctx, SDL_Keycode key, bool down) {
    for (int i = 0; i < static_cast<int>(sizeof walk_keys / sizeof walk_keys[0]); ++i) {
        if (walk_keys[i].key == key) walk_key(game, ctx, i, down);
    }
    if (!down) return;
    switch (key) {
        case SDLK_UP:
            if (game->pauseState != 0) move_pause_item(game, -1);
            break;
        case SDLK_DOWN:
            if (game->pauseState != 0) move_pause_item(game, 1);
            break;
        case SDLK_SPACE:
            start_punch(local_fighter(game, ctx));
            break;
        case SDLK_TAB:
            if (ctx->gameMode == MODE_LOCAL) start_punch(game->boxer2);
            break;
        case SDLK_ESCAPE:
            toggle_pause(game);
            break;
        case SDLK_RETURN:
            if (game->pauseState != 0) pause_menu_action(game, ctx);
            break;
        default:
            break;
    }
}

void run_rules(Game *game, const Context *ctx) {
    Fighter *b1 = game->boxer1;
    Fighter *b2 = game->boxer2;
    fighter_move(b1, b2, &ctx->ring);
    fighter_move(b2, b1, &ctx->ring);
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
    game->remaining = game->endTime - wall_clock();
}

// Makes `text` into gTemp; prints `failure` when it could not be made. 1 when gTemp holds it.
int make_text(const char *text, TTF_Font *font, SDL_Color color, const char *failure) {
    texture_destroy(&gTemp);
    texture_load_from_rendered_text(text, &gTemp, font, color);
    if (!gTemp.texture) {
        if (failure) std::puts(failure);
        return 0;
    }
    return 1;
}

// Draws gTemp centred on the window's width at y = H * yFraction, then destroys it.
void draw_centred_text(double yFraction) {
    const Context *ctx = context_get();
    int x = static_cast<int>(ctx->windowWidth * 0.5 - gTemp.width * 0.5);
    int y = static_cast<int>(ctx->windowHeight * yFraction);
    texture_render(&gTemp, x, y, nullptr, nullptr);
    texture_destroy(&gTemp);
}

void fill_ring() {
    graphics_set_draw_color(ring_color);
    SDL_RenderFillRect(gRenderer, &context_get()->ring);
}

}  // namespace

void game_load(Game *game) {
    Context *ctx = context_get();
    game->remaining = ctx->fightTime;
    game->endTime = wall_clock() + game->remaining;

    uint16_t color1 = ctx->fighter1Color;
    uint16_t color2 = ctx->fighter2Color;
    if (is_lan(ctx)) {
        color1 = context_net_info()->fighter1Color;
        color2 = context_net_info()->fighter2Color;
    }
    game->boxer1 = new_fighter();
    game->boxer2 = new_fighter();
    fighter_init(game->boxer1, &commet_texture, FIGHTER1_UNIT_X, FIGHTER1_UNIT_Y, 0, color1);
    fighter_init(game->boxer2, &commet_texture, FIGHTER2_UNIT_X, FIGHTER2_UNIT_Y, 1, color2);

    if (ctx->gameMode == MODE_CPU) {
        game->cpu = static_cast<CpuLogic *>(std::malloc(sizeof(CpuLogic)));
        if (!game->cpu) {
            std::puts("Could not allocate memory for the computer opponent!");
            std::exit(1);
        }
        cpu_logic_init(game->cpu);
    }

    game->distance = 0;
    game->running = 1;
    game->pauseState = 0;
    game->pauseItem = PAUSE_ITEM_SOUND;
    game->endScreenAt = 0;
    game->pressesSeen = 0;
}

void game_handle_input() {
    Context *ctx = context_get();
    Game *game = current_game();
    while (SDL_PollEvent(&ctx->event)) {
        // Once the bout has ended nothing may change it, the close request included.
        if (!game->running) continue;
        const SDL_Event &event = ctx->event;
        if (event.type == SDL_QUIT) {
            request_state(STATE_QUIT);
            return;
        }
        if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.repeat == 0) {
            handle_key(game, ctx, event.key.keysym.sym, event.type == SDL_KEYDOWN);
        }
    }
    if (is_lan_guest(ctx) && net_validate_ip4(context_net_info()->peerIp)) messages_key_press();
}

void game_update() {
    Context *ctx = context_get();
    Game *game = current_game();
    uint32_t ticks = SDL_GetTicks();
    bool lan = is_lan(ctx);

    if (lan && context_net_info()->heartbeat + PEER_GONE_MS < ticks) {
        request_state(STATE_END_MENU);
        net_reset_peer_info();
    }

    bool frozen = game->pauseState != 0 || (lan && context_net_info()->heartbeat + PEER_FREEZE_MS < ticks);
    if (frozen) {
        // Slide the end of the countdown along so no time passes while paused or frozen.
        game->endTime = wall_clock() + game->remaining;
    } else {
        game_check_for_end(game);
        if (!game->running && wall_clock() > game->endScreenAt) {
            request_state(STATE_END_MENU);
            return;
        }
        bool cpu = ctx->gameMode == MODE_CPU && game->running;
        if (cpu) {
            cpu_logic_check_state(game->cpu, game->boxer2, game->boxer1);
            cpu_logic_state_intructions(game->cpu, game->boxer2);
        }
        // The guest only shows what the host's state messages say.
        if (!is_lan_guest(ctx)) run_rules(game, ctx);
        if (cpu) game->distance = game_opponents_distance_x(game->boxer1, game->boxer2);
    }

    if (is_lan_host(ctx) && net_validate_ip4(context_net_info()->peerIp)) messages_game_state();
}

void game_check_for_end(Game *game) {
    if (!game->running) return;
    if (game->boxer1->score < WINNING_SCORE && game->boxer2->score < WINNING_SCORE && game->remaining > 0) return;
    game->running = 0;
    game->endScreenAt = wall_clock() + END_SCREEN_DELAY_S;
    game->boxer1->velX = 0;
    game->boxer1->velY = 0;
    game->boxer2->velX = 0;
    game->boxer2->velY = 0;
    sounds_play(gBell);
}

void game_set_sides(Fighter *first, Fighter *second) {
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

int32_t game_opponents_distance_x(const Fighter *first, const Fighter *second) {
    int32_t units = (fighter_get_collision_x(first) - fighter_get_collision_x(second)) / context_get()->unitWidth;
    return std::abs(units) - FIGHTER_BODY_UNITS;
}

void game_unload() {
    Game *game = current_game();
    if (!game) return;
    if (game->boxer1) fighter_unload(game->boxer1);
    if (game->boxer2) fighter_unload(game->boxer2);
    std::free(game->boxer1);
    std::free(game->boxer2);
    game->boxer1 = nullptr;
    game->boxer2 = nullptr;
    std::free(game->cpu);
    game->cpu = nullptr;
}

void game_render() {
    const Context *ctx = context_get();
    Game *game = current_game();
    SDL_RenderClear(gRenderer);
    graphics_set_draw_color(game_bg_color);
    SDL_RenderFillRect(gRenderer, nullptr);
    fill_ring();
    graphics_set_draw_color(ring_outline_color);
    SDL_RenderDrawRect(gRenderer, &ctx->ring);
    fighter_render(game->boxer1, 0, 0);
    fighter_render(game->boxer2, 0, 0);
    game_render_timer();
    game_render_score();
    if (game->pauseState != 0) game_render_pause_menu();
    if (is_lan(ctx) && context_net_info()->heartbeat + PEER_FREEZE_MS < SDL_GetTicks()) game_render_disconnecting();
    SDL_RenderPresent(gRenderer);
}

void game_render_timer() {
    const Context *ctx = context_get();
    char text[16];
    seconds_to_time(current_game()->remaining, text, sizeof text);
    if (!make_text(text, gFont, game_text_color, "Unable to load texture from text (Time)!")) return;
    int x = static_cast<int>((ctx->windowWidth - gTemp.width) * 0.5);
    int y = static_cast<int>((ctx->windowHeight - gTemp.height) * 0.05);
    texture_render(&gTemp, x, y, nullptr, nullptr);
    texture_destroy(&gTemp);
}

void game_render_score() {
    const Context *ctx = context_get();
    const Game *game = current_game();
    const Fighter *fighters[] = {game->boxer1, game->boxer2};
    const double centres[] = {0.25, 0.75};
    for (int i = 0; i < 2; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", fighters[i]->score);
        if (!make_text(text, gFont, game_text_color, "Unable to load texture from text (Score)!")) continue;
        int x = static_cast<int>(ctx->windowWidth * centres[i] - gTemp.width * 0.5);
        int y = static_cast<int>((ctx->windowHeight - gTemp.height) * 0.05);
        texture_render(&gTemp, x, y, nullptr, nullptr);
        texture_destroy(&gTemp);
    }
}

void game_render_pause_menu() {
    const Context *ctx = context_get();
    const Game *game = current_game();
    const double W = ctx->windowWidth;
    const double H = ctx->windowHeight;

    // A second translucent layer all but hides the fighters behind the menu.
    fill_ring();

    if (make_text("Game Paused", gFontBigger, text_color_dark, "Unable to load texture from text (Pause title)!")) {
        draw_centred_text(0.2);
    }
    const char *sound = ctx->soundOn ? "Sound: On" : "Sound: Off";
    if (make_text(sound, gFont, text_color_dark, "Unable to load texture from text (pause sound)!")) {
        draw_centred_text(0.4);
    }
    if (make_text("Restart", gFont, text_color_dark, nullptr)) {
        if (is_lan(ctx)) SDL_SetTextureAlphaMod(gTemp.texture, FADED_ALPHA);
        draw_centred_text(0.5);
    }
    int quitHeight = 0;
    if (make_text("Quit", gFont, text_color_dark, nullptr)) {
        quitHeight = gTemp.height;
        draw_centred_text(0.6);
    }

    const double arrowWidth = W * 0.05;
    const SDL_Rect arrow = {0, 0, static_cast<int>(arrowWidth), quitHeight};
    int rowY = static_cast<int>(H * (0.4 + 0.1 * (game->pauseItem - 1)));
    texture_render(&to_right_menu_arrow, static_cast<int>(W * 0.25), rowY, nullptr, &arrow);
    texture_render(&to_left_menu_arrow, static_cast<int>(W * 0.75 - arrowWidth), rowY, nullptr, &arrow);

    char status[32] = "";
    if (game->pauseState == PAUSED_HERE) {
        std::snprintf(status, sizeof status, "Press ESC to resume");
    } else if (game->pauseState == PAUSED_BY_PEER) {
        std::snprintf(status, sizeof status, "Paused by %.10s", context_net_info()->peerUsername);
    }
    if (status[0] != '\0' && make_text(status, gFont, text_color_red, nullptr)) draw_centred_text(0.8);
}

void game_render_disconnecting() {
    fill_ring();
    if (make_text("Disconnecting", gFont, text_color_red, "Unable to load texture from text (peer disconnected)!")) {
        draw_centred_text(0.5);
    }
}
