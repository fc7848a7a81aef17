// tests/support/screen_fixture.cpp
#include "support/screen_fixture.hpp"

#include <cstdio>
#include <cstring>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include <cstdint>
#include "app/main.hpp"
#include "media/graphics.hpp"
#include "media/sounds.hpp"

namespace {

// Starts the game inside the test process, feeds it input through SDL's event queue, runs its own
// frames and checks the pixels read back. A test calls fixture_start first, because the frame
// helpers take their width from the context it builds, and fixture_stop last. This flag records
// that context_init succeeded, so fixture_stop can also clean up after a start that failed
// halfway.
int contextBuilt = 0;

}  // namespace

// Returns 0 at the first step that fails and undoes nothing itself; fixture_stop does that. The
// context is reset first so that no setting from an earlier test carries over.
int fixture_start(int width, int height) {
    context = Context{};
    screen_width = width;
    screen_height = height;
    if (!init()) return 0;
    if (!context_init()) return 0;
    // Set before the graphics and sounds load, so a failure in either still gets its context torn
    // down.
    contextBuilt = 1;
    if (!graphics_load()) return 0;
    if (!sounds_load()) return 0;
    // Enter the first screen as the main loop does before its first frame.
    state_change(context_state_machine());
    return 1;
}

void fixture_stop() {
    // The context goes while the window and renderer still exist. The current screen's unload runs
    // in here.
    if (contextBuilt) context_teardown();
    contextBuilt = 0;
    close_sdl_window();
}

void fixture_choose_renderer(bool software) {
    // SDL reads these hints when it creates the renderer and the window surface, so the choice has
    // to be made before fixture_start.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, software ? "software" : "");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, software ? "0" : "");
}

void fixture_settle_window() {
    SDL_PumpEvents();
    // Pumping first brings pending window events into the queue so that they are dropped too. Keys
    // already pushed are lost as well, so settle before pushing input.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Delay(FRAME_SETTLE_MS + 100);
}

std::vector<uint32_t> fixture_read_frame() {
    const Context *ctx = context_get();
    // One packed value per pixel, row by row from the top left, with a pitch of four bytes times
    // the width.
    std::vector<uint32_t> pixels(static_cast<size_t>(ctx->windowWidth) * ctx->windowHeight);
    SDL_RenderReadPixels(gRenderer, nullptr, SDL_PIXELFORMAT_RGBA8888, pixels.data(), ctx->windowWidth * 4);
    return pixels;
}

SDL_Color fixture_pixel(const std::vector<uint32_t> &frame, int x, int y) {
    // Red sits in the top byte: 0xFF8000FF gives r 255, g 128, b 0, a 255. In an 800-wide frame,
    // (3, 2) is index 1603. The point must lie inside the window.
    uint32_t p = frame[static_cast<size_t>(y) * context_get()->windowWidth + x];
    return SDL_Color{
        static_cast<Uint8>(p >> 24), static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p)};
}

void fixture_push_key_event(Uint32 type, SDL_Keycode key, int repeat, Uint16 mod) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = static_cast<Uint8>(repeat);
    event.key.keysym.sym = key;
    // The position follows from the key under SDL's current layout, so code that reads either one
    // sees a matching pair.
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

void fixture_push_key(SDL_Keycode key, bool release) {
    fixture_push_key_event(SDL_KEYDOWN, key);
    if (release) fixture_push_key_event(SDL_KEYUP, key);
}

void fixture_push_text(const char *text) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_TEXTINPUT;
    // SDL's text field holds 32 bytes, so longer text is cut to 31 and its terminator.
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
    SDL_PushEvent(&event);
}

void fixture_run_frames(int frames) {
    const StateMachine *machine = context_state_machine();
    // The state is checked before each frame, so a quit requested in one frame stops the run
    // before the next.
    for (int i = 0; i < frames && machine->currentState != STATE_QUIT; ++i) main_frame();
}

SDL_Rect fixture_find_color(const std::vector<uint32_t> &frame, SDL_Color color, SDL_Rect area) {
    // The minimums start past the area and the maximums at -1, so the first match sets all four.
    // Alpha is not compared.
    int minX = area.x + area.w, minY = area.y + area.h, maxX = -1, maxY = -1;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            SDL_Color c = fixture_pixel(frame, x, y);
            if (c.r == color.r && c.g == color.g && c.b == color.b) {
                if (x < minX) minX = x;
                if (y < minY) minY = y;
                if (x > maxX) maxX = x;
                if (y > maxY) maxY = y;
            }
        }
    }
    if (maxX < 0) return SDL_Rect{0, 0, 0, 0};
    // Both edges are inclusive: matches from column 10 to 14 give a width of 5.
    return SDL_Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

// The reverse of fixture_find_color: the box round everything that is not the background colour. A
// width of 0 means nothing was drawn there.
SDL_Rect fixture_drawn_in(const std::vector<uint32_t> &frame, SDL_Rect area, SDL_Color background) {
    int minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            SDL_Color c = fixture_pixel(frame, x, y);
            if (c.r == background.r && c.g == background.g && c.b == background.b) continue;
            if (x < minX) minX = x;
            if (y < minY) minY = y;
            if (x > maxX) maxX = x;
            if (y > maxY) maxY = y;
        }
    }
    if (maxX < 0) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

// Draws the texture alone on the background and counts the pixels of its rectangle where the frame
// differs; -1 means there is no texture to draw. This overwrites the renderer's contents, so the
// frame must have been read beforehand.
int fixture_texture_mismatches(const std::vector<uint32_t> &frame, const Texture *texture, int x, int y,
                               SDL_Color background) {
    if (!texture->texture) return -1;
    // Drawn over whatever the screen left: the screen's next frame is drawn whole.
    graphics_forget_frame();
    graphics_set_draw_color(background);
    SDL_RenderClear(gRenderer);
    texture_render(texture, x, y, nullptr, nullptr);
    std::vector<uint32_t> reference = fixture_read_frame();
    const int width = context_get()->windowWidth;
    int count = 0;
    // Transparent pixels count too, so the frame must show the plain background behind the
    // texture. The rectangle has to fit inside the window.
    for (int row = y; row < y + texture->height; ++row) {
        for (int col = x; col < x + texture->width; ++col) {
            size_t at = static_cast<size_t>(row) * width + col;
            if (frame[at] != reference[at]) ++count;
        }
    }
    return count;
}

int fixture_text_mismatches(const std::vector<uint32_t> &frame, const char *text, TTF_Font *font, SDL_Color color,
                            int x, int y, SDL_Color background) {
    Texture texture{};
    texture_load_from_rendered_text(text, &texture, font, color);
    if (!texture.texture) return -1;
    // A negative x asks for centred text: 200 pixels wide in an 800-pixel window starts at 300.
    if (x < 0) x = (context_get()->windowWidth - texture.width) / 2;
    int count = fixture_texture_mismatches(frame, &texture, x, y, background);
    texture_destroy(&texture);
    return count;
}

::testing::AssertionResult fixture_same_pixels(const std::vector<uint32_t> &plain, const std::vector<uint32_t> &game,
                                               SDL_Rect area) {
    if (plain.size() != game.size()) return ::testing::AssertionFailure() << "areas of different sizes";
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] == game[i]) continue;
        if (differing == 0) first = i;
        ++differing;
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    char where[160];
    // Both vectors hold just the area's pixels, so the index is turned back into window
    // coordinates: index 25 in an area 10 wide at (100, 50) is (105, 52).
    std::snprintf(where,
                  sizeof where,
                  "%zu pixels differ; the first at (%d, %d): plain %08x, game %08x",
                  differing,
                  area.x + static_cast<int>(first % area.w),
                  area.y + static_cast<int>(first / area.w),
                  plain[first],
                  game[first]);
    return ::testing::AssertionFailure() << where;
}

void fixture_expect_arrows(const std::vector<uint32_t> &frame, const int *lineY, int count, int selected, int width,
                           int height) {
    // The arrow images' size; they keep a small transparent margin round the shape.
    constexpr int ARROW_W = 40;
    constexpr int ARROW_MARGIN = 4;
    const int windowW = context_get()->windowWidth;
    // Left edge of the centred column. With a window of 800 and a width of 200 it is 300, so the
    // arrow images start at 240 and 520, each 20 pixels clear of the column.
    const int half = (windowW - width) / 2;
    const int rightX = half - ARROW_W * 3 / 2;
    const int leftX = half + width + ARROW_W / 2;
    for (int n = 0; n < count; ++n) {
        const int line = lineY[n];
        // The band reaches 8 pixels above and below the line, so a misplaced arrow is measured
        // rather than cut off. Lines must be far enough apart that it misses a neighbour's arrow.
        const int top = line - ARROW_MARGIN * 2;
        const int tall = height + ARROW_MARGIN * 4;
        // Each search runs out to the window's edge, so anything stray beside the arrow widens the
        // box and fails the checks.
        SDL_Rect before = fixture_drawn_in(frame, SDL_Rect{0, top, rightX + ARROW_W, tall});
        SDL_Rect after = fixture_drawn_in(frame, SDL_Rect{leftX, top, windowW - leftX, tall});
        if (n != selected) {
            EXPECT_EQ(before.w, 0) << "stray arrow on line " << n + 1;
            EXPECT_EQ(after.w, 0) << "stray arrow on line " << n + 1;
            continue;
        }
        const SDL_Rect arrows[2] = {before, after};
        const int starts[2] = {rightX, leftX};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "right-pointing arrow" : "left-pointing arrow");
            // Each side of the shape may sit up to 4 pixels inside its image: for a start of 240,
            // the left edge falls in 240 to 244 and the right in 276 to 280.
            EXPECT_GE(arrows[i].x, starts[i]);
            EXPECT_LE(arrows[i].x, starts[i] + ARROW_MARGIN);
            EXPECT_LE(arrows[i].x + arrows[i].w, starts[i] + ARROW_W);
            EXPECT_GE(arrows[i].x + arrows[i].w, starts[i] + ARROW_W - ARROW_MARGIN);
            EXPECT_GE(arrows[i].y, line);
            EXPECT_LE(arrows[i].y, line + ARROW_MARGIN);
            EXPECT_LE(arrows[i].y + arrows[i].h, line + height);
            EXPECT_GE(arrows[i].y + arrows[i].h, line + height - ARROW_MARGIN);
        }
    }
}
