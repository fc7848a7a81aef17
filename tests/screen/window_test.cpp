// tests/screen/window_test.cpp — a resized window: the frame keeps its layout scaled between bars, and the size is kept
// once it settles.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/context.hpp"
#include "media/input.hpp"
#include "app/main.hpp"
#include "media/settings.hpp"
#include "support/screen_fixture.hpp"

namespace {

std::string settings_text() {
    char path[SETTINGS_PATH_SIZE];
    if (!settings_path(path, sizeof path)) return "";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WindowTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        char path[SETTINGS_PATH_SIZE];
        ASSERT_EQ(settings_path(path, sizeof path), 1);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        testing::internal::CaptureStdout();
        settings_load();
        settings_watch();
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        settings_forget();
        ScreenTest::TearDown();
    }
};

}  // namespace

TEST_F(WindowTest, TheFrameKeepsItsLayoutInAResizedWindow) {
    const Context *ctx = context_get();
    EXPECT_EQ(input_frame_is_scaled(), 0);
    SDL_SetWindowSize(gWindow, 1200, 800);
    SDL_PumpEvents();
    EXPECT_EQ(input_frame_is_scaled(), 1);
    // The screens go on laying out for the size the window opened with.
    fixture_run_frames(2);
    EXPECT_EQ(ctx->windowWidth, 800);
    EXPECT_EQ(ctx->windowHeight, 640);
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(gRenderer, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 640);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(gRenderer, &viewport);
    float scaleX = 0, scaleY = 0;
    SDL_RenderGetScale(gRenderer, &scaleX, &scaleY);
    EXPECT_FLOAT_EQ(scaleX, 1.25f);
    EXPECT_FLOAT_EQ(scaleY, 1.25f);
    // 800 x 640 at 1.25 is 1000 x 800: bars of 100 pixels left and right.
    EXPECT_EQ(viewport.x * scaleX, 100.0f);
    EXPECT_EQ(viewport.y, 0);
}

TEST_F(WindowTest, TheSizeIsKeptOnceItSettles) {
    SDL_SetWindowSize(gWindow, 900, 700);
    settings_frame();
    SDL_SetWindowSize(gWindow, 1000, 720);
    settings_frame();
    EXPECT_EQ(settings_text(), "") << "a window still being dragged is not written";
    SDL_Delay(SETTINGS_RESIZE_SETTLE_MS + 50);
    settings_frame();
    std::string text = settings_text();
    EXPECT_NE(text.find("window_width = 1000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("window_height = 720\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("window_width = 900"), std::string::npos) << text;

    // A size not yet settled when the game closes is kept all the same.
    SDL_SetWindowSize(gWindow, 640, 480);
    settings_frame();
    settings_flush();
    text = settings_text();
    EXPECT_NE(text.find("window_width = 640\n"), std::string::npos) << text;
    EXPECT_NE(text.find("window_height = 480\n"), std::string::npos) << text;
}
