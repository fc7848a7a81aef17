// src/fight/game_parts.hpp — what the fight screen's files (rules, keys, drawing) share among themselves; nothing else
// includes it.
#pragma once

#include <cstdint>

#include "core/context.hpp"
#include "fight/game_record.hpp"
#include "media/menu_list.hpp"

// The pause menu's rows (sound, restart, quit, top to bottom) as Game::pauseItem numbers them.
inline constexpr int32_t GAME_PAUSE_ITEM_SOUND = 1;
inline constexpr int32_t GAME_PAUSE_ITEMS = 3;

// A LAN peer not heard for this long freezes the bout, which then shows "Disconnecting".
inline constexpr uint32_t GAME_PEER_FREEZE_MS = 1000;

// The wall-clock second the countdown runs on.
int32_t game_wall_clock();

// Whether the bout is a LAN fight.
bool game_is_lan(const Context *ctx);

// Whether the bout is a LAN fight and this machine its guest.
bool game_is_lan_guest(const Context *ctx);

// The pause menu's rows as one menu list: its keys and its drawing.
const MenuList *game_pause_list();

// Destroys the drawing's kept textures and forgets all it learnt of the renderer and the window.
void game_drawing_release(GameDrawing *drawing);
