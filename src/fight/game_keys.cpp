// src/fight/game_keys.cpp — the fight screen's keys: walking, punching, pausing, and the pause menu's actions.
#include <SDL.h>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "fight/game.hpp"
#include "fight/game_parts.hpp"
#include "fight/lan_fight.hpp"
#include "media/input.hpp"
#include "media/keymap.hpp"
#include "media/menu_list.hpp"
#include "media/sounds.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"

namespace {

// A walking action: which fighter it drives, on which axis, and which way.
struct WalkKey {
    int action;
    bool secondPlayer;  // boxer2, only with two players on one keyboard
    bool vertical;
    int32_t sign;
};

constexpr WalkKey walk_keys[GAME_WALK_KEYS] = {
    {KEYMAP_P1_UP, false, true, -1},
    {KEYMAP_P1_DOWN, false, true, 1},
    {KEYMAP_P1_LEFT, false, false, -1},
    {KEYMAP_P1_RIGHT, false, false, 1},
    {KEYMAP_P2_UP, true, true, -1},
    {KEYMAP_P2_DOWN, true, true, 1},
    {KEYMAP_P2_LEFT, true, false, -1},
    {KEYMAP_P2_RIGHT, true, false, 1},
};

// The fighter this machine's arrow keys and Space drive.
Fighter *local_fighter(Game *game, const Context *ctx) { return game_is_lan_guest(ctx) ? game->boxer2 : game->boxer1; }

void start_punch(Fighter *fighter) {
    if (fighter->punchStage == 0) fighter->punchStage = 1;
}

void walk_key(Game *game, const Context *ctx, int index, bool down) {
    const WalkKey &walk = walk_keys[index];
    if (walk.secondPlayer && ctx->gameMode != MODE_LOCAL) return;
    Fighter *fighter = walk.secondPlayer ? game->boxer2 : local_fighter(game, ctx);
    int32_t step = walk.sign * (walk.vertical ? fighter->speedY : fighter->speedX);
    int32_t *velocity = walk.vertical ? &fighter->velY : &fighter->velX;
    int32_t &presses = game->pressesSeen[index];
    if (down) {
        *velocity += step;
        ++presses;
        return;
    }
    // Deliberately stricter than a plain "key-up takes the step back": a key
    // held while the bout began (or restarted) never added its step, so its
    // release must not take one back, or the fighter would walk on by itself
    // in the opposite direction until the next restart. Counted per press, a
    // direction held on the keyboard and a pad at once is released as often
    // as it was pressed, and no more.
    if (presses == 0) return;
    *velocity -= step;
    --presses;
}

void toggle_pause(Game *game) {
    if (game->pauseState == PAUSED_HERE) {
        game->pauseState = PAUSE_RUNNING;
        game->endTime = game_wall_clock() + game->remaining;
    } else if (game->pauseState == PAUSE_RUNNING) {
        game->pauseState = PAUSED_HERE;
    }
}

// The pause menu's rows. Escape never reaches the list: the bout reads it first, to resume.
void toggle_sound(void *) { sounds_toggle(); }

void restart(void *record) {
    // Both machines would have to agree on a restart; the LAN fight has no such message.
    if (game_is_lan(context_get())) return;
    Game *game = static_cast<Game *>(record);
    game_unload(game);
    game_load(game);
}

void quit(void *) {
    if (game_is_lan(context_get())) messages_leave_game_repeated();
    state_request(STATE_MAIN_MENU);
}

int pause_row_y(int32_t row) { return static_cast<int>(context_get()->windowHeight * (0.4 + 0.1 * (row - 1))); }

constexpr MenuEntry pause_entries[GAME_PAUSE_ITEMS] = {
    {nullptr, nullptr, toggle_sound, nullptr},
    {"Restart", nullptr, restart, nullptr},
    {"Quit", nullptr, quit, nullptr},
};
constexpr MenuList pause_list = {pause_entries, GAME_PAUSE_ITEMS, nullptr, pause_row_y};

// In the pause menu keys go by what they say, like every other menu, and the
// keys it reads do nothing else there: player 1's walk up on the Up key only
// moves the menu's arrow; Left and Right are not its keys. Returns whether the
// menu took the key.
bool pause_menu_key(Game *game, SDL_Keycode key) {
    return menu_list_key(&pause_list, &game->pauseItem, key, game) != MENU_KEY_IGNORED;
}

// The bout's actions go by the key's position. The keys the menus and the
// window own keep that meaning whatever is bound (the keymap keeps them off
// the other actions, and this holds as well when the layout changed since):
// Escape only pauses and resumes, Return only chooses in the pause menu, and
// F11 and Alt+Return never reach the bout. So no key does two things.
void handle_key(Game *game, Context *ctx, const SDL_Keysym &keysym, bool down) {
    if (!down) {
        for (int i = 0; i < GAME_WALK_KEYS; ++i) {
            if (keymap.keys[walk_keys[i].action] == keysym.scancode) walk_key(game, ctx, i, false);
        }
        return;
    }
    if (keysym.sym == SDLK_ESCAPE) {
        toggle_pause(game);
        return;
    }
    if (game->pauseState != PAUSE_RUNNING && pause_menu_key(game, keysym.sym)) return;
    if (keysym.sym == SDLK_RETURN) return;
    // Other keys keep their meaning while paused: a walk key pressed in the
    // pause menu walks on resume, as a key held since before the pause does.
    for (int i = 0; i < GAME_WALK_KEYS; ++i) {
        if (keymap.keys[walk_keys[i].action] == keysym.scancode) walk_key(game, ctx, i, true);
    }
    int action = keymap_action_of(&keymap, keysym.scancode);
    if (action == KEYMAP_P1_PUNCH) {
        // The host decides the guest's punch; the guest asks until it shows.
        if (game_is_lan_guest(ctx) && local_fighter(game, ctx)->punchStage == 0)
            game->punchReport = LAN_PUNCH_REPORT_FRAMES;
        start_punch(local_fighter(game, ctx));
    }
    if (action == KEYMAP_P2_PUNCH && ctx->gameMode == MODE_LOCAL) start_punch(game->boxer2);
    if (action == KEYMAP_PAUSE) toggle_pause(game);
}

}  // namespace

const MenuList *game_pause_list() { return &pause_list; }

void game_handle_input(Game *game) {
    Context *ctx = context_get();
    while (SDL_PollEvent(&ctx->event)) {
        // Once the bout has ended nothing may change it, the close request included.
        if (!game->running) continue;
        const SDL_Event &event = ctx->event;
        if (event.type == SDL_QUIT) {
            state_request(STATE_QUIT);
            return;
        }
        if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.repeat == 0) {
            handle_key(game, ctx, event.key.keysym, event.type == SDL_KEYDOWN);
        }
    }
    if (game_is_lan_guest(ctx) && net_validate_ip4(netInfo.peerIp)) lan_fight_send_keys(game);
}

int32_t game_key_layout(const Game *game) {
    return game->pauseState != PAUSE_RUNNING ? INPUT_LAYOUT_PAUSE : INPUT_LAYOUT_FIGHT;
}
