// src/media/keymap.hpp — which physical key does what in a bout: each player's walking and punching keys, and pause.
#pragma once

#include <SDL.h>

#include <cstddef>

// The bout's actions that a key can be bound to. Keys are physical positions
// (scancodes), so the same four keys under the left hand walk player 2 on any
// layout; menus and typed text keep reading key codes.
enum KeymapAction : int {
    KEYMAP_P1_UP,
    KEYMAP_P1_DOWN,
    KEYMAP_P1_LEFT,
    KEYMAP_P1_RIGHT,
    KEYMAP_P1_PUNCH,
    KEYMAP_P2_UP,
    KEYMAP_P2_DOWN,
    KEYMAP_P2_LEFT,
    KEYMAP_P2_RIGHT,
    KEYMAP_P2_PUNCH,
    KEYMAP_PAUSE,
    KEYMAP_ACTIONS,
};

// Actions of one player, in the order of KeymapAction from that player's first.
inline constexpr int KEYMAP_PLAYER_ACTIONS = 5;

// A key's name as shown on screen, cut to fit.
inline constexpr size_t KEYMAP_NAME_SIZE = 32;

// Every action holds one key, and no two actions hold the same one.
struct Keymap {
    SDL_Scancode keys[KEYMAP_ACTIONS];
};

// The bindings in force: read by the bout and the gamepads, changed by the controls screen.
extern Keymap keymap;

// Arrows and Space for player 1, W A S D and Tab for player 2, Escape pauses.
void keymap_reset(Keymap *map);

// The key an action holds after keymap_reset; SDL_SCANCODE_UNKNOWN for no action.
SDL_Scancode keymap_default(int action);

// The action holding `key`, or -1 when none does.
int keymap_action_of(const Keymap *map, SDL_Scancode key);

// Binds `key` to `action`. An action that held the key before takes the
// action's old key, so every action keeps one key and none shares it.
// Returns the action that gave the key up (the action itself when it held it
// already, -1 when no action held it), or -2 for an action or key out of range.
int keymap_bind(Keymap *map, int action, SDL_Scancode key);

// 1 or 2 for the player an action belongs to, 0 for pause.
int keymap_player(int action);

// What an action does, as the controls screen lists it: "Walk up", ..., "Punch", "Pause".
const char *keymap_action_label(int action);

// The gamepad control that does the action on that player's pad: "D-pad up", "A", "Start".
const char *keymap_pad_label(int action);

// The name under which an action is stored with the settings, e.g. "keys.player2.up"; null out of range.
const char *keymap_setting_name(int action);

// Writes the name of the key at a position as the keyboard's present layout
// labels it (the key that this scancode now gives), cut to fit.
void keymap_key_name(SDL_Scancode key, char *text, size_t size);

// Writes how an action's key is stored: the layout-free name of its position.
void keymap_save_entry(const Keymap *map, int action, char *text, size_t size);

// Sets an action from a stored value. A value naming no position, or one
// this keyboard cannot produce, leaves the action on its default key and
// prints one line; returns 1 when the stored key was bound, 0 otherwise.
int keymap_load_entry(Keymap *map, int action, const char *value);

// Takes every binding the settings hold (keymap_load_entry for each), after
// the video subsystem has started, since only then is the keyboard known.
void keymap_load_settings(Keymap *map);

// Hands every binding to the settings, which write the file when one changed.
void keymap_save_settings(const Keymap *map);

// The one-line reminder of the keys a bout's players punch and pause with:
// players 1 for the one boxer this machine drives, 2 for two on one keyboard.
void keymap_hint_text(const Keymap *map, int players, char *text, size_t size);
