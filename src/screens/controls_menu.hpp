// src/screens/controls_menu.hpp — the bout's keys of both players and pause: shown, rebound, reset.
#pragma once

#include <cstdint>

#include "media/keymap.hpp"
#include "media/texture.hpp"

// The actions in KeymapAction order, then "Reset to defaults".
inline constexpr int32_t CONTROLS_ROWS = KEYMAP_ACTIONS + 1;
inline constexpr int32_t CONTROLS_ROW_RESET = CONTROLS_ROWS;

struct ControlsMenuState {
    int32_t selected;  // 1 to CONTROLS_ROWS; row r is action r - 1
    int32_t waiting;   // 1 while the selected action waits for its new key
    int32_t keyTexts;  // counts the times the key names were made, so a frame shows the latest
    int32_t refused;   // 1 while the line on why the last key was refused is shown
    int32_t refusals;  // counts the refusals, so a frame shows the latest line
    // Owned texts, made on entry (the key names again whenever a key changes), released on exit.
    Texture title;
    Texture headers[2];  // "Player 1", "Player 2"
    Texture padHeaders[2];
    Texture labels[KEYMAP_ACTIONS];
    Texture keys[KEYMAP_ACTIONS];
    Texture pads[KEYMAP_ACTIONS];
    Texture reset;
    Texture prompt;   // in place of the key of the action waiting
    Texture help[2];  // the line at the bottom: choosing, waiting
    Texture refusal;  // in place of the line at the bottom while refused
};

// Makes the screen's texts; the first row is selected and nothing waits.
void controls_load(ControlsMenuState *menu);

// Up and Down choose a row, Return starts waiting for a key (or resets every
// key), the next key pressed while waiting is bound to the row's action, with
// Escape cancelling; Escape otherwise goes back to the options screen. A key
// that keymap_refusal keeps from the action is not bound: the screen goes on
// waiting and shows why at the bottom until the next key.
void controls_handle_input(ControlsMenuState *menu);

// Nothing changes by itself on this screen.
void controls_update(ControlsMenuState *menu);

// Draws the table of actions, keys and pad buttons, and presents it.
void controls_render(ControlsMenuState *menu);

// Releases the screen's texts.
void controls_unload(ControlsMenuState *menu);
