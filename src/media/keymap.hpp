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

// Room for the line keymap_refusal writes.
inline constexpr size_t KEYMAP_REFUSAL_SIZE = 128;

// Every action holds one key, no two actions hold the same one, and none holds
// a key that keymap_refusal keeps from it.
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

// What keymap_bind returns for an action or key out of range, and for a
// binding that keymap_refusal forbids.
inline constexpr int KEYMAP_BIND_INVALID = -2;
inline constexpr int KEYMAP_BIND_REFUSED = -3;

// Writes why `key` may not become `action`'s key in `map` (one short line, for
// the controls screen and the settings file's warning), or "" when it may.
// The keys the menus and the window own keep that meaning in a bout, so no
// key does two things: Escape always pauses and goes back, so only pause may
// hold it; Return chooses and F11 (like Alt+Return) switches fullscreen, so
// no action holds them; Up and Down move through the pause menu, so pause
// never holds them (the other actions may: in the pause menu they only move
// the arrow, whatever they are bound to). A key counts as one of these at its own position and wherever the
// layout now types it. Binding a key held by another action must also leave
// that action a key it may hold.
void keymap_refusal(const Keymap *map, int action, SDL_Scancode key, char *text, size_t size);

// Binds `key` to `action`. An action that held the key before takes the
// action's old key, so every action keeps one key and none shares it.
// Returns the action that gave the key up (the action itself when it held it
// already, -1 when no action held it), KEYMAP_BIND_INVALID for an action or
// key out of range, or KEYMAP_BIND_REFUSED, changing nothing, when
// keymap_refusal forbids it.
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

// Sets an action from a stored value. A value naming no position, one this
// keyboard cannot produce, or one that keymap_refusal forbids, prints one line
// and leaves the action on its default key (on the key it had, when the
// default would break the rule); returns 1 when the stored key was bound, 0
// otherwise.
int keymap_load_entry(Keymap *map, int action, const char *value);

// Takes every binding the settings hold (keymap_load_entry for each), after
// the video subsystem has started, since only then is the keyboard known.
void keymap_load_settings(Keymap *map);

// Hands every binding to the settings, which write the file when one changed.
void keymap_save_settings(const Keymap *map);

// The one-line reminder of the keys a bout's players punch and pause with:
// players 1 for the one boxer this machine drives, 2 for two on one keyboard.
void keymap_hint_text(const Keymap *map, int players, char *text, size_t size);
