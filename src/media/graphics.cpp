// src/media/graphics.cpp
#include "media/graphics.hpp"

#include <cstdio>
#include <cstring>

#include "base/utility.hpp"
#include "core/context.hpp"
#include "media/window.hpp"

TTF_Font *gFont = nullptr;
TTF_Font *gFontBigger = nullptr;
TTF_Font *gFontSmaller = nullptr;

Texture to_right_menu_arrow;
Texture to_left_menu_arrow;
Texture to_down_menu_arrow;
Texture to_up_menu_arrow;
Texture commet_texture;

const SDL_Color player1_color = {255, 255, 255, 255};
const SDL_Color player2_color = {0, 0, 0, 255};
const SDL_Color game_bg_color = {12, 12, 17, 255};
const SDL_Color ring_color = {20, 170, 40, 220};
const SDL_Color bg_color_menus = {20, 170, 40, 255};
const SDL_Color text_color_dark = {0, 51, 25, 255};
const SDL_Color text_color_red = {102, 0, 0, 255};
const SDL_Color game_text_color = {255, 255, 255, 255};

namespace {

constexpr const char *FONT_PATH = "assets/8bit_block.ttf";

int open_font(TTF_Font **font, int points, const char *failure) {
    *font = TTF_OpenFont(FONT_PATH, points);
    if (!*font) {
        std::printf(failure, TTF_GetError());
        return 0;
    }
    return 1;
}

int load_image(const char *path, Texture *texture, const char *failure) {
    texture_load(path, texture, 0, 0);
    if (!texture->texture) {
        std::puts(failure);
        return 0;
    }
    return 1;
}

void close_font(TTF_Font **font) {
    if (*font) TTF_CloseFont(*font);
    *font = nullptr;
}

// Not every platform says when a window lost its pixels: a frame that repeats
// is still drawn again once a second.
constexpr Uint32 FRAME_REDRAW_MS = 1000;

// Where and how a frame covers the renderer's output.
struct FrameGeometry {
    SDL_Renderer *renderer;  // not owned
    int outputW, outputH;
    SDL_Rect viewport;
    float scaleX, scaleY;
};

// The frame the window shows and the one being drawn, as screens described them.
struct FrameMemo {
    int shown;               // 1 while the window shows the frame `signature` names
    int pending;             // 1 between a frame's graphics_frame_repeats and its present (then shown is 0)
    Uint32 drawnAt;          // SDL ticks when the frame shown was presented
    FrameGeometry geometry;  // of the frame shown, or pending
    char signature[FRAME_SIGNATURE_SIZE];  // of the frame shown, or pending
};

FrameMemo frame_memo;
int frame_watching = 0;
Uint32 window_event_at = 0;  // SDL ticks of the last window event

FrameGeometry frame_geometry() {
    FrameGeometry g{};
    g.renderer = gRenderer;
    SDL_GetRendererOutputSize(gRenderer, &g.outputW, &g.outputH);
    SDL_RenderGetViewport(gRenderer, &g.viewport);
    SDL_RenderGetScale(gRenderer, &g.scaleX, &g.scaleY);
    return g;
}

bool same_geometry(const FrameGeometry &a, const FrameGeometry &b) {
    return a.renderer == b.renderer && a.outputW == b.outputW && a.outputH == b.outputH &&
           SDL_RectEquals(&a.viewport, &b.viewport) && a.scaleX == b.scaleX && a.scaleY == b.scaleY;
}

// A window uncovered, resized, moved to another screen or shown again may have
// lost its pixels, and a renderer reset loses them: the next frame is drawn
// whole. SDL calls this from the thread that queues the event, the main one
// for window and render events.
int SDLCALL forget_on_window_event(void *, SDL_Event *event) {
    if (event->type == SDL_WINDOWEVENT || event->type == SDL_RENDER_TARGETS_RESET ||
        event->type == SDL_RENDER_DEVICE_RESET) {
        graphics_forget_frame();
        window_event_at = SDL_GetTicks();
    }
    return 1;
}

}  // namespace

int graphics_load() {
    const Context *ctx = context_get();
    if (!frame_watching) {
        SDL_AddEventWatch(forget_on_window_event, nullptr);
        frame_watching = 1;
    }
    int ok = 1;
    ok &= open_font(&gFont, ctx->fontSize, "Failed to load normal font! SDL_ttf Error: %s\n");
    ok &= open_font(&gFontBigger, ctx->windowHeight / 15, "Failed to load big font! SDL_ttf Error: %s\n");
    ok &= open_font(&gFontSmaller, ctx->fontSize / 2, "Failed to load small font! SDL_ttf Error: %s\n");
    ok &= load_image("assets/to_right.png", &to_right_menu_arrow, "Failed to load texture image! title!");
    ok &= load_image("assets/to_left.png", &to_left_menu_arrow, "Failed to load texture image! title!");
    ok &= load_image("assets/down.png", &to_down_menu_arrow, "Failed to load texture image! title!");
    ok &= load_image("assets/up.png", &to_up_menu_arrow, "Failed to load texture image! title!");
    ok &= load_image("assets/dot.png", &commet_texture, "Failed to load texture image! black head!");
    return ok;
}

void graphics_unload() {
    close_font(&gFont);
    close_font(&gFontBigger);
    close_font(&gFontSmaller);
    texture_destroy(&to_right_menu_arrow);
    texture_destroy(&to_left_menu_arrow);
    texture_destroy(&to_down_menu_arrow);
    texture_destroy(&to_up_menu_arrow);
    texture_destroy(&commet_texture);
    if (frame_watching) SDL_DelEventWatch(forget_on_window_event, nullptr);
    frame_watching = 0;
    graphics_forget_frame();
}

const SDL_Color *graphics_get_color(uint16_t index) {
    return index == FIGHTER_COLOR_WHITE ? &player1_color : &player2_color;
}

void graphics_set_draw_color(SDL_Color color) { SDL_SetRenderDrawColor(gRenderer, color.r, color.g, color.b, color.a); }

int graphics_frame_is_plain() {
    int outputW = 0, outputH = 0;
    SDL_GetRendererOutputSize(gRenderer, &outputW, &outputH);
    SDL_Rect viewport = {0, 0, 0, 0};
    SDL_RenderGetViewport(gRenderer, &viewport);
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(gRenderer, &scaleX, &scaleY);
    return viewport.x == 0 && viewport.y == 0 && viewport.w == outputW && viewport.h == outputH && scaleX == 1.0f &&
           scaleY == 1.0f && !SDL_RenderIsClipEnabled(gRenderer);
}

void graphics_fill_opaque(SDL_Color color, const SDL_Rect *rects, int count) {
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetRenderDrawBlendMode(gRenderer, &mode);
    SDL_SetRenderDrawBlendMode(gRenderer, SDL_BLENDMODE_NONE);
    graphics_set_draw_color(color);
    if (rects) {
        if (count > 0) SDL_RenderFillRects(gRenderer, rects, count);
    } else {
        SDL_RenderFillRect(gRenderer, nullptr);
    }
    SDL_SetRenderDrawBlendMode(gRenderer, mode);
}

int graphics_frame_repeats(const char *signature) {
    const FrameGeometry now = frame_geometry();
    const Uint32 ticks = SDL_GetTicks();
    const bool settled = ticks - window_event_at >= FRAME_SETTLE_MS && ticks - frame_memo.drawnAt < FRAME_REDRAW_MS;
    const bool repeats = frame_memo.shown && settled && same_geometry(frame_memo.geometry, now) &&
                         std::strcmp(frame_memo.signature, signature) == 0;
    if (repeats) return 1;
    frame_memo.shown = 0;
    frame_memo.pending = 1;
    frame_memo.geometry = now;
    std::snprintf(frame_memo.signature, sizeof frame_memo.signature, "%s", signature);
    return 0;
}

void graphics_present() {
    SDL_RenderPresent(gRenderer);
    frame_memo.shown = frame_memo.pending;
    frame_memo.pending = 0;
    frame_memo.drawnAt = SDL_GetTicks();
}

void graphics_forget_frame() { frame_memo = FrameMemo{}; }

void graphics_fill_window(SDL_Color color) {
    // An opaque colour blended over the window gives the colour itself, so on a
    // frame that covers the window one to one the clear alone paints it: one
    // pass over the pixels instead of a clear and a blend of every pixel.
    if (color.a == SDL_ALPHA_OPAQUE && graphics_frame_is_plain()) {
        graphics_set_draw_color(color);
        SDL_RenderClear(gRenderer);
        return;
    }
    // A scaled frame: the clear paints the bars around it with the colour the
    // last frame left, and only the frame itself takes the menu's colour.
    SDL_RenderClear(gRenderer);
    if (color.a == SDL_ALPHA_OPAQUE) {
        graphics_fill_opaque(color, nullptr, 0);
    } else {
        graphics_set_draw_color(color);
        SDL_RenderFillRect(gRenderer, nullptr);
    }
}

void graphics_draw_selection_pair(const Texture *reference, int y) {
    const int d = static_cast<int>(context_get()->windowWidth * 0.05);
    const SDL_Rect size = {0, 0, d, reference->height};
    const int half = (context_get()->windowWidth - reference->width) / 2;
    texture_render(&to_right_menu_arrow, static_cast<int>(half - d * 1.5), y, nullptr, &size);
    texture_render(&to_left_menu_arrow, static_cast<int>(half + reference->width + d * 0.5), y, nullptr, &size);
}
