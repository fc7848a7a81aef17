// src/fight/game.cpp — the fight screen: keys, rules in their fixed order, countdown, pause menu, LAN roles, drawing.
#include "fight/game.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/context.hpp"
#include "media/input.hpp"
#include "media/keymap.hpp"
#include "media/window.hpp"
#include "core/state_machine.hpp"
#include "base/utility.hpp"
#include "media/graphics.hpp"
#include "media/sounds.hpp"
#include "fight/lan_fight.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"

namespace {

constexpr int32_t FIGHTER1_UNIT_X = 10;
constexpr int32_t FIGHTER1_UNIT_Y = 10;
constexpr int32_t FIGHTER2_UNIT_X = 86;
constexpr int32_t FIGHTER2_UNIT_Y = 54;

constexpr int32_t PAUSE_ITEM_SOUND = 1;
constexpr int32_t PAUSE_ITEM_RESTART = 2;
constexpr int32_t PAUSE_ITEM_QUIT = 3;
constexpr int32_t PAUSE_ITEMS = 3;

constexpr int32_t END_SCREEN_DELAY_S = 2;
constexpr uint32_t PEER_FREEZE_MS = 1000;

constexpr SDL_Color ring_outline_color = {0, 90, 100, 255};
constexpr Uint8 FADED_ALPHA = 75;

// A walking action: which fighter it drives, on which axis, and which way.
struct WalkKey {
    int action;
    bool secondPlayer;  // boxer2, only with two players on one keyboard
    bool vertical;
    int32_t sign;
};

constexpr WalkKey walk_keys[GAME_WALK_KEYS] = {
    {KEYMAP_P1_UP, false, true, -1},
    {KEYMAP_P1_DOWN, false, true, 1},
    {KEYMAP_P1_LEFT, false, false, -1},
    {KEYMAP_P1_RIGHT, false, false, 1},
    {KEYMAP_P2_UP, true, true, -1},
    {KEYMAP_P2_DOWN, true, true, 1},
    {KEYMAP_P2_LEFT, true, false, -1},
    {KEYMAP_P2_RIGHT, true, false, 1},
};

int32_t wall_clock() { return static_cast<int32_t>(std::time(nullptr)); }

bool is_lan(const Context *ctx) { return ctx->gameMode == MODE_LAN; }

bool is_lan_guest(const Context *ctx) { return is_lan(ctx) && !netInfo.isHost; }

bool is_lan_host(const Context *ctx) { return is_lan(ctx) && netInfo.isHost; }

// The fighter this machine's arrow keys and Space drive.
Fighter *local_fighter(Game *game, const Context *ctx) { return is_lan_guest(ctx) ? game->boxer2 : game->boxer1; }

void start_punch(Fighter *fighter) {
    if (fighter->punchStage == 0) fighter->punchStage = 1;
}

void walk_key(Game *game, const Context *ctx, int index, bool down) {
    const WalkKey &walk = walk_keys[index];
    if (walk.secondPlayer && ctx->gameMode != MODE_LOCAL) return;
    Fighter *fighter = walk.secondPlayer ? game->boxer2 : local_fighter(game, ctx);
    int32_t step = walk.sign * (walk.vertical ? fighter->speedY : fighter->speedX);
    int32_t *velocity = walk.vertical ? &fighter->velY : &fighter->velX;
    int32_t &presses = game->pressesSeen[index];
    if (down) {
        *velocity += step;
        ++presses;
        return;
    }
    // Deliberately stricter than a plain "key-up takes the step back": a key
    // held while the bout began (or restarted) never added its step, so its
    // release must not take one back, or the fighter would walk on by itself
    // in the opposite direction until the next restart. Counted per press, a
    // direction held on the keyboard and a pad at once is released as often
    // as it was pressed, and no more.
    if (presses == 0) return;
    *velocity -= step;
    --presses;
}

void toggle_pause(Game *game) {
    if (game->pauseState == PAUSED_HERE) {
        game->pauseState = PAUSE_RUNNING;
        game->endTime = wall_clock() + game->remaining;
    } else if (game->pauseState == PAUSE_RUNNING) {
        game->pauseState = PAUSED_HERE;
    }
}

void move_pause_item(Game *game, int32_t delta) {
    game->pauseItem = (game->pauseItem - 1 + delta + PAUSE_ITEMS) % PAUSE_ITEMS + 1;
}

void pause_menu_action(Game *game, Context *ctx) {
    switch (game->pauseItem) {
    case PAUSE_ITEM_SOUND:
        // The player's choice is kept for a machine that has sound.
        if (!ctx->soundMissing) ctx->soundOn = ctx->soundOn ? 0 : 1;
        break;
    case PAUSE_ITEM_RESTART:
        // Both machines would have to agree on a restart; the LAN fight has no such message.
        if (is_lan(ctx)) break;
        game_unload(game);
        game_load(game);
        break;
    case PAUSE_ITEM_QUIT:
        if (is_lan(ctx)) messages_leave_game_repeated();
        state_request(STATE_MAIN_MENU);
        break;
    default: break;
    }
}

// In the pause menu keys go by what they say, like every other menu, and the
// keys it reads do nothing else there: player 1's walk up on the Up key only
// moves the menu's arrow. Returns whether the menu took the key.
bool pause_menu_key(Game *game, Context *ctx, SDL_Keycode key) {
    switch (key) {
    case SDLK_UP: move_pause_item(game, -1); return true;
    case SDLK_DOWN: move_pause_item(game, 1); return true;
    case SDLK_RETURN: pause_menu_action(game, ctx); return true;
    default: return false;
    }
}

// The bout's actions go by the key's position. The keys the menus and the
// window own keep that meaning whatever is bound (the keymap keeps them off
// the other actions, and this holds as well when the layout changed since):
// Escape only pauses and resumes, Return only chooses in the pause menu, and
// F11 and Alt+Return never reach the bout. So no key does two things.
void handle_key(Game *game, Context *ctx, const SDL_Keysym &keysym, bool down) {
    if (!down) {
        for (int i = 0; i < GAME_WALK_KEYS; ++i) {
            if (keymap.keys[walk_keys[i].action] == keysym.scancode) walk_key(game, ctx, i, false);
        }
        return;
    }
    if (keysym.sym == SDLK_ESCAPE) {
        toggle_pause(game);
        return;
    }
    if (game->pauseState != PAUSE_RUNNING && pause_menu_key(game, ctx, keysym.sym)) return;
    if (keysym.sym == SDLK_RETURN) return;
    // Other keys keep their meaning while paused: a walk key pressed in the
    // pause menu walks on resume, as a key held since before the pause does.
    for (int i = 0; i < GAME_WALK_KEYS; ++i) {
        if (keymap.keys[walk_keys[i].action] == keysym.scancode) walk_key(game, ctx, i, true);
    }
    int action = keymap_action_of(&keymap, keysym.scancode);
    if (action == KEYMAP_P1_PUNCH) {
        // The host decides the guest's punch; the guest asks until it shows.
        if (is_lan_guest(ctx) && local_fighter(game, ctx)->punchStage == 0) game->punchReport = LAN_PUNCH_REPORT_FRAMES;
        start_punch(local_fighter(game, ctx));
    }
    if (action == KEYMAP_P2_PUNCH && ctx->gameMode == MODE_LOCAL) start_punch(game->boxer2);
    if (action == KEYMAP_PAUSE) toggle_pause(game);
}

void run_rules(Game *game, const Context *ctx) {
    Fighter *b1 = game->boxer1;
    Fighter *b2 = game->boxer2;
    fighter_move(b1, b2, &ctx->ring);
    fighter_move(b2, b1, &ctx->ring);
    if (b1->punchStage <= 1) fighter_set_punching_arm(b1, b2->y);
    if (b2->punchStage <= 1) fighter_set_punching_arm(b2, b1->y);
    // Fighter 1's punch is applied first: in a same-frame exchange it wins.
    fighter_punch(b1, b2);
    fighter_punch(b2, b1);
    fighter_flex(b1, ctx->frameCount);
    fighter_flex(b2, ctx->frameCount);
    fighter_knock_back(b1);
    fighter_knock_back(b2);
    game_set_sides(b1, b2);
    game->remaining = game->endTime - wall_clock();
}

// The texts of the fight screen, each kept in its own slot from frame to
// frame: only the clock changes every second, the rest far more rarely, and
// making a text and its texture costs far more than drawing it.
enum TextSlot {
    TEXT_CLOCK,
    TEXT_SCORE_1,
    TEXT_SCORE_2,
    TEXT_PAUSE_TITLE,
    TEXT_PAUSE_SOUND,
    TEXT_PAUSE_SOUND_MISSING,
    TEXT_PAUSE_RESTART,
    TEXT_PAUSE_QUIT,
    TEXT_PAUSE_STATUS,
    TEXT_DISCONNECTING,
    TEXT_KEYS,
    TEXT_SLOTS
};

CachedText cached_texts[TEXT_SLOTS];

// The slot's texture showing `text` in `font` and `color`, made anew only when
// one of them changed. Null when it cannot be made; `failure` is then printed,
// every frame the text is wanted, as when it was made every frame.
const Texture *text_texture(TextSlot slot, const char *text, TTF_Font *font, SDL_Color color, const char *failure) {
    const Texture *texture = texture_cached_text(&cached_texts[slot], text, font, color);
    if (!texture && failure) std::puts(failure);
    return texture;
}

void release_texts() {
    for (CachedText &cached : cached_texts) texture_release_cached_text(&cached);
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

// The colour the renderer makes of the translucent ring over the background.
// It blends the same two colours at every pixel of the ring, so one pixel of a
// frame drawn the plain way tells it; later frames then need no blending for
// the ring at all. Known for one renderer and one ring, until the bout is left.
struct RingShade {
    SDL_Renderer *renderer;  // not owned; null until a frame was read
    SDL_Rect ring;
    SDL_Color color;
    int known;  // 0 when the renderer could not read its frame back
};

RingShade ring_shade;

void forget_ring_shade() { ring_shade = RingShade{}; }

bool ring_shade_tried(const Context *ctx) {
    return ring_shade.renderer == gRenderer && SDL_RectEquals(&ring_shade.ring, &ctx->ring);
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
void learn_ring_shade(const Context *ctx) {
    ring_shade.renderer = gRenderer;
    ring_shade.ring = ctx->ring;
    ring_shade.color = SDL_Color{0, 0, 0, 0};
    ring_shade.known = read_pixel(ctx->ring.x, ctx->ring.y, &ring_shade.color);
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
void draw_ground(const Context *ctx) {
    const bool tried = ring_shade_tried(ctx);
    if (!frame_is_plain_window(ctx->ring) || (tried && !ring_shade.known)) {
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
        learn_ring_shade(ctx);
        return;
    }
    clear_around_ring(ctx, ring_shade.color);
    // The plain drawing leaves the ring's colour set for whatever is drawn next.
    graphics_set_draw_color(ring_color);
}

// The clock's texture and where it goes; null when it cannot be made.
const Texture *place_timer(const Game *game, SDL_Rect *at) {
    const Context *ctx = context_get();
    char text[16];
    seconds_to_time(game->remaining, text, sizeof text);
    const Texture *clock =
        text_texture(TEXT_CLOCK, text, gFont, game_text_color, "Unable to load texture from text (Time)!");
    if (!clock) return nullptr;
    *at = SDL_Rect{static_cast<int>((ctx->windowWidth - clock->width) * 0.5),
                   static_cast<int>((ctx->windowHeight - clock->height) * 0.05),
                   clock->width,
                   clock->height};
    return clock;
}

// Boxer i's score texture and where it goes; null when it cannot be made.
const Texture *place_score(const Game *game, int i, SDL_Rect *at) {
    const Context *ctx = context_get();
    const Fighter *fighters[] = {game->boxer1, game->boxer2};
    const TextSlot slots[] = {TEXT_SCORE_1, TEXT_SCORE_2};
    const double centres[] = {0.25, 0.75};
    char text[16];
    std::snprintf(text, sizeof text, "%d", fighters[i]->score);
    const Texture *score =
        text_texture(slots[i], text, gFont, game_text_color, "Unable to load texture from text (Score)!");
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
// frame is drawn over it; known for one renderer, until the bout is left.
struct Veil {
    SDL_Color from;
    SDL_Color to;
};

constexpr int VEIL_COLOURS = 8;

struct VeilTable {
    SDL_Renderer *renderer;  // not owned; null while nothing is known
    int count;
    Veil veils[VEIL_COLOURS];
};

VeilTable veil_table;

bool same_color(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

void forget_veils() { veil_table = VeilTable{}; }

// What the veil makes of an opaque colour; 0 when the renderer cannot tell.
int veiled(SDL_Color from, SDL_Color *to) {
    if (veil_table.renderer != gRenderer) veil_table = VeilTable{gRenderer, 0, {}};
    for (int i = 0; i < veil_table.count; ++i) {
        if (same_color(veil_table.veils[i].from, from)) {
            *to = veil_table.veils[i].to;
            return 1;
        }
    }
    if (veil_table.count == VEIL_COLOURS || from.a != SDL_ALPHA_OPAQUE) return 0;
    const SDL_Rect probe = {0, 0, 1, 1};
    graphics_fill_opaque(from, &probe, 1);
    graphics_set_draw_color(ring_color);
    SDL_RenderFillRect(gRenderer, &probe);
    if (!read_pixel(probe.x, probe.y, to)) return 0;
    veil_table.veils[veil_table.count++] = Veil{from, *to};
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

bool veiled_colours(const Game *game, const Context *ctx, VeiledColours *colours) {
    if (!frame_is_plain_window(ctx->ring) || !ring_shade_tried(ctx) || !ring_shade.known) return false;
    if (!fighter_inside(game->boxer1, ctx) || !fighter_inside(game->boxer2, ctx)) return false;
    SDL_Rect at{};
    SDL_Rect overlap{};
    if (place_timer(game, &at) && SDL_IntersectRect(&at, &ctx->ring, &overlap)) return false;
    for (int i = 0; i < 2; ++i) {
        if (place_score(game, i, &at) && SDL_IntersectRect(&at, &ctx->ring, &overlap)) return false;
    }
    return veiled(ring_shade.color, &colours->ring) && veiled(ring_outline_color, &colours->outline) &&
           veiled(*game->boxer1->color, &colours->boxer1) && veiled(*game->boxer2->color, &colours->boxer2);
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
// frame would. What the last frame showed, item by item:
struct SceneItem {
    SDL_Rect box;   // the pixels the item covers
    char what[96];  // what it shows there, in a form that changes whenever its pixels would
};

constexpr int SCENE_ITEMS = 2 * FIGHTER_BANDS + 3;  // two boxers in bands, the clock and two scores
constexpr int SCENE_CLOCK = 2 * FIGHTER_BANDS;

struct Scene {
    SDL_Renderer *renderer;  // not owned; null when the window holds no bout frame to build on
    SDL_Rect ring;
    int outputW, outputH;
    int keysHint;     // the line of keys under the ring, shown for a few seconds: such frames are drawn whole
    char veiled[64];  // the pause menu or notice over the scene, "" for none
    SceneItem items[SCENE_ITEMS];
};

Scene last_scene;

void forget_scene() { last_scene = Scene{}; }

bool renderer_keeps_pixels() {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(gRenderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// A boxer as its three bands, so a punch redraws the arm that moved and not the whole boxer.
void describe_boxer(const Fighter *f, const Context *ctx, SceneItem items[FIGHTER_BANDS]) {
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

void describe_text(const Texture *texture, const SDL_Rect &at, const char *text, SceneItem *item) {
    item->box = texture ? at : SDL_Rect{0, 0, 0, 0};
    std::snprintf(
        item->what, sizeof item->what, "%p %s", texture ? static_cast<const void *>(texture->texture) : nullptr, text);
}

// The items of the bout frame now due.
void describe_scene(const Game *game, const Context *ctx, Scene *scene) {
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
    describe_text(clock, at, cached_texts[TEXT_CLOCK].text, &scene->items[SCENE_CLOCK]);
    for (int i = 0; i < 2; ++i) {
        const Texture *score = place_score(game, i, &at);
        describe_text(score, at, cached_texts[TEXT_SCORE_1 + i].text, &scene->items[SCENE_CLOCK + 1 + i]);
    }
}

bool same_frame_of(const Scene &a, const Scene &b) {
    return a.renderer && a.renderer == b.renderer && a.outputW == b.outputW && a.outputH == b.outputH &&
           SDL_RectEquals(&a.ring, &b.ring) && !a.keysHint && !b.keysHint && std::strcmp(a.veiled, b.veiled) == 0;
}

bool same_item(const SceneItem &a, const SceneItem &b) {
    return SDL_RectEquals(&a.box, &b.box) && std::strcmp(a.what, b.what) == 0;
}

// Everything a bout frame shows, as text; 0 when it does not fit in `size`.
int scene_signature(const Scene &scene, char *text, size_t size) {
    int used = std::snprintf(text,
                             size,
                             "bout %d %d %d %d %d [%s]",
                             scene.ring.x,
                             scene.ring.y,
                             scene.ring.w,
                             scene.ring.h,
                             scene.keysHint,
                             scene.veiled);
    for (const SceneItem &item : scene.items) {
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
void draw_over_ground(const Game *game, const Context *ctx, const SDL_Rect *box = nullptr) {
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
void draw_scene(const Game *game, const Context *ctx) {
    draw_ground(ctx);
    draw_over_ground(game, ctx);
}

// The ground as fills, which the clip rectangle bounds (a clear ignores it).
// Opaque colours blended give themselves; on the software renderer a blended
// fill of a small box also costs less than its unblended fill, which streams
// past the cache and pays for every part-filled line.
void fill_ground(const Context *ctx) {
    SDL_Rect strips[4];
    const int count = strips_around_ring(ctx->ring, strips);
    graphics_set_draw_color(ring_shade.color);
    SDL_RenderFillRect(gRenderer, &ctx->ring);
    graphics_set_draw_color(game_bg_color);
    if (count > 0) SDL_RenderFillRects(gRenderer, strips, count);
    graphics_set_draw_color(ring_color);
}

long area(const SDL_Rect &r) { return r.w > 0 && r.h > 0 ? static_cast<long>(r.w) * r.h : 0; }

// Draws only what changed since the last frame, when the renderer kept that
// frame and nothing else changed; 0 when the frame must be drawn whole.
int redraw_changes(const Game *game, const Context *ctx, const Scene &now) {
    if (!same_frame_of(last_scene, now) || now.veiled[0] != '\0' || !frame_is_plain_window(ctx->ring) ||
        !ring_shade_tried(ctx) || !ring_shade.known) {
        return 0;
    }
    for (int i = 0; i < SCENE_ITEMS; ++i) {
        const SceneItem &was = last_scene.items[i];
        const SceneItem &is = now.items[i];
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
            fill_ground(ctx);
            draw_over_ground(game, ctx, box);
            SDL_RenderSetClipRect(gRenderer, nullptr);
        }
    }
    graphics_set_draw_color(ring_color);
    return 1;
}

}  // namespace

int gameKeysHintShown = 0;

void game_load(Game *game) {
    Context *ctx = context_get();
    game->remaining = ctx->fightTime;
    game->endTime = wall_clock() + game->remaining;

    uint16_t color1 = ctx->fighter1Color;
    uint16_t color2 = ctx->fighter2Color;
    if (is_lan(ctx)) {
        color1 = netInfo.fighter1Color;
        color2 = netInfo.fighter2Color;
    }
    game->boxer1 = fighter_new(&commet_texture, FIGHTER1_UNIT_X, FIGHTER1_UNIT_Y, 0, color1);
    game->boxer2 = fighter_new(&commet_texture, FIGHTER2_UNIT_X, FIGHTER2_UNIT_Y, 1, color2);

    if (ctx->gameMode == MODE_CPU) {
        game->cpu = static_cast<CpuLogic *>(std::malloc(sizeof(CpuLogic)));
        if (!game->cpu) {
            std::puts("Could not allocate memory for the computer opponent!");
            std::exit(1);
        }
        cpu_logic_init(game->cpu);
        game->cpu->difficulty = ctx->difficulty;
    }

    game->distance = 0;
    game->running = 1;
    game->pauseState = PAUSE_RUNNING;
    game->pauseItem = PAUSE_ITEM_SOUND;
    game->endScreenAt = 0;
    game->keysHintUntil = 0;
    if (!gameKeysHintShown) {
        gameKeysHintShown = 1;
        game->keysHintUntil = SDL_GetTicks() + GAME_KEYS_HINT_MS;
    }
    for (int32_t &presses : game->pressesSeen) presses = 0;
    game->punchReport = 0;
}

void game_handle_input(Game *game) {
    Context *ctx = context_get();
    while (SDL_PollEvent(&ctx->event)) {
        // Once the bout has ended nothing may change it, the close request included.
        if (!game->running) continue;
        const SDL_Event &event = ctx->event;
        if (event.type == SDL_QUIT) {
            state_request(STATE_QUIT);
            return;
        }
        if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.repeat == 0) {
            handle_key(game, ctx, event.key.keysym, event.type == SDL_KEYDOWN);
        }
    }
    if (is_lan_guest(ctx) && net_validate_ip4(netInfo.peerIp)) lan_fight_send_keys(game);
}

void game_update(Game *game) {
    Context *ctx = context_get();
    uint32_t ticks = SDL_GetTicks();
    bool lan = is_lan(ctx);

    if (lan && netInfo.heartbeat + NET_PEER_SILENCE_MS < ticks) {
        game_request_end(game);
        net_reset_peer_info();
    }

    bool frozen = game->pauseState != PAUSE_RUNNING || (lan && netInfo.heartbeat + PEER_FREEZE_MS < ticks);
    if (frozen) {
        // Slide the end of the countdown along so no time passes while paused or frozen.
        game->endTime = wall_clock() + game->remaining;
    } else {
        game_check_for_end(game);
        if (!game->running && wall_clock() > game->endScreenAt) {
            game_request_end(game);
            return;
        }
        bool cpu = ctx->gameMode == MODE_CPU && game->running;
        if (cpu) {
            cpu_logic_check_state(game->cpu, game->boxer2, game->boxer1, game->distance);
            cpu_logic_state_intructions(game->cpu, game->boxer2);
        }
        // The guest only shows what the host's state messages say.
        if (!is_lan_guest(ctx)) run_rules(game, ctx);
        if (cpu) game->distance = game_opponents_distance_x(game->boxer1, game->boxer2);
    }

    if (is_lan_host(ctx) && net_validate_ip4(netInfo.peerIp)) lan_fight_send_state(game);
}

void game_check_for_end(Game *game) {
    if (!game->running) return;
    if (game->boxer1->score < WINNING_SCORE && game->boxer2->score < WINNING_SCORE && game->remaining > 0) return;
    game->running = 0;
    game->endScreenAt = wall_clock() + END_SCREEN_DELAY_S;
    game->boxer1->velX = 0;
    game->boxer1->velY = 0;
    game->boxer2->velX = 0;
    game->boxer2->velY = 0;
    sounds_play(gBell);
}

void game_set_sides(Fighter *first, Fighter *second) {
    if (first->punchStage != 0 || second->punchStage != 0) return;
    int32_t c1 = fighter_get_collision_x(first);
    int32_t c2 = fighter_get_collision_x(second);
    // The shift by a body's width keeps each body box in place and only mirrors the picture.
    int32_t shift = FIGHTER_BODY_UNITS * context_get()->unitWidth;
    if (first->side == 0 && c1 > c2) {
        first->side = 1;
        fighter_set_x(first, -shift);
        second->side = 0;
        fighter_set_x(second, shift);
    } else if (first->side == 1 && c1 < c2) {
        first->side = 0;
        fighter_set_x(first, shift);
        second->side = 1;
        fighter_set_x(second, -shift);
    }
}

int32_t game_opponents_distance_x(const Fighter *first, const Fighter *second) {
    int32_t units = (fighter_get_collision_x(first) - fighter_get_collision_x(second)) / context_get()->unitWidth;
    return std::abs(units) - FIGHTER_BODY_UNITS;
}

int32_t game_key_layout(const Game *game) {
    return game->pauseState != PAUSE_RUNNING ? INPUT_LAYOUT_PAUSE : INPUT_LAYOUT_FIGHT;
}

void game_request_end(const Game *game) {
    const bool lost = is_lan(context_get()) && netInfo.heartbeat + NET_PEER_SILENCE_MS < SDL_GetTicks();
    const FightResult result = {game->boxer1->score, game->boxer2->score, lost ? 1 : 0};
    state_request_end(&result);
}

void game_unload(Game *game) {
    release_texts();
    forget_ring_shade();
    forget_veils();
    forget_scene();
    fighter_free(&game->boxer1);
    fighter_free(&game->boxer2);
    std::free(game->cpu);
    game->cpu = nullptr;
}

namespace {

// The pause menu over the scene; `veil` lays the translucent ring over what is drawn before it.
void draw_pause_menu(const Game *game, bool veil) {
    const Context *ctx = context_get();
    const double W = ctx->windowWidth;
    const double H = ctx->windowHeight;

    // A second translucent layer all but hides the fighters behind the menu.
    if (veil) fill_ring();

    const Texture *title = text_texture(TEXT_PAUSE_TITLE,
                                        "Game Paused",
                                        gFontBigger,
                                        text_color_dark,
                                        "Unable to load texture from text (Pause title)!");
    if (title) draw_centred_text(title, 0.2);
    const char *soundText = sounds_on() ? "Sound: On" : "Sound: Off";
    const Texture *sound = text_texture(
        TEXT_PAUSE_SOUND, soundText, gFont, text_color_dark, "Unable to load texture from text (pause sound)!");
    if (sound) draw_centred_text(sound, 0.4);
    // Without a sound device, why the row says off, under it while it is selected.
    if (sound && ctx->soundMissing && game->pauseItem == PAUSE_ITEM_SOUND) {
        const Texture *why =
            text_texture(TEXT_PAUSE_SOUND_MISSING, SOUNDS_MISSING_TEXT, gFontSmaller, text_color_dark, nullptr);
        if (why) {
            texture_render(why,
                           static_cast<int>(W * 0.5 - why->width * 0.5),
                           static_cast<int>(H * 0.4) + sound->height,
                           nullptr,
                           nullptr);
        }
    }
    const Texture *restart = text_texture(TEXT_PAUSE_RESTART, "Restart", gFont, text_color_dark, nullptr);
    if (restart) {
        // The kept texture must show faded only while this is a LAN fight.
        SDL_SetTextureAlphaMod(restart->texture, is_lan(ctx) ? FADED_ALPHA : SDL_ALPHA_OPAQUE);
        draw_centred_text(restart, 0.5);
    }
    int quitHeight = 0;
    const Texture *quit = text_texture(TEXT_PAUSE_QUIT, "Quit", gFont, text_color_dark, nullptr);
    if (quit) {
        quitHeight = quit->height;
        draw_centred_text(quit, 0.6);
    }

    const double arrowWidth = W * 0.05;
    const SDL_Rect arrow = {0, 0, static_cast<int>(arrowWidth), quitHeight};
    int rowY = static_cast<int>(H * (0.4 + 0.1 * (game->pauseItem - 1)));
    texture_render(&to_right_menu_arrow, static_cast<int>(W * 0.25), rowY, nullptr, &arrow);
    texture_render(&to_left_menu_arrow, static_cast<int>(W * 0.75 - arrowWidth), rowY, nullptr, &arrow);

    game_render_keys_line(text_color_dark, static_cast<int>(H * 0.7));

    char status[32] = "";
    if (game->pauseState == PAUSED_HERE) {
        std::snprintf(status, sizeof status, "Press ESC to resume");
    } else if (game->pauseState == PAUSED_BY_OTHER) {
        std::snprintf(status, sizeof status, "Paused by %.10s", netInfo.peerUsername);
    }
    if (status[0] == '\0') return;
    const Texture *line = text_texture(TEXT_PAUSE_STATUS, status, gFont, text_color_red, nullptr);
    if (line) draw_centred_text(line, 0.8);
}

// The notice of a silent peer over the scene; `veil` as for the pause menu.
void draw_disconnecting(bool veil) {
    if (veil) fill_ring();
    const Texture *notice = text_texture(TEXT_DISCONNECTING,
                                         "Disconnecting",
                                         gFont,
                                         text_color_red,
                                         "Unable to load texture from text (peer disconnected)!");
    if (notice) draw_centred_text(notice, 0.5);
}

// The keys of the first bout of a run, under the ring for its first seconds.
void draw_keys_hint(const Context *ctx) {
    const int ringBottom = ctx->ring.y + ctx->ring.h;
    const int lineY = ringBottom + (ctx->windowHeight - ringBottom - TTF_FontHeight(gFontSmaller)) / 2;
    game_render_keys_line(game_text_color, lineY);
}

}  // namespace

void game_render(Game *game) {
    const Context *ctx = context_get();
    const bool paused = game->pauseState != PAUSE_RUNNING;
    const bool silent = is_lan(ctx) && netInfo.heartbeat + PEER_FREEZE_MS < SDL_GetTicks();
    // Under the ring, so it never hides a boxer; the pause menu shows the same line.
    const bool keysHint = game->keysHintUntil != 0 && !paused && SDL_GetTicks() < game->keysHintUntil;
    Scene now{};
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
        if (keysHint) draw_keys_hint(ctx);
        last_scene = now;
        graphics_present();
        return;
    }
    // A veiled frame is drawn whole: the next frame cannot build on it.
    forget_scene();
    // Learning a veiled colour draws a pixel into the frame, so only a frame
    // about to be drawn over it may learn one.
    VeiledColours colours{};
    // Two veils at once (a silent peer over the pause menu) are rare enough to draw plainly.
    const bool veil = paused != silent && veiled_colours(game, ctx, &colours);
    if (veil) {
        draw_veiled_scene(game, ctx, colours);
        game_render_timer(game);
        game_render_score(game);
    } else {
        draw_scene(game, ctx);
    }
    if (keysHint) draw_keys_hint(ctx);
    if (paused) draw_pause_menu(game, !veil);
    if (silent) draw_disconnecting(!veil);
    graphics_present();
}

void game_render_timer(const Game *game) {
    SDL_Rect at{};
    const Texture *clock = place_timer(game, &at);
    if (clock) texture_render(clock, at.x, at.y, nullptr, nullptr);
}

void game_render_score(const Game *game) {
    for (int i = 0; i < 2; ++i) {
        SDL_Rect at{};
        const Texture *score = place_score(game, i, &at);
        if (score) texture_render(score, at.x, at.y, nullptr, nullptr);
    }
}

void game_render_pause_menu(const Game *game) { draw_pause_menu(game, true); }

void game_render_disconnecting() { draw_disconnecting(true); }

void game_render_keys_line(SDL_Color color, int y) {
    const Context *ctx = context_get();
    char text[96];
    // Two players share this keyboard only in "2 Player"; otherwise this machine drives one boxer.
    keymap_hint_text(&keymap, ctx->gameMode == MODE_LOCAL ? 2 : 1, text, sizeof text);
    const Texture *line = text_texture(TEXT_KEYS, text, gFontSmaller, color, nullptr);
    if (line) texture_render(line, static_cast<int>((ctx->windowWidth - line->width) * 0.5), y, nullptr, nullptr);
}
