// src/media/settings_watch.cpp — the settings the game changes in place, put back at start-up and saved as they change.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "base/utf8.hpp"
#include "core/context.hpp"
#include "media/settings.hpp"
#include "media/settings_table.hpp"
#include "media/window.hpp"
#include "net/net.hpp"

namespace {

// What was last seen of the settings that the game changes in place.
struct Watched {
    uint8_t soundOn;
    int32_t difficulty;
    int32_t fightTime;
    uint16_t fighter1Color;
    uint16_t fighter2Color;
    char username[USERNAME_SIZE];
    int fullscreen;
    int32_t width;  // the window's size as last looked at
    int32_t height;
    uint32_t sizeSince;  // ticks at which it took that size
    int sizePending;     // 1 while that size is not yet kept
};

int watching = 0;
Watched seen;

constexpr const char *switch_text(int on) { return on ? "on" : "off"; }

int32_t int_value(const char *key, int32_t fallback) {
    const char *value = settings_get(key);
    int32_t number = 0;
    return value && settings_read_int(value, &number) ? number : fallback;
}

int switch_value(const char *key, int fallback) {
    const char *value = settings_get(key);
    return value ? std::strcmp(value, "on") == 0 : fallback;
}

uint16_t color_value(const char *key, uint16_t fallback) {
    const char *value = settings_get(key);
    if (!value) return fallback;
    return std::strcmp(value, "white") == 0 ? FIGHTER_COLOR_WHITE : FIGHTER_COLOR_BLACK;
}

const char *color_text(uint16_t color) { return color == FIGHTER_COLOR_WHITE ? "white" : "black"; }

void look(Watched *now) {
    const Context *ctx = context_get();
    *now = seen;
    now->soundOn = ctx->soundOn;
    now->difficulty = ctx->difficulty;
    now->fightTime = ctx->fightTime;
    now->fighter1Color = ctx->fighter1Color;
    now->fighter2Color = ctx->fighter2Color;
    std::snprintf(now->username, sizeof now->username, "%s", netInfo.username);
    now->fullscreen = window_is_fullscreen();
}

}  // namespace

void settings_apply() {
    Context *ctx = context_get();
    ctx->soundOn = static_cast<uint8_t>(switch_value("sound", ctx->soundOn));
    const char *difficulty = settings_get("difficulty");
    if (difficulty) ctx->difficulty = std::strcmp(difficulty, "hard") == 0 ? DIFFICULTY_HARD : DIFFICULTY_EASY;
    ctx->fightTime = int_value("fight_time", ctx->fightTime);
    ctx->fighter1Color = color_value("fighter1_color", ctx->fighter1Color);
    ctx->fighter2Color = color_value("fighter2_color", ctx->fighter2Color);
    const char *name = settings_get("lan_name");
    if (name) {
        // The reader has held the name to the field already; appending whole characters keeps it so.
        netInfo.username[0] = '\0';
        utf8_append(netInfo.username, sizeof netInfo.username, name);
    }
}

void settings_window(int32_t *width, int32_t *height, int *fullscreen) {
    *width = int_value("window_width", 0);
    *height = int_value("window_height", 0);
    if (*width == 0 || *height == 0) *width = *height = 0;
    *fullscreen = switch_value("fullscreen", 0);
}

void settings_peers(int given) {
    char key[SETTINGS_KEY_SIZE];
    if (given == 0) {
        for (int n = 1; n <= NET_PEER_MAX; ++n) {
            std::snprintf(key, sizeof key, "peer.%d", n);
            const char *host = settings_get(key);
            if (host) net_add_peer(host);
        }
        return;
    }
    int changed = 0;
    for (int n = 1; n <= NET_PEER_MAX; ++n) {
        std::snprintf(key, sizeof key, "peer.%d", n);
        const char *host = net_peer_host(n - 1);
        if (host && !settings_refusal(key, host)) {
            changed |= settings_change(key, host);
        } else {
            changed |= settings_drop(key);
        }
    }
    if (changed) settings_save();
}

void settings_watch() {
    look(&seen);
    seen.sizePending = 0;
    if (gWindow) SDL_GetWindowSize(gWindow, &seen.width, &seen.height);
    watching = 1;
}

void settings_unwatch() {
    watching = 0;
    seen = Watched{};
}

void settings_frame() {
    if (!watching) return;
    Watched now;
    look(&now);
    int changed = 0;
    char number[16];
    if (now.soundOn != seen.soundOn) changed |= settings_change("sound", switch_text(now.soundOn));
    if (now.difficulty != seen.difficulty)
        changed |= settings_change("difficulty", now.difficulty == DIFFICULTY_HARD ? "hard" : "easy");
    if (now.fightTime != seen.fightTime) {
        std::snprintf(number, sizeof number, "%d", now.fightTime);
        changed |= settings_change("fight_time", number);
    }
    if (now.fighter1Color != seen.fighter1Color || now.fighter2Color != seen.fighter2Color) {
        changed |= settings_change("fighter1_color", color_text(now.fighter1Color));
        changed |= settings_change("fighter2_color", color_text(now.fighter2Color));
    }
    // A name is only kept whole: one cut inside a character would not read back.
    // The name a host calls this player by is the host's, not the player's to keep.
    if (std::strcmp(now.username, seen.username) != 0 && !netInfo.nameFromHost &&
        !settings_refusal("lan_name", now.username)) {
        changed |= settings_change("lan_name", now.username);
    }
    if (now.fullscreen != seen.fullscreen) changed |= settings_change("fullscreen", switch_text(now.fullscreen));

    // Only a window's own size counts: fullscreen covers the screen without choosing a size.
    int32_t width = now.width, height = now.height;
    if (gWindow && !now.fullscreen) SDL_GetWindowSize(gWindow, &width, &height);
    uint32_t ticks = SDL_GetTicks();
    if (width != now.width || height != now.height) {
        now.width = width;
        now.height = height;
        now.sizeSince = ticks;
        now.sizePending = 1;
    }
    if (now.sizePending && ticks - now.sizeSince >= SETTINGS_RESIZE_SETTLE_MS) {
        now.sizePending = 0;
        std::snprintf(number, sizeof number, "%d", now.width);
        changed |= settings_change("window_width", number);
        std::snprintf(number, sizeof number, "%d", now.height);
        changed |= settings_change("window_height", number);
    }
    seen = now;
    if (changed) settings_save();
}

void settings_flush() {
    if (!watching || !seen.sizePending) return;
    seen.sizeSince = SDL_GetTicks() - SETTINGS_RESIZE_SETTLE_MS;
    settings_frame();
}
