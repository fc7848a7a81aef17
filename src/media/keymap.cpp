// src/media/keymap.cpp
#include "media/keymap.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "media/settings.hpp"

namespace {

struct ActionInfo {
    SDL_Scancode key;  // default
    const char *label;
    const char *pad;
    const char *setting;
};

constexpr ActionInfo actions[KEYMAP_ACTIONS] = {
    {SDL_SCANCODE_UP, "Walk up", "D-pad up", "keys.player1.up"},
    {SDL_SCANCODE_DOWN, "Walk down", "D-pad down", "keys.player1.down"},
    {SDL_SCANCODE_LEFT, "Walk left", "D-pad left", "keys.player1.left"},
    {SDL_SCANCODE_RIGHT, "Walk right", "D-pad right", "keys.player1.right"},
    {SDL_SCANCODE_SPACE, "Punch", "A", "keys.player1.punch"},
    {SDL_SCANCODE_W, "Walk up", "D-pad up", "keys.player2.up"},
    {SDL_SCANCODE_S, "Walk down", "D-pad down", "keys.player2.down"},
    {SDL_SCANCODE_A, "Walk left", "D-pad left", "keys.player2.left"},
    {SDL_SCANCODE_D, "Walk right", "D-pad right", "keys.player2.right"},
    {SDL_SCANCODE_TAB, "Punch", "A", "keys.player2.punch"},
    {SDL_SCANCODE_ESCAPE, "Pause", "Start", "keys.pause"},
};

constexpr Keymap default_keymap() {
    Keymap map{};
    for (int action = 0; action < KEYMAP_ACTIONS; ++action) map.keys[action] = actions[action].key;
    return map;
}

bool valid_action(int action) { return action >= 0 && action < KEYMAP_ACTIONS; }

bool valid_key(SDL_Scancode key) { return key > SDL_SCANCODE_UNKNOWN && key < SDL_NUM_SCANCODES; }

// Which actions may hold a key that the menus or the window own.
enum OwnedBy : int {
    OWNED_PAUSE_ONLY,  // only pause, which it does anyway
    OWNED_BUT_PAUSE,   // all but pause: in the pause menu it only moves the arrow, whatever it is bound to
    OWNED_NO_ACTION,   // none: it means the same in a bout as everywhere
};

struct OwnedKey {
    SDL_Scancode position;
    SDL_Keycode code;
    OwnedBy owner;
    const char *reason;
};

constexpr OwnedKey owned_keys[] = {
    {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, OWNED_PAUSE_ONLY, "Escape only pauses and goes back"},
    {SDL_SCANCODE_RETURN, SDLK_RETURN, OWNED_NO_ACTION, "Return only chooses in the menus"},
    {SDL_SCANCODE_F11, SDLK_F11, OWNED_NO_ACTION, "F11 only switches fullscreen"},
    {SDL_SCANCODE_UP, SDLK_UP, OWNED_BUT_PAUSE, "Up moves through the pause menu"},
    {SDL_SCANCODE_DOWN, SDLK_DOWN, OWNED_BUT_PAUSE, "Down moves through the pause menu"},
};

// Why `action` may not hold `key` whatever the other actions hold; null when it may.
const char *owned_reason(int action, SDL_Scancode key) {
    // Menus and the window read what a key says, so a position the layout
    // makes type Escape is Escape to them.
    const SDL_Keycode code = SDL_GetKeyFromScancode(key);
    for (const OwnedKey &owned : owned_keys) {
        if (owned.position != key && owned.code != code) continue;
        const bool pause = action == KEYMAP_PAUSE;
        if (owned.owner == OWNED_NO_ACTION || pause != (owned.owner == OWNED_PAUSE_ONLY)) return owned.reason;
    }
    return nullptr;
}

// The action that would have to take `action`'s key in exchange for `key`
// and may not hold it; -1 when there is none.
int blocked_holder(const Keymap *map, int action, SDL_Scancode key) {
    int holder = keymap_action_of(map, key);
    if (holder < 0 || holder == action || !owned_reason(holder, map->keys[action])) return -1;
    return holder;
}

// A stored value: the position's name, or its number for positions SDL has no name for.
SDL_Scancode parse_key(const char *value) {
    if (!value || value[0] == '\0') return SDL_SCANCODE_UNKNOWN;
    const char *end = value + std::strlen(value);
    int number = 0;
    auto [stop, error] = std::from_chars(value, end, number);
    if (error == std::errc{} && stop == end) {
        SDL_Scancode key = static_cast<SDL_Scancode>(number);
        return number > 0 && number < SDL_NUM_SCANCODES ? key : SDL_SCANCODE_UNKNOWN;
    }
    return SDL_GetScancodeFromName(value);
}

}  // namespace

Keymap keymap = default_keymap();

void keymap_reset(Keymap *map) { *map = default_keymap(); }

SDL_Scancode keymap_default(int action) { return valid_action(action) ? actions[action].key : SDL_SCANCODE_UNKNOWN; }

int keymap_action_of(const Keymap *map, SDL_Scancode key) {
    if (!valid_key(key)) return -1;
    for (int action = 0; action < KEYMAP_ACTIONS; ++action) {
        if (map->keys[action] == key) return action;
    }
    return -1;
}

void keymap_refusal(const Keymap *map, int action, SDL_Scancode key, char *text, size_t size) {
    if (size == 0) return;
    text[0] = '\0';
    if (!valid_action(action) || !valid_key(key)) return;
    if (const char *reason = owned_reason(action, key)) {
        std::snprintf(text, size, "%s", reason);
        return;
    }
    int holder = blocked_holder(map, action, key);
    if (holder < 0) return;
    char name[KEYMAP_NAME_SIZE];
    char given[KEYMAP_NAME_SIZE];
    keymap_key_name(key, name, sizeof name);
    keymap_key_name(map->keys[action], given, sizeof given);
    if (holder == KEYMAP_PAUSE) {
        std::snprintf(text, size, "%s is the Pause key, which cannot move to %s", name, given);
    } else {
        std::snprintf(text,
                      size,
                      "%s is player %d's %s, which cannot move to %s",
                      name,
                      keymap_player(holder),
                      actions[holder].label,
                      given);
    }
}

int keymap_bind(Keymap *map, int action, SDL_Scancode key) {
    if (!valid_action(action) || !valid_key(key)) return KEYMAP_BIND_INVALID;
    if (owned_reason(action, key) || blocked_holder(map, action, key) >= 0) return KEYMAP_BIND_REFUSED;
    int holder = keymap_action_of(map, key);
    if (holder >= 0) map->keys[holder] = map->keys[action];
    map->keys[action] = key;
    return holder;
}

int keymap_player(int action) {
    if (!valid_action(action) || action == KEYMAP_PAUSE) return 0;
    return action < KEYMAP_P2_UP ? 1 : 2;
}

const char *keymap_action_label(int action) { return valid_action(action) ? actions[action].label : ""; }

const char *keymap_pad_label(int action) { return valid_action(action) ? actions[action].pad : ""; }

const char *keymap_setting_name(int action) { return valid_action(action) ? actions[action].setting : nullptr; }

void keymap_key_name(SDL_Scancode key, char *text, size_t size) {
    const char *name = "";
    SDL_Keycode code = SDL_GetKeyFromScancode(key);
    if (code != SDLK_UNKNOWN) name = SDL_GetKeyName(code);
    // A position the layout gives no key for is still shown by where it is.
    if (name[0] == '\0') name = SDL_GetScancodeName(key);
    if (name[0] == '\0') name = "?";
    std::snprintf(text, size, "%s", name);
}

void keymap_save_entry(const Keymap *map, int action, char *text, size_t size) {
    if (size == 0) return;
    text[0] = '\0';
    if (!valid_action(action)) return;
    SDL_Scancode key = map->keys[action];
    const char *name = SDL_GetScancodeName(key);
    // A name that reads back as another position (or none) would move the key.
    if (name[0] != '\0' && SDL_GetScancodeFromName(name) == key) {
        std::snprintf(text, size, "%s", name);
    } else {
        std::snprintf(text, size, "%d", static_cast<int>(key));
    }
}

int keymap_load_entry(Keymap *map, int action, const char *value) {
    if (!valid_action(action)) return 0;
    SDL_Scancode key = parse_key(value);
    char refusal[KEYMAP_REFUSAL_SIZE] = "";
    if (valid_key(key) && SDL_GetKeyFromScancode(key) != SDLK_UNKNOWN) {
        keymap_refusal(map, action, key, refusal, sizeof refusal);
        if (refusal[0] == '\0') {
            keymap_bind(map, action, key);
            return 1;
        }
    }
    // The default itself may be refused (its holder could not take this
    // action's key in exchange): the action then keeps the key it has.
    keymap_bind(map, action, actions[action].key);
    char fallback[KEYMAP_NAME_SIZE];
    keymap_key_name(map->keys[action], fallback, sizeof fallback);
    if (refusal[0] != '\0') {
        std::printf(
            "Key \"%.40s\" of %s is refused (%s), using %s\n", value, actions[action].setting, refusal, fallback);
    } else {
        std::printf("Key \"%.40s\" of %s is not on this keyboard, using %s\n",
                    value ? value : "",
                    actions[action].setting,
                    fallback);
    }
    return 0;
}

void keymap_hint_text(const Keymap *map, int players, char *text, size_t size) {
    char punch1[KEYMAP_NAME_SIZE];
    char punch2[KEYMAP_NAME_SIZE];
    char pause[KEYMAP_NAME_SIZE];
    keymap_key_name(map->keys[KEYMAP_P1_PUNCH], punch1, sizeof punch1);
    keymap_key_name(map->keys[KEYMAP_P2_PUNCH], punch2, sizeof punch2);
    keymap_key_name(map->keys[KEYMAP_PAUSE], pause, sizeof pause);
    if (players == 2) {
        std::snprintf(text, size, "Player 1 punch: %s   Player 2 punch: %s   Pause: %s", punch1, punch2, pause);
    } else {
        std::snprintf(text, size, "Punch: %s   Pause: %s", punch1, pause);
    }
}

void keymap_load_settings(Keymap *map) {
    for (int action = 0; action < KEYMAP_ACTIONS; ++action) {
        const char *value = settings_get(actions[action].setting);
        if (value) keymap_load_entry(map, action, value);
    }
}

void keymap_save_settings(const Keymap *map) {
    for (int action = 0; action < KEYMAP_ACTIONS; ++action) {
        char value[KEYMAP_NAME_SIZE];
        keymap_save_entry(map, action, value, sizeof value);
        settings_set(actions[action].setting, value);
    }
}
