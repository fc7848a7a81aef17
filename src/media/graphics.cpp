// src/media/graphics.cpp
#include "media/graphics.hpp"

#include <cstdio>
#include <cstring>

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
Texture gTemp;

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

}  // namespace

int graphics_load() {
    const Context *ctx = context_get();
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
    texture_destroy(&gTemp);
}

const SDL_Color *graphics_get_color(uint16_t index) { return index == 1 ? &player1_color : &player2_color; }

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

namespace {

// The last frame a screen described to graphics_frame_repeats.
struct FrameMemo {
    SDL_Renderer *renderer;  // not owned; null when nothing is recorded
    int outputW, outputH;
    char signature[512];
};

FrameMemo frame_memo;

}  // namespace

int graphics_frame_repeats(const char *signature) {
    SDL_RendererInfo info{};
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(gRenderer, &w, &h);
    const bool keeps = SDL_GetRendererInfo(gRenderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0 &&
                       graphics_frame_is_plain();
    const bool repeats = keeps && frame_memo.renderer == gRenderer && frame_memo.outputW == w &&
                         frame_memo.outputH == h && std::strcmp(frame_memo.signature, signature) == 0;
    frame_memo = FrameMemo{};
    if (keeps) {
        frame_memo.renderer = gRenderer;
        frame_memo.outputW = w;
        frame_memo.outputH = h;
        std::snprintf(frame_memo.signature, sizeof frame_memo.signature, "%s", signature);
    }
    return repeats ? 1 : 0;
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
