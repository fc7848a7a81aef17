// src/fight/game_record.hpp — the record of one bout, apart from the fight screen's functions so that the
// fight's LAN roles can work on it below the screen that calls them.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "fight/cpu_logic.hpp"
#include "fight/fighter.hpp"
#include "media/texture.hpp"

inline constexpr int32_t WINNING_SCORE = 99;

// Player 1's four walking actions (up, down, left, right), then player 2's.
inline constexpr int GAME_WALK_KEYS = 8;

// The texts of the fight screen, each kept in its own slot from frame to
// frame: only the clock changes every second, the rest far more rarely, and
// making a text and its texture costs far more than drawing it.
enum GameText {
    GAME_TEXT_CLOCK,
    GAME_TEXT_SCORE_1,
    GAME_TEXT_SCORE_2,
    GAME_TEXT_PAUSE_TITLE,
    GAME_TEXT_PAUSE_SOUND,
    GAME_TEXT_PAUSE_SOUND_MISSING,
    GAME_TEXT_PAUSE_RESTART,
    GAME_TEXT_PAUSE_QUIT,
    GAME_TEXT_PAUSE_STATUS,
    GAME_TEXT_DISCONNECTING,
    GAME_TEXT_KEYS,
    GAME_TEXT_SLOTS
};

// The colour the renderer makes of the translucent ring over the background,
// read back from one frame drawn the plain way: known for one renderer and one ring.
struct GameRingShade {
    SDL_Renderer *renderer;  // not owned; null until a frame was read
    SDL_Rect ring;
    SDL_Color color;
    int known;  // 0 when the renderer could not read its frame back
};

// An opaque colour and the one the veil (the translucent ring laid once more
// over the scene, under the pause menu) turns it into.
struct GameVeil {
    SDL_Color from;
    SDL_Color to;
};

inline constexpr int GAME_VEIL_COLOURS = 8;

// The veiled colours the renderer has shown so far, known for one renderer.
struct GameVeilTable {
    SDL_Renderer *renderer;  // not owned; null while nothing is known
    int count;
    GameVeil veils[GAME_VEIL_COLOURS];
};

// One item of a bout frame, as a partial redraw compares it with the last frame's.
struct GameSceneItem {
    SDL_Rect box;   // the pixels the item covers
    char what[96];  // what it shows there, in a form that changes whenever its pixels would
};

inline constexpr int GAME_SCENE_ITEMS = 2 * FIGHTER_BANDS + 3;  // two boxers in bands, the clock and two scores
inline constexpr int GAME_SCENE_CLOCK = 2 * FIGHTER_BANDS;

// What a bout frame shows, item by item.
struct GameScene {
    SDL_Renderer *renderer;  // not owned; null when the window holds no bout frame to build on
    SDL_Rect ring;
    int outputW, outputH;
    int keysHint;     // the line of keys under the ring, shown for a few seconds: such frames are drawn whole
    char veiled[64];  // the pause menu or notice over the scene, "" for none
    GameSceneItem items[GAME_SCENE_ITEMS];
};

// What the fight's drawing keeps from one frame to the next, for this bout
// only: zero-filled it knows nothing yet, and game_unload empties it.
struct GameDrawing {
    CachedText texts[GAME_TEXT_SLOTS];  // each owns its texture
    GameRingShade ringShade;
    GameVeilTable veils;
    GameScene lastScene;  // what the window shows now, which the next frame may build on
};

struct Game {
    int32_t pauseItem;    // 1 sound line, 2 "Restart", 3 "Quit"
    int32_t running;      // 0 once the bout has ended
    int32_t pauseState;   // 0 running, 1 paused by this player, 2 by the other
    int32_t distance;     // units between the body boxes (MODE_CPU only)
    int32_t remaining;    // seconds left
    int32_t endScreenAt;  // wall-clock second after which the end screen comes
    int32_t endTime;      // wall-clock second at which the countdown reaches 0
    Fighter *boxer1;      // owned
    Fighter *boxer2;      // owned
    CpuLogic *cpu;        // owned, MODE_CPU only
    // Per walking key, its key-downs this bout has seen and not yet seen
    // released: the keyboard and a pad may both hold the same direction.
    int32_t pressesSeen[GAME_WALK_KEYS];
    int32_t punchReport;     // LAN guest: frames left to keep asking the host for the punch pressed
    uint32_t keysHintUntil;  // ticks until which the first bout of the run shows its keys; 0 none
    GameDrawing drawing;     // owned; released by game_unload
};
