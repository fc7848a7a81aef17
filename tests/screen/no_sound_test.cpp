// tests/screen/no_sound_test.cpp — a machine without sound: start-up goes on silent, the menus show sound off and why.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "fight/game.hpp"
#include "media/graphics.hpp"
#include "media/sounds.hpp"
#include "screens/options_menu.hpp"
#include "support/screen_fixture.hpp"

namespace {

using Frame = std::vector<uint32_t>;

constexpr int W = 800;
constexpr int H = 640;
constexpr const char *NO_DRIVER = "no-such-driver";

bool same_rgb(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Pixels of the text's box at (x, y) where the frame disagrees with the text in `color`:
// ink not in that colour, or that colour outside the ink. Independent of what lies behind.
int ink_mismatches(const Frame &frame, const char *text, TTF_Font *font, SDL_Color color, int x, int y) {
    SDL_Surface *surface = TTF_RenderText_Solid(font, text, SDL_Color{255, 255, 255, 255});
    if (!surface) return -1;
    int wrong = 0;
    SDL_LockSurface(surface);
    for (int j = 0; j < surface->h; ++j) {
        const Uint8 *row = static_cast<const Uint8 *>(surface->pixels) + j * surface->pitch;
        for (int i = 0; i < surface->w; ++i) {
            if (same_rgb(fixture_pixel(frame, x + i, y + j), color) != (row[i] != 0)) ++wrong;
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return wrong;
}

int centred_x(const char *text, TTF_Font *font) {
    int width = 0;
    TTF_SizeText(font, text, &width, nullptr);
    return (W - width) / 2;
}

// The game in-process with SDL_AUDIODRIVER naming a driver, as a session's
// environment may; no sound server is reachable, whatever runs on this machine.
class NoSound : public ::testing::Test {
  protected:
    void SetUp() override { setenv("PULSE_SERVER", "unix:/nonexistent/kanvel-test/pulse", 1); }
    void TearDown() override {
        if (started) fixture_stop();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("PULSE_SERVER");
    }
    ::testing::AssertionResult start(const char *driver) {
        if (started) fixture_stop();
        setenv("SDL_AUDIODRIVER", driver, 1);
        started = fixture_start(W, H) == 1;
        if (!started) return ::testing::AssertionFailure() << "start-up failed with driver " << driver;
        return ::testing::AssertionSuccess();
    }
    void enter(int32_t state) {
        context_state_machine()->nextState = state;
        state_change(context_state_machine());
    }
    bool started = false;
};

}  // namespace

TEST_F(NoSound, StartUpGoesOnSilentWhenTheDriverCannotStart) {
    struct Case {
        const char *driver;
        uint8_t missing;
    };
    const Case cases[] = {{"pulseaudio", 1}, {NO_DRIVER, 1}, {"dummy", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.driver);
        ASSERT_TRUE(start(c.driver));
        const Context *ctx = context_get();
        EXPECT_EQ(ctx->soundMissing, c.missing);
        // The player's choice stays as it was; only this machine cannot play it.
        EXPECT_EQ(ctx->soundOn, 1);
        EXPECT_EQ(sounds_on(), c.missing ? 0 : 1);
        // The files were loaded all the same, so a broken install is still told apart.
        EXPECT_NE(gPunchHit, nullptr);
        EXPECT_NE(gPunch, nullptr);
        EXPECT_NE(gBell, nullptr);
        sounds_play(gBell);
        EXPECT_EQ(Mix_Playing(-1), c.missing ? 0 : 1);
        Mix_HaltChannel(-1);
    }
}

TEST_F(NoSound, WithoutAMixerTheSoundFilesAreStillChecked) {
    ASSERT_TRUE(start(NO_DRIVER));
    sounds_unload();
    // As if even the silent driver had failed.
    Mix_CloseAudio();
    ASSERT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(sounds_load(), 1);
    EXPECT_EQ(gBell, nullptr);
    sounds_play(gBell);  // nothing to play, and nothing breaks

    // The same files with one of them broken, read from a folder of their own.
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/kvNoSound.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const fs::path here = fs::current_path();
    fs::create_directories(dir / "assets");
    for (const char *name : {"hit.wav", "end.wav"}) fs::copy_file(here / "assets" / name, dir / "assets" / name);
    std::FILE *broken = std::fopen((dir / "assets" / "miss.wav").c_str(), "wb");
    ASSERT_NE(broken, nullptr);
    std::fputs("RIFF", broken);
    std::fclose(broken);
    fs::current_path(dir);
    EXPECT_EQ(sounds_load(), 0);
    fs::current_path(here);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

TEST_F(NoSound, TheOptionsSoundRowShowsOffAndWhyAndKeepsTheChoice) {
    ASSERT_TRUE(start(NO_DRIVER));
    enter(STATE_OPTIONS);
    constexpr int soundY = 192;
    const int whyY = soundY + TTF_FontHeight(gFont);
    const SDL_Rect whyBand = {0, whyY, W, TTF_FontHeight(gFontSmaller)};
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press == 0 ? "on entry" : "after Return on the sound row");
        fixture_run_frames(1);
        Frame frame = fixture_read_frame();
        EXPECT_EQ(fixture_text_mismatches(frame, "Sound: Off", gFont, text_color_dark, -1, soundY), 0);
        EXPECT_EQ(fixture_text_mismatches(frame, SOUNDS_MISSING_TEXT, gFontSmaller, text_color_dark, -1, whyY), 0);
        EXPECT_EQ(context_get()->soundOn, 1);
        fixture_push_key(SDLK_RETURN);
    }
    fixture_push_key(SDLK_DOWN);
    fixture_run_frames(1);
    EXPECT_EQ(fixture_drawn_in(fixture_read_frame(), whyBand).w, 0) << "the reason stays once the row is left";
}

TEST_F(NoSound, ThePauseMenuSoundRowShowsOffAndWhyAndKeepsTheChoice) {
    ASSERT_TRUE(start(NO_DRIVER));
    context_get()->gameMode = MODE_LOCAL;
    enter(STATE_GAME);
    fixture_push_key(SDLK_ESCAPE);
    constexpr int soundY = 256;
    const int whyY = soundY + TTF_FontHeight(gFont);
    auto why_shown = [&](const Frame &frame) {
        const int x = centred_x(SOUNDS_MISSING_TEXT, gFontSmaller);
        return ink_mismatches(frame, SOUNDS_MISSING_TEXT, gFontSmaller, text_color_dark, x, whyY) == 0;
    };
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press == 0 ? "on pausing" : "after Return on the sound row");
        fixture_run_frames(1);
        Frame frame = fixture_read_frame();
        EXPECT_EQ(ink_mismatches(frame, "Sound: Off", gFont, text_color_dark, centred_x("Sound: Off", gFont), soundY),
                  0);
        EXPECT_TRUE(why_shown(frame));
        EXPECT_EQ(context_get()->soundOn, 1);
        fixture_push_key(SDLK_RETURN);
    }
    fixture_push_key(SDLK_DOWN);
    fixture_run_frames(1);
    Frame frame = fixture_read_frame();
    EXPECT_FALSE(why_shown(frame)) << "the reason stays once the row is left";
    const SDL_Rect band = {0, whyY, W, TTF_FontHeight(gFontSmaller)};
    EXPECT_EQ(fixture_find_color(frame, text_color_dark, band).w, 0);
}
