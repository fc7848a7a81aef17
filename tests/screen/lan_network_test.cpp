// tests/screen/lan_network_test.cpp — the lobby without a network and without multicast, and the network coming up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "media/graphics.hpp"
#include "net/net.hpp"
#include "screens/lan_menu.hpp"
#include "support/net_fixture.hpp"
#include "support/screen_fixture.hpp"

namespace {

constexpr char OFFLINE_LINE[] = "No network: tried port 5555, group 239.1.1.1";
constexpr char UNICAST_LINE[] = "No multicast: rooms only via --peer";

// The size a text has in a font.
SDL_Point text_size(TTF_Font *font, const char *text) {
    SDL_Point size{0, 0};
    TTF_SizeUTF8(font, text, &size.x, &size.y);
    return size;
}

int current_state() { return context_state_machine()->currentState; }

LanMenuState *lobby() { return static_cast<LanMenuState *>(context_state_machine()->stateObject); }

void press(SDL_Keycode key, int frames = 1) {
    fixture_push_key(key);
    fixture_run_frames(frames);
}

// From the main menu with "1 Player" selected: down to "LAN" and Return.
void choose_lan() {
    ASSERT_EQ(current_state(), STATE_MAIN_MENU);
    press(SDLK_DOWN);
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    ASSERT_EQ(current_state(), STATE_LAN_MENU);
}

// The game starts while another program holds its port: start-up goes on without a network.
class LanWithoutNetwork : public ScreenTest {
  protected:
    PortHolder holder;
    std::string startOutput;

    void SetUp() override {
        ASSERT_GE(holder.fd, 0);
        testing::internal::CaptureStdout();
        const int started = fixture_start(width(), height());
        startOutput = testing::internal::GetCapturedStdout();
        ASSERT_EQ(started, 1) << startOutput;
    }
};

TEST_F(LanWithoutNetwork, StartUpReportsTheSocketAndGoesOn) {
    EXPECT_EQ(startOutput, "Bind() failed - 98\nCould not initiate networking stack.\n");
    EXPECT_EQ(current_state(), STATE_MAIN_MENU);
    EXPECT_EQ(net_link(), NET_LINK_NONE);
    EXPECT_EQ(socket_in_out, -1);
}

TEST_F(LanWithoutNetwork, TheLobbySaysSoSendsNothingAndEscapeGoesBack) {
    testing::internal::CaptureStdout();
    choose_lan();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bind() failed - 98\n");  // it tried again
    ASSERT_EQ(lobby()->screen, LAN_SCREEN_OFFLINE);

    // No key but Escape does anything, and nothing is read or sent: there is no socket to do it with.
    testing::internal::CaptureStdout();
    press(SDLK_DOWN);
    press(SDLK_UP);
    press(SDLK_RETURN, 40);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(socket_in_out, -1);
    EXPECT_EQ(lobby()->screen, LAN_SCREEN_OFFLINE);
    EXPECT_EQ(netInfo.sentMsgNumber, 0u);

    // The title, the one line at 40 % of the height, and nothing else: no arrows.
    const std::vector<uint32_t> frame = fixture_read_frame();
    EXPECT_EQ(lobby()->texts.network.width, text_size(gFont, OFFLINE_LINE).x);
    EXPECT_EQ(lobby()->texts.network.height, text_size(gFont, OFFLINE_LINE).y);
    EXPECT_EQ(fixture_text_mismatches(frame, OFFLINE_LINE, gFont, text_color_dark, -1, 256), 0);
    const SDL_Rect line = fixture_drawn_in(frame, SDL_Rect{0, 256, 800, lobby()->texts.network.height});
    ASSERT_GT(line.w, 0);
    const SDL_Rect below_title{0, 100, 800, 540};
    const SDL_Rect drawn = fixture_drawn_in(frame, below_title);
    EXPECT_EQ(drawn.x, line.x);
    EXPECT_EQ(drawn.y, line.y);
    EXPECT_EQ(drawn.w, line.w);
    EXPECT_EQ(drawn.h, line.h);

    press(SDLK_ESCAPE);
    EXPECT_EQ(current_state(), STATE_MAIN_MENU);
}

TEST_F(LanWithoutNetwork, ChoosingLanAgainOnceTheNetworkIsUpWorksWithoutARestart) {
    choose_lan();
    ASSERT_EQ(lobby()->screen, LAN_SCREEN_OFFLINE);
    press(SDLK_ESCAPE);
    holder.release();

    testing::internal::CaptureStdout();
    choose_lan();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(lobby()->screen, LAN_SCREEN_MENU);
    EXPECT_EQ(net_link(), NET_LINK_GROUP);
    EXPECT_EQ(lobby()->texts.network.texture, nullptr);  // nothing to say about the network
    // The name field takes typing as usual.
    fixture_push_text("champ");
    fixture_run_frames(1);
    EXPECT_STREQ(netInfo.username, "champ");
}

// A narrow window: the line is made in the small font, so that it fits.
class LanWithoutNetworkNarrow : public LanWithoutNetwork {
  protected:
    int width() const override { return 400; }
};

TEST_F(LanWithoutNetworkNarrow, TheLineFitsTheWindow) {
    choose_lan();
    ASSERT_EQ(lobby()->screen, LAN_SCREEN_OFFLINE);
    EXPECT_EQ(lobby()->texts.network.width, text_size(gFontSmaller, OFFLINE_LINE).x);
    EXPECT_EQ(lobby()->texts.network.height, text_size(gFontSmaller, OFFLINE_LINE).y);
    EXPECT_LE(lobby()->texts.network.width, 400);
    fixture_run_frames(1);
    const std::vector<uint32_t> frame = fixture_read_frame();
    EXPECT_EQ(fixture_text_mismatches(frame, OFFLINE_LINE, gFontSmaller, text_color_dark, -1, 256), 0);
}

// Without a route for the group the game plays on with unicast only, and the lobby says where rooms come from.
class LanWithoutMulticast : public ScreenTest {
  protected:
    std::string startOutput;

    void SetUp() override {
        if (!fixture_in_test_namespace()) GTEST_SKIP() << "changes routes, so runs only in the test's own namespace";
        ASSERT_EQ(std::system("ip route del 224.0.0.0/4"), 0);
        testing::internal::CaptureStdout();
        const int started = fixture_start(width(), height());
        startOutput = testing::internal::GetCapturedStdout();
        ASSERT_EQ(started, 1) << startOutput;
    }
};

TEST_F(LanWithoutMulticast, TheLobbyWorksAndSaysRoomsComeOnlyThroughPeers) {
    EXPECT_EQ(startOutput,
              "Setsockopt add multicast membership failed - 19\n"
              "Could not join the multicast group 239.1.1.1: rooms are found only through --peer hosts\n");
    EXPECT_EQ(net_link(), NET_LINK_UNICAST);
    testing::internal::CaptureStdout();
    choose_lan();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(lobby()->screen, LAN_SCREEN_MENU);
    fixture_run_frames(1);
    std::vector<uint32_t> frame = fixture_read_frame();
    EXPECT_EQ(fixture_text_mismatches(frame, UNICAST_LINE, gFont, text_color_dark, -1, 576), 0);
    EXPECT_GT(fixture_drawn_in(frame, SDL_Rect{0, 256, 800, 40}).w, 0) << "the name field";

    fixture_push_text("champ");
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    ASSERT_EQ(lobby()->screen, LAN_SCREEN_ROOMS);
    frame = fixture_read_frame();
    EXPECT_EQ(fixture_text_mismatches(frame, UNICAST_LINE, gFont, text_color_dark, -1, 576), 0);

    // Once the group can be reached, the next visit joins it and says nothing more.
    ASSERT_EQ(std::system("ip route add 224.0.0.0/4 dev kvtest0"), 0);
    press(SDLK_ESCAPE);
    press(SDLK_ESCAPE);
    ASSERT_EQ(current_state(), STATE_MAIN_MENU);
    testing::internal::CaptureStdout();
    choose_lan();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(net_link(), NET_LINK_GROUP);
    EXPECT_EQ(lobby()->texts.network.texture, nullptr);
}

}  // namespace
