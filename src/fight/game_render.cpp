// src/fight/game_render.cpp — the fight screen's drawing: ground, boxers, clock and scores, the veiled pause menu and
// notice, a frame redrawn only where it changed; what it keeps from frame to frame lives in the bout's GameDrawing.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "base/utility.hpp"
#include "core/context.hpp"
#include "fight/game.hpp"
#include "fight/game_parts.hpp"
#include "media/graphics.hpp"
#include "media/keymap.hpp"
#include "media/sounds.hpp"
#include "media/window.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"

namespace {

constexpr SDL_Color ring_outline_color = {0, 90, 100, 255};
constexpr Uint8 FADED_ALPHA = 75;

// The slot's texture showing `text` in `font` and `color`, made anew only when
// one of them changed. Null when it cannot be made; `failure` is then printed,
// every frame the text is wanted, as when it was made every frame.
const Texture *text_texture(GameDrawing *drawing, GameText slot, const char *text, TTF_Font *font, SDL_Color color,
                            const char *failure) {
    const Texture *texture = texture_cached_text(&drawing->texts[slot], text, font, color);
    if (!texture && failure) std::puts(failure);
    return texture;
}

// Draws a text centred on the window's width at y = H * yFraction.
void draw_centred_text(const Texture *text, double yFraction) {
    const Context *ctx = context_get();
    int x = static_cast<int>(ctx->windowWidth * 0.5 - text->width * 0.5);
    int y = static_cast<int>(ctx->windowHeight * yFraction);
    texture_render(text, x, y, nullptr, nullptr);
}

void fill_ring() {
    graphics_set_draw_color(ring_color);
    SDL_RenderFillRect(gRenderer, &context_get()->ring);
}

// True when a fill of the viewport covers every pixel of the output one to
// one, and the ring lies wholly inside it.
bool frame_is_plain_window(const SDL_Rect &ring) {
    int outputW = 0, outputH = 0;
    SDL_GetRendererOutputSize(gRenderer, &outputW, &outputH);
    if (ring.x < 0 || ring.y < 0 || ring.x + ring.w > outputW || ring.y + ring.h > outputH) return false;
    return graphics_frame_is_plain();
}

// The colour the renderer makes of the translucent ring over the background
// (GameRingShade). It blends the same two colours at every pixel of the ring,
// so one pixel of a frame drawn the plain way tells it; later frames then need
// no blending for the ring at all. Known until the bout is left.
bool ring_shade_tried(const GameRingShade *shade, const Context *ctx) {
    return shade->renderer == gRenderer && SDL_RectEquals(&shade->ring, &ctx->ring);
}

// The colour of one pixel of the frame being drawn; 0 when the renderer cannot read it back.
int read_pixel(int x, int y, SDL_Color *color) {
    Uint32 pixel = 0;
    const SDL_Rect at = {x, y, 1, 1};
    if (SDL_RenderReadPixels(gRenderer, &at, SDL_PIXELFORMAT_RGBA8888, &pixel, sizeof pixel) != 0) return 0;
    *color = SDL_Color{static_cast<Uint8>(pixel >> 24),
                       static_cast<Uint8>(pixel >> 16),
                       static_cast<Uint8>(pixel >> 8),
                       static_cast<Uint8>(pixel)};
    return 1;
}

// Reads the ring's colour back from the frame being drawn, right after the plain fill.
void learn_ring_shade(GameRingShade *shade, const Context *ctx) {
    shade->renderer = gRenderer;
    shade->ring = ctx->ring;
    shade->color = SDL_Color{0, 0, 0, 0};
    shade->known = read_pixel(ctx->ring.x, ctx->ring.y, &shade->color);
}

// The four strips of the window around the ring; the number that have a size.
int strips_around_ring(const SDL_Rect &ring, SDL_Rect strips[4]) {
    int W = 0, H = 0;
    SDL_GetRendererOutputSize(gRenderer, &W, &H);
    const SDL_Rect around[] = {
        {0, 0, W, ring.y},
        {0, ring.y + ring.h, W, H - ring.y - ring.h},
        {0, ring.y, ring.x, ring.h},
        {ring.x + ring.w, ring.y, W - ring.x - ring.w, ring.h},
    };
    // A ring as large as the window leaves strips of no size.
    int count = 0;
    for (const SDL_Rect &strip : around) {
        if (strip.w > 0 && strip.h > 0) strips[count++] = strip;
    }
    return count;
}

// The window cleared to the colour the ring shows, and the background filled
// opaque in the four strips around the ring.
void clear_around_ring(const Context *ctx, SDL_Color inside) {
    SDL_Rect strips[4];
    const int count = strips_around_ring(ctx->ring, strips);
    graphics_set_draw_color(inside);
    SDL_RenderClear(gRenderer);
    graphics_fill_opaque(game_bg_color, strips, count);
}

// The frame's ground: the background over the whole window and the
// translucent ring over it. With the ring's colour known, the window is
// cleared to it and only the four strips around the ring are filled, opaque,
// with the background: the same pixels as the clear, the fill of the window
// and the blended fill of the ring, for a fraction of the work. A scaled
// frame between bars keeps the plain drawing, so the bars keep the colour
// the clear gives them.
void draw_ground(GameRingShade *shade, const Context *ctx) {
    const bool tried = ring_shade_tried(shade, ctx);
    if (!frame_is_plain_window(ctx->ring) || (tried && !shade->known)) {
        SDL_RenderClear(gRenderer);
        graphics_set_draw_color(game_bg_color);
        SDL_RenderFillRect(gRenderer, nullptr);
        fill_ring();
        return;
    }
    if (!tried) {
        graphics_set_draw_color(game_bg_color);
        SDL_RenderClear(gRenderer);
        fill_ring();
        learn_ring_shade(shade, ctx);
        return;
    }
    clear_around_ring(ctx, shade->color);
    // The plain drawing leaves the ring's colour set for whatever is drawn next.
    graphics_set_draw_color(ring_color);
}

// The clock's texture and where it goes; null when it cannot be made.
const Texture *place_timer(Game *game, SDL_Rect *at) {
    const Context *ctx = context_get();
    char text[16];
    seconds_to_time(game->remaining, text, sizeof text);
    const Texture *clock = text_texture(
        &game->drawing, GAME_TEXT_CLOCK, text, gFont, game_text_color, "Unable to load texture from text (Time)!");
    if (!clock) return nullptr;
    *at = SDL_Rect{static_cast<int>((ctx->windowWidth - clock->width) * 0.5),
                   static_cast<int>((ctx->windowHeight - clock->height) * 0.05),
                   clock->width,
                   clock->height};
    return clock;
}

// Boxer i's score texture and where it goes; null when it cannot be made.
const Texture *place_score(Game *game, int i, SDL_Rect *at) {
    const Context *ctx = context_get();
    const Fighter *fighters[] = {game->boxer1, game->boxer2};
    const GameText slots[] = {GAME_TEXT_SCORE_1, GAME_TEXT_SCORE_2};
    const double centres[] = {0.25, 0.75};
    char text[16];
    std::snprintf(text, sizeof text, "%d", fighters[i]->score);
    const Texture *score = text_texture(
        &game->drawing, slots[i], text, gFont, game_text_color, "Unable to load texture from text (Score)!");
    if (!score) return nullptr;
    *at = SDL_Rect{static_cast<int>(ctx->windowWidth * centres[i] - score->width * 0.5),
                   static_cast<int>((ctx->windowHeight - score->height) * 0.05),
                   score->width,
                   score->height};
    return score;
}

// The pause menu and the notice of a silent peer lay the translucent ring over
// the whole scene once more. Every pixel under that veil is one of a few
// colours (the ring's, its outline's, a boxer's), and the veil turns each into
// one other colour, so a veiled frame can be drawn straight in the veiled
// colours, without blending the ring over it every frame. The renderer itself
// says what each colour becomes, on one pixel drawn and read back before the
// frame is drawn over it (GameVeilTable); known for one renderer, until the
// bout is left.
bool same_color(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// What the veil makes of an opaque colour; 0 when the renderer cannot tell.
int veiled(GameVeilTable *table, SDL_Color from, SDL_Color *to) {
    if (table->renderer != gRenderer) *table = GameVeilTable{gRenderer, 0, {}};
    for (int i = 0; i < table->count; ++i) {
        if (same_color(table->veils[i].from, from)) {
            *to = table->veils[i].to;
            return 1;
        }
    }
    if (table->count == GAME_VEIL_COLOURS || from.a != SDL_ALPHA_OPAQUE) return 0;
    const SDL_Rect probe = {0, 0, 1, 1};
    graphics_fill_opaque(from, &probe, 1);
    graphics_set_draw_color(ring_color);
    SDL_RenderFillRect(gRenderer, &probe);
    if (!read_pixel(probe.x, probe.y, to)) return 0;
    table->veils[table->count++] = GameVeil{from, *to};
    return 1;
}

bool inside(const SDL_Rect &box, const SDL_Rect &ring) {
    return box.x >= ring.x && box.y >= ring.y && box.x + box.w <= ring.x + ring.w && box.y + box.h <= ring.y + ring.h;
}

bool fighter_inside(const Fighter *fighter, const Context *ctx) {
    const SDL_Rect box = {fighter->x, fighter->y, FIGHTER_UNITS_W * ctx->unitWidth, FIGHTER_UNITS_H * ctx->unitHeight};
    return fighter->color && inside(box, ctx->ring);
}

// The colours of a veiled frame, when it can be drawn straight: the ground's
// fast drawing applies, both boxers stand wholly in the ring, and the clock
// and the scores lie wholly outside it.
struct VeiledColours {
    SDL_Color ring, outline, boxer1, boxer2;
};

bool veiled_colours(Game *game, const Context *ctx, VeiledColours *colours) {
    const GameRingShade *shade = &game->drawing.ringShade;
    if (!frame_is_plain_window(ctx->ring) || !ring_shade_tried(shade, ctx) || !shade->known) return false;
    if (!fighter_inside(game->boxer1, ctx) || !fighter_inside(game->boxer2, ctx)) return false;
    SDL_Rect at{};
    SDL_Rect overlap{};
    if (place_timer(game, &at) && SDL_IntersectRect(&at, &ctx->ring, &overlap)) return false;
    for (int i = 0; i < 2; ++i) {
        if (place_score(game, i, &at) && SDL_IntersectRect(&at, &ctx->ring, &overlap)) return false;
    }
    GameVeilTable *table = &game->drawing.veils;
    return veiled(table, shade->color, &colours->ring) && veiled(table, ring_outline_color, &colours->outline) &&
           veiled(table, *game->boxer1->color, &colours->boxer1) &&
           veiled(table, *game->boxer2->color, &colours->boxer2);
}

// The ring, its outline and the boxers as the veil leaves them.
void draw_veiled_scene(const Game *game, const Context *ctx, const VeiledColours &colours) {
    clear_around_ring(ctx, colours.ring);
    graphics_set_draw_color(colours.outline);
    SDL_RenderDrawRect(gRenderer, &ctx->ring);
    Fighter boxer1 = *game->boxer1;
    Fighter boxer2 = *game->boxer2;
    boxer1.color = &colours.boxer1;
    boxer2.color = &colours.boxer2;
    fighter_render(&boxer1, 0, 0);
    fighter_render(&boxer2, 0, 0);
    // The plain drawing leaves the ring's colour set for whatever is drawn next.
    graphics_set_draw_color(ring_color);
}

// On the software renderer the window's pixels stay as the last frame left
// them, so a bout frame that differs from the last one only in a boxer's pose
// or a text needs only those boxes drawn again: the whole scene is drawn
// clipped to each changed box, which gives those pixels exactly as a full
// frame would. What the last frame showed, item by item, is the drawing's
// lastScene.

bool renderer_keeps_pixels() {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(gRenderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// A boxer as its three bands, so a punch redraws the arm that moved and not the whole boxer.
void describe_boxer(const Fighter *f, const Context *ctx, GameSceneItem items[FIGHTER_BANDS]) {
    FighterBand bands[FIGHTER_BANDS];
    fighter_bands(f, bands);
    for (int band = 0; band < FIGHTER_BANDS; ++band) {
        items[band].box = bands[band].box;
        std::snprintf(items[band].what,
                      sizeof items[band].what,
                      "%p %p %d %p %d",
                      static_cast<const void *>(f->color),
                      static_cast<const void *>(f->cellTexture),
                      f->side,
                      bands[band].sprite,
                      ctx->unitWidth * 1000 + ctx->unitHeight);
    }
}

void describe_text(const Texture *texture, const SDL_Rect &at, const char *text, GameSceneItem *item) {
    item->box = texture ? at : SDL_Rect{0, 0, 0, 0};
    std::snprintf(
        item->what, sizeof item->what, "%p %s", texture ? static_cast<const void *>(texture->texture) : nullptr, text);
}

// The items of the bout frame now due.
void describe_scene(Game *game, const Context *ctx, GameScene *scene) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(gRenderer, &w, &h);
    scene->renderer = gRenderer;
    scene->ring = ctx->ring;
    scene->outputW = w;
    scene->outputH = h;
    describe_boxer(game->boxer1, ctx, &scene->items[0]);
    describe_boxer(game->boxer2, ctx, &scene->items[FIGHTER_BANDS]);
    SDL_Rect at{};
    const Texture *clock = place_timer(game, &at);
    describe_text(clock, at, game->drawing.texts[GAME_TEXT_CLOCK].text, &scene->items[GAME_SCENE_CLOCK]);
    for (int i = 0; i < 2; ++i) {
        const Texture *score = place_score(game, i, &at);
        describe_text(
            score, at, game->drawing.texts[GAME_TEXT_SCORE_1 + i].text, &scene->items[GAME_SCENE_CLOCK + 1 + i]);
    }
}

bool same_frame_of(const GameScene &a, const GameScene &b) {
    return a.renderer && a.renderer == b.renderer && a.outputW == b.outputW && a.outputH == b.outputH &&
           SDL_RectEquals(&a.ring, &b.ring) && !a.keysHint && !b.keysHint && std::strcmp(a.veiled, b.veiled) == 0;
}

bool same_item(const GameSceneItem &a, const GameSceneItem &b) {
    return SDL_RectEquals(&a.box, &b.box) && std::strcmp(a.what, b.what) == 0;
}

// Everything a bout frame shows, as text; 0 when it does not fit in `size`.
int scene_signature(const GameScene &scene, char *text, size_t size) {
    int used = std::snprintf(text,
                             size,
                             "bout %d %d %d %d %d [%s]",
                             scene.ring.x,
                             scene.ring.y,
                             scene.ring.w,
                             scene.ring.h,
                             scene.keysHint,
                             scene.veiled);
    for (const GameSceneItem &item : scene.items) {
        if (used < 0 || static_cast<size_t>(used) >= size) return 0;
        used += std::snprintf(
            text + used, size - used, " %d %d %d %d %s;", item.box.x, item.box.y, item.box.w, item.box.h, item.what);
    }
    return used >= 0 && static_cast<size_t>(used) < size ? 1 : 0;
}

bool meets(const SDL_Rect &a, const SDL_Rect &b) { return SDL_HasIntersection(&a, &b) == SDL_TRUE; }

// What stands on the ground (outline, boxers, clock, scores), or with a `box`,
// the clip of a partial redraw, only what reaches into it: what lies wholly
// outside leaves no pixel there, and handing the renderer a boxer's
// rectangles only to clip them all away costs more than the fill of the box.
void draw_over_ground(Game *game, const Context *ctx, const SDL_Rect *box = nullptr) {
    const SDL_Rect &ring = ctx->ring;
    const SDL_Rect inside = {ring.x + 1, ring.y + 1, ring.w - 2, ring.h - 2};
    SDL_Rect within{};
    if (!box || !SDL_IntersectRect(box, &inside, &within) || !SDL_RectEquals(&within, box)) {
        graphics_set_draw_color(ring_outline_color);
        SDL_RenderDrawRect(gRenderer, &ring);
    }
    Fighter *const boxers[] = {game->boxer1, game->boxer2};
    for (Fighter *boxer : boxers) {
        const SDL_Rect at = {boxer->x, boxer->y, FIGHTER_UNITS_W * ctx->unitWidth, FIGHTER_UNITS_H * ctx->unitHeight};
        if (!box || meets(at, *box)) fighter_render(boxer, 0, 0);
    }
    SDL_Rect at{};
    const Texture *clock = place_timer(game, &at);
    if (clock && (!box || meets(at, *box))) texture_render(clock, at.x, at.y, nullptr, nullptr);
    for (int i = 0; i < 2; ++i) {
        const Texture *score = place_score(game, i, &at);
        if (score && (!box || meets(at, *box))) texture_render(score, at.x, at.y, nullptr, nullptr);
    }
}

// The bout's scene without the pause menu.
void draw_scene(Game *game, const Context *ctx) {
    draw_ground(&game->drawing.ringShade, ctx);
    draw_over_ground(game, ctx);
}

// The ground as fills, which the clip rectangle bounds (a clear ignores it).
// Opaque colours blended give themselves; on the software renderer a blended
// fill of a small box also costs less than its unblended fill, which streams
// past the cache and pays for every part-filled line.
void fill_ground(const GameRingShade *shade, const Context *ctx) {
    SDL_Rect strips[4];
    const int count = strips_around_ring(ctx->ring, strips);
    graphics_set_draw_color(shade->color);
    SDL_RenderFillRect(gRenderer, &ctx->ring);
    graphics_set_draw_color(game_bg_color);
    if (count > 0) SDL_RenderFillRects(gRenderer, strips, count);
    graphics_set_draw_color(ring_color);
}

long area(const SDL_Rect &r) { return r.w > 0 && r.h > 0 ? static_cast<long>(r.w) * r.h : 0; }

// Draws only what changed since the last frame, when the renderer kept that
// frame and nothing else changed; 0 when the frame must be drawn whole.
int redraw_changes(Game *game, const Context *ctx, const GameScene &now) {
    const GameScene &last = game->drawing.lastScene;
    const GameRingShade *shade = &game->drawing.ringShade;
    if (!same_frame_of(last, now) || now.veiled[0] != '\0' || !frame_is_plain_window(ctx->ring) ||
        !ring_shade_tried(shade, ctx) || !shade->known) {
        return 0;
    }
    for (int i = 0; i < GAME_SCENE_ITEMS; ++i) {
        const GameSceneItem &was = last.items[i];
        const GameSceneItem &is = now.items[i];
        if (same_item(was, is)) continue;
        // A boxer that stepped aside covers most of its old box again: one
        // box around both then costs less than the two.
        SDL_Rect both{};
        SDL_UnionRect(&was.box, &is.box, &both);
        const bool merge = area(both) <= area(was.box) + area(is.box);
        const SDL_Rect *boxes[] = {merge ? &both : &was.box, &is.box};
        const int distinct = merge || SDL_RectEquals(&was.box, &is.box) ? 1 : 2;
        for (int b = 0; b < distinct; ++b) {
            const SDL_Rect *box = boxes[b];
            if (box->w <= 0 || box->h <= 0) continue;
            SDL_RenderSetClipRect(gRenderer, box);
            fill_ground(shade, ctx);
            draw_over_ground(game, ctx, box);
            SDL_RenderSetClipRect(gRenderer, nullptr);
        }
    }
    graphics_set_draw_color(ring_color);
    return 1;
}

// The small line of the punch and pause keys of the boxer(s) this machine drives, as bound.
void draw_keys_line(GameDrawing *drawing, SDL_Color color, int y) {
    const Context *ctx = context_get();
    char text[96];
    // Two players share this keyboard only in "2 Player"; otherwise this machine drives one boxer.
    keymap_hint_text(&keymap, ctx->gameMode == MODE_LOCAL ? 2 : 1, text, sizeof text);
    const Texture *line = text_texture(drawing, GAME_TEXT_KEYS, text, gFontSmaller, color, nullptr);
    if (line) texture_render(line, static_cast<int>((ctx->windowWidth - line->width) * 0.5), y, nullptr, nullptr);
}

// The pause menu over the scene; `veil` lays the translucent ring over what is drawn before it.
void draw_pause_menu(Game *game, bool veil) {
    const Context *ctx = context_get();
    const double W = ctx->windowWidth;
    const double H = ctx->windowHeight;

    // A second translucent layer all but hides the fighters behind the menu.
    if (veil) fill_ring();

    const Texture *title = text_texture(&game->drawing,
                                        GAME_TEXT_PAUSE_TITLE,
                                        "Game Paused",
                                        gFontBigger,
                                        text_color_dark,
                                        "Unable to load texture from text (Pause title)!");
    if (title) draw_centred_text(title, 0.2);
    const Texture *sound = text_texture(&game->drawing,
                                        GAME_TEXT_PAUSE_SOUND,
                                        sounds_row_text(),
                                        gFont,
                                        text_color_dark,
                                        "Unable to load texture from text (pause sound)!");
    // Without a sound device, why the row says off, under it while it is selected.
    if (sound && ctx->soundMissing && game->pauseItem == GAME_PAUSE_ITEM_SOUND) {
        const Texture *why = text_texture(
            &game->drawing, GAME_TEXT_PAUSE_SOUND_MISSING, SOUNDS_MISSING_TEXT, gFontSmaller, text_color_dark, nullptr);
        if (why) {
            texture_render(why,
                           static_cast<int>(W * 0.5 - why->width * 0.5),
                           game_pause_list()->row_y(GAME_PAUSE_ITEM_SOUND) + sound->height,
                           nullptr,
                           nullptr);
        }
    }
    const Texture *restart =
        text_texture(&game->drawing, GAME_TEXT_PAUSE_RESTART, "Restart", gFont, text_color_dark, nullptr);
    if (restart) {
        // The kept texture must show faded only while this is a LAN fight.
        SDL_SetTextureAlphaMod(restart->texture, game_is_lan(ctx) ? FADED_ALPHA : SDL_ALPHA_OPAQUE);
    }
    const Texture *quit = text_texture(&game->drawing, GAME_TEXT_PAUSE_QUIT, "Quit", gFont, text_color_dark, nullptr);
    const Texture *rows[GAME_PAUSE_ITEMS] = {sound, restart, quit};
    const MenuList *list = game_pause_list();
    menu_list_draw_rows(list, rows);
    // The arrows stand a quarter of the window in from each side, as high as a row's text.
    menu_list_draw_arrows_at(list,
                             game->pauseItem,
                             static_cast<int>(W * 0.25),
                             static_cast<int>(W * 0.75 - W * 0.05),
                             quit ? quit->height : 0);

    draw_keys_line(&game->drawing, text_color_dark, static_cast<int>(H * 0.7));

    char status[32] = "";
    if (game->pauseState == PAUSED_HERE) {
        std::snprintf(status, sizeof status, "Press ESC to resume");
    } else if (game->pauseState == PAUSED_BY_OTHER) {
        std::snprintf(status, sizeof status, "Paused by %.10s", netInfo.peerUsername);
    }
    if (status[0] == '\0') return;
    const Texture *line = text_texture(&game->drawing, GAME_TEXT_PAUSE_STATUS, status, gFont, text_color_red, nullptr);
    if (line) draw_centred_text(line, 0.8);
}

// The notice of a silent peer over the scene; `veil` as for the pause menu.
void draw_disconnecting(GameDrawing *drawing, bool veil) {
    if (veil) fill_ring();
    const Texture *notice = text_texture(drawing,
                                         GAME_TEXT_DISCONNECTING,
                                         "Disconnecting",
                                         gFont,
                                         text_color_red,
                                         "Unable to load texture from text (peer disconnected)!");
    if (notice) draw_centred_text(notice, 0.5);
}

// The keys of the first bout of a run, under the ring for its first seconds.
void draw_keys_hint(GameDrawing *drawing, const Context *ctx) {
    const int ringBottom = ctx->ring.y + ctx->ring.h;
    const int lineY = ringBottom + (ctx->windowHeight - ringBottom - TTF_FontHeight(gFontSmaller)) / 2;
    draw_keys_line(drawing, game_text_color, lineY);
}

void draw_timer(Game *game) {
    SDL_Rect at{};
    const Texture *clock = place_timer(game, &at);
    if (clock) texture_render(clock, at.x, at.y, nullptr, nullptr);
}

void draw_scores(Game *game) {
    for (int i = 0; i < 2; ++i) {
        SDL_Rect at{};
        const Texture *score = place_score(game, i, &at);
        if (score) texture_render(score, at.x, at.y, nullptr, nullptr);
    }
}

}  // namespace

void game_render(Game *game) {
    const Context *ctx = context_get();
    const bool paused = game->pauseState != PAUSE_RUNNING;
    const bool silent = game_is_lan(ctx) && netInfo.heartbeat + GAME_PEER_FREEZE_MS < SDL_GetTicks();
    // Under the ring, so it never hides a boxer; the pause menu shows the same line.
    const bool keysHint = game->keysHintUntil != 0 && !paused && SDL_GetTicks() < game->keysHintUntil;
    GameScene now{};
    describe_scene(game, ctx, &now);
    now.keysHint = keysHint;
    if (paused || silent) {
        std::snprintf(now.veiled,
                      sizeof now.veiled,
                      "%d %d %d %d %d %.10s",
                      game->pauseState,
                      game->pauseItem,
                      ctx->soundOn,
                      ctx->gameMode,
                      silent ? 1 : 0,
                      netInfo.peerUsername);
    }
    // A bout frame like the one shown (the pause menu over a still scene, or
    // nobody moving between two ticks of the clock) is not drawn again.
    char frame[FRAME_SIGNATURE_SIZE];
    if (scene_signature(now, frame, sizeof frame) && graphics_frame_repeats(frame)) return;
    if (!paused && !silent && renderer_keeps_pixels()) {
        if (!redraw_changes(game, ctx, now)) draw_scene(game, ctx);
        if (keysHint) draw_keys_hint(&game->drawing, ctx);
        game->drawing.lastScene = now;
        graphics_present();
        return;
    }
    // A veiled frame is drawn whole: the next frame cannot build on it.
    game->drawing.lastScene = GameScene{};
    // Learning a veiled colour draws a pixel into the frame, so only a frame
    // about to be drawn over it may learn one.
    VeiledColours colours{};
    // Two veils at once (a silent peer over the pause menu) are rare enough to draw plainly.
    const bool veil = paused != silent && veiled_colours(game, ctx, &colours);
    if (veil) {
        draw_veiled_scene(game, ctx, colours);
        draw_timer(game);
        draw_scores(game);
    } else {
        draw_scene(game, ctx);
    }
    if (keysHint) draw_keys_hint(&game->drawing, ctx);
    if (paused) draw_pause_menu(game, !veil);
    if (silent) draw_disconnecting(&game->drawing, !veil);
    graphics_present();
}

void game_drawing_release(GameDrawing *drawing) {
    for (CachedText &cached : drawing->texts) texture_release_cached_text(&cached);
    *drawing = GameDrawing{};
}
