// tests/unit/session_test.cpp — one scripted run through every screen, then teardown: nothing may stay allocated.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/context.hpp"
#include "app/main.hpp"
#include "core/state_machine.hpp"
#include "fight/fighter.hpp"
#include "fight/game.hpp"
#include "media/graphics.hpp"
#include "media/sounds.hpp"
#include "net/linked_list.hpp"
#include "net/net.hpp"
#include "net/peer_list.hpp"
#include "screens/end_menu.hpp"
#include "screens/lan_menu.hpp"
#include "screens/options_menu.hpp"
#include "support/screen_fixture.hpp"

namespace {

// An address on the test namespace's veth subnet that nobody owns.
constexpr char SILENT_PEER[] = "10.231.0.2";
// Must be larger than ROOM_ROWS, or the room list would have nothing to scroll.
constexpr int LISTED_ROOMS = 6;

StateMachine *machine() { return context_state_machine(); }

int32_t current_state() { return machine()->currentState; }

// The cast is right only while the machine is in STATE_GAME, just as `lobby` needs STATE_LAN_MENU;
// check current_state() first. The pointer is fetched anew at each call, because a change of state
// replaces the object.
Game *game() { return static_cast<Game *>(machine()->stateObject); }

LanMenuState *lobby() { return static_cast<LanMenuState *>(machine()->stateObject); }

// Runs a frame after the key, so its effect can be checked as soon as this returns. Several
// presses therefore take several frames, not one.
void press(SDL_Keycode key) {
    fixture_push_key(key);
    fixture_run_frames(1);
}

void press_times(SDL_Keycode key, int times) {
    for (int i = 0; i < times; ++i) press(key);
}

// Holds a key down for some frames, then lets it go.
void hold(SDL_Keycode key, int frames) {
    fixture_push_key_event(SDL_KEYDOWN, key);
    fixture_run_frames(frames);
    fixture_push_key_event(SDL_KEYUP, key);
    fixture_run_frames(1);
}

// Alpha is left out of the comparison.
bool same_color(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Ends the bout on the wall clock and lets the pause before the end screen pass at once.
void finish_bout() {
    // The clock counts whole seconds, so one second back is enough to make the time already up.
    // The end screen has a deadline of its own, which is moved the same way once the bout has
    // stopped running.
    game()->endTime = static_cast<int32_t>(std::time(nullptr)) - 1;
    fixture_run_frames(2);
    ASSERT_EQ(game()->running, 0);
    game()->endScreenAt = static_cast<int32_t>(std::time(nullptr)) - 1;
    fixture_run_frames(1);
}

void list_room(int index) {
    // On the heap, because the record belongs to `creatorList` once inserted and has to outlive
    // this function. Nothing here frees it; the check for an empty `creatorList` after teardown
    // covers it.
    Peer *peer = static_cast<Peer *>(std::calloc(1, sizeof(Peer)));
    ASSERT_NE(peer, nullptr);
    std::snprintf(peer->ip, sizeof peer->ip, "%s", SILENT_PEER);
    std::snprintf(peer->name, sizeof peer->name, "host%d", index);
    // The ids differ, as all these rooms share one address and would otherwise be the same peer.
    std::snprintf(peer->roomId, sizeof peer->roomId, "room%04d", index);
    peer->fighter1Color = FIGHTER_COLOR_WHITE;
    peer->fighter2Color = FIGHTER_COLOR_BLACK;
    peer->fightTime = 90;
    // Zero from calloc would read as heard at tick 0, and the room could expire while the script
    // is still in the lobby.
    peer->heartbeat = SDL_GetTicks();
    ASSERT_EQ(insert(&creatorList, peer), 1);
}

// Tears the run down if a check stopped the session half-way, so the leak report shows only real leaks.
struct Shutdown {
    // Set just before the regular fixture_stop, so that teardown runs once on either way out.
    bool done = false;
    ~Shutdown() {
        if (!done) fixture_stop();
    }
};

// Expects the main menu with its first row selected, and leaves it that way for the next part of
// the script. The parts share one session, so settings changed in one are still in force in the
// next.
void main_menu_to_two_player_bout_and_back() {
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    ASSERT_EQ(current_state(), STATE_GAME);
    ASSERT_EQ(context_get()->gameMode, MODE_LOCAL);

    // Kept for two checks: that the keys moved the boxers, and that Restart puts them back on
    // exactly these positions.
    const int32_t startX1 = game()->boxer1->x;
    const int32_t startX2 = game()->boxer2->x;
    // The right arrow drives the first boxer and A the second, each towards the other.
    hold(SDLK_RIGHT, 8);
    hold(SDLK_a, 8);
    EXPECT_GT(game()->boxer1->x, startX1);
    EXPECT_LT(game()->boxer2->x, startX2);
    press(SDLK_SPACE);
    press(SDLK_TAB);
    fixture_run_frames(20);

    press(SDLK_ESCAPE);
    ASSERT_EQ(game()->pauseState, 1);
    // The first row of the pause menu switches the sound. The second press switches it back on,
    // which options_every_row relies on when it expects its own first press to turn it off.
    press(SDLK_RETURN);
    EXPECT_EQ(context_get()->soundOn, 0);
    press(SDLK_RETURN);
    EXPECT_EQ(context_get()->soundOn, 1);
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    EXPECT_EQ(game()->pauseState, 0) << "Restart begins a new bout, not paused";
    EXPECT_EQ(game()->boxer1->x, startX1);
    EXPECT_EQ(game()->boxer2->x, startX2);
    fixture_run_frames(5);

    press(SDLK_ESCAPE);
    // The pause menu opens on its first row again, so two steps reach the third, which leaves for
    // the main menu.
    press_times(SDLK_DOWN, 2);
    press(SDLK_RETURN);
    ASSERT_EQ(current_state(), STATE_MAIN_MENU);
}

void one_player_bout_to_end_screen_and_back() {
    press(SDLK_RETURN);
    ASSERT_EQ(current_state(), STATE_GAME);
    ASSERT_EQ(context_get()->gameMode, MODE_CPU);
    // Only a bout against the computer is checked for this object, which belongs to the game's
    // record.
    ASSERT_NE(game()->cpu, nullptr);
    hold(SDLK_RIGHT, 30);
    press(SDLK_SPACE);
    fixture_run_frames(30);
    finish_bout();
    ASSERT_EQ(current_state(), STATE_END_MENU);
    fixture_run_frames(5);

    // "Restart Game" plays another bout against the computer.
    press(SDLK_RETURN);
    ASSERT_EQ(current_state(), STATE_GAME);
    fixture_run_frames(10);
    finish_bout();
    ASSERT_EQ(current_state(), STATE_END_MENU);

    press(SDLK_DOWN);
    press(SDLK_RETURN);
    ASSERT_EQ(current_state(), STATE_MAIN_MENU);
}

void options_every_row() {
    Context *ctx = context_get();
    // The screen units are compared again after leaving, so a change the options screen makes to
    // them for its own layout must be undone by then.
    const int32_t unitWidth = ctx->unitWidth;
    const int32_t unitHeight = ctx->unitHeight;
    press_times(SDLK_DOWN, 3);
    press(SDLK_RETURN);
    ASSERT_EQ(current_state(), STATE_OPTIONS);

    // Goes down the rows in order: sound, difficulty, fight time, colours. These values aren't put
    // back, so the lobby part starts with the sound off and the colours swapped.
    press(SDLK_RETURN);
    EXPECT_EQ(ctx->soundOn, 0);
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    EXPECT_EQ(ctx->difficulty, 2);
    press(SDLK_DOWN);
    press_times(SDLK_RETURN, 5);
    EXPECT_EQ(ctx->fightTime, 120) << "five steps of the fight time go round once";
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    EXPECT_EQ(ctx->fighter1Color, FIGHTER_COLOR_BLACK);
    EXPECT_EQ(ctx->fighter2Color, FIGHTER_COLOR_WHITE);
    fixture_run_frames(3);

    press(SDLK_ESCAPE);
    ASSERT_EQ(current_state(), STATE_MAIN_MENU);
    EXPECT_EQ(ctx->unitWidth, unitWidth);
    EXPECT_EQ(ctx->unitHeight, unitHeight);
}

// The lobby's texts live in its record, which the state machine frees as the
// lobby is left: they are counted right after the lobby's own unload.
StateFunction lobbyUnload = nullptr;
int lobbyTextsLeft = -1;  // -1 until the lobby was unloaded

void unload_lobby_and_count_texts(void *record) {
    // The real unload has to run first, and the record may be read after it only because the
    // machine frees it later, once this function has returned.
    lobbyUnload(record);
    const LanTexts &texts = static_cast<const LanMenuState *>(record)->texts;
    const Texture *kept[] = {&texts.title,
                             &texts.join,
                             &texts.create,
                             &texts.created,
                             &texts.startGame,
                             &texts.kick,
                             &texts.host,
                             &texts.joined,
                             &texts.time,
                             &texts.name,
                             &texts.network};
    // Counting starts from 0 here, so a result still at -1 means that this function never ran, and
    // the final check for 0 fails in that case too.
    lobbyTextsLeft = 0;
    // Each comparison adds 1 for a texture that is still there and 0 for one released.
    for (const Texture *texture : kept) lobbyTextsLeft += texture->texture != nullptr;
    for (const CachedText &text : texts.changing) lobbyTextsLeft += text.texture.texture != nullptr;
}

void lan_lobby_host_then_join() {
    Context *ctx = context_get();
    press_times(SDLK_DOWN, 2);
    press(SDLK_RETURN);
    ASSERT_EQ(current_state(), STATE_LAN_MENU);
    // Possible only once the lobby is the current state, since `unload` belongs to whichever state
    // is running. The wrapper needs the lobby's own function saved before it is replaced.
    lobbyUnload = machine()->unload;
    machine()->unload = unload_lobby_and_count_texts;

    fixture_push_text("champ");
    fixture_run_frames(1);
    ASSERT_STREQ(netInfo.username, "champ");

    // Create: the time cycles, the colours swap, Escape gives the room up.
    press_times(SDLK_DOWN, 2);
    press(SDLK_RETURN);
    ASSERT_EQ(lobby()->screen, LAN_SCREEN_HOST);
    EXPECT_EQ(netInfo.isHost, 1);
    EXPECT_EQ(std::strlen(netInfo.roomId), static_cast<size_t>(ROOM_ID_LENGTH));
    // Read after the room is open and compared only for a change, so the check doesn't depend on
    // the order of the selectable times.
    const int32_t fightTime = ctx->fightTime;
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    EXPECT_NE(ctx->fightTime, fightTime);
    const uint16_t color1 = netInfo.fighter1Color;
    press(SDLK_UP);
    press(SDLK_RETURN);
    // The old first colour must now be the second fighter's, which holds whatever colours the
    // options part left behind.
    EXPECT_EQ(netInfo.fighter2Color, color1);
    fixture_run_frames(5);
    press(SDLK_ESCAPE);
    ASSERT_EQ(lobby()->screen, LAN_SCREEN_MENU);
    EXPECT_EQ(netInfo.isHost, 0);

    // Join: more rooms than rows, scrolled through, one joined and left again.
    for (int i = 0; i < LISTED_ROOMS; ++i) {
        list_room(i);
        // An ASSERT inside list_room returns from list_room only, so the failure has to be passed
        // on by hand.
        if (::testing::Test::HasFatalFailure()) return;
    }
    // The menu still has Create selected after the room was given up, so one step up is Join.
    press(SDLK_UP);
    press(SDLK_RETURN);
    ASSERT_EQ(lobby()->screen, LAN_SCREEN_ROOMS);
    // As many presses as there are rooms, so the selection is pushed against the end of the list.
    // The offset must stop where the last room fills the bottom row, at LISTED_ROOMS - ROOM_ROWS.
    press_times(SDLK_DOWN, LISTED_ROOMS);
    EXPECT_EQ(lobby()->roomOffset, LISTED_ROOMS - ROOM_ROWS);
    press_times(SDLK_UP, 2);
    press(SDLK_RETURN);
    ASSERT_EQ(lobby()->screen, LAN_SCREEN_GUEST);
    EXPECT_STREQ(netInfo.peerIp, SILENT_PEER);
    fixture_run_frames(5);
    // Escape goes back one level at a time: from the joined room to the list, from there to the
    // lobby's menu, and only then to the main menu, which is when the counting unload runs.
    press(SDLK_ESCAPE);
    ASSERT_EQ(lobby()->screen, LAN_SCREEN_ROOMS);
    press(SDLK_ESCAPE);
    ASSERT_EQ(lobby()->screen, LAN_SCREEN_MENU);
    press(SDLK_ESCAPE);
    ASSERT_EQ(current_state(), STATE_MAIN_MENU);
    EXPECT_EQ(lobbyTextsLeft, 0) << "leaving the lobby releases every text it kept";
    EXPECT_EQ(count_list(creatorList), LISTED_ROOMS) << "leaving the lobby keeps the rooms heard";
}

// Meant to run after fixture_stop. The context itself can still be read then; it is the pointers
// in it that must be null.
void expect_everything_released() {
    EXPECT_EQ(gWindow, nullptr);
    EXPECT_EQ(gRenderer, nullptr);
    EXPECT_EQ(gFont, nullptr);
    EXPECT_EQ(gFontBigger, nullptr);
    EXPECT_EQ(gFontSmaller, nullptr);
    const Texture *textures[] = {&to_right_menu_arrow,
                                 &to_left_menu_arrow,
                                 &to_down_menu_arrow,
                                 &to_up_menu_arrow,
                                 &commet_texture,
                                 &gameOver,
                                 &finalScore,
                                 &title,
                                 &option1,
                                 &option3,
                                 &option4};
    for (size_t i = 0; i < sizeof textures / sizeof textures[0]; ++i) {
        EXPECT_EQ(textures[i]->texture, nullptr) << "texture #" << i << " of the list";
    }
    EXPECT_EQ(gPunchHit, nullptr);
    EXPECT_EQ(gPunch, nullptr);
    EXPECT_EQ(gBell, nullptr);
    EXPECT_EQ(fighter1, nullptr);
    EXPECT_EQ(fighter2, nullptr);
    EXPECT_EQ(context_get()->stateMachine, nullptr);
    EXPECT_EQ(context_get()->capTimer, nullptr);
    EXPECT_EQ(context_get()->netInfo, nullptr);
    EXPECT_EQ(creatorList, nullptr);
    // A negative descriptor stands for no open socket.
    EXPECT_LT(socket_in_out, 0);
}

// SDL's dummy video driver has no accelerated renderer, so start-up falls back
// to the software one and no GL driver is loaded: the leak checker at exit sees
// only the game's allocations and SDL's own.
TEST(SessionTest, EveryScreenThenTeardownLeavesNothingAllocated) {
    // SDL reads this variable when its video part starts, so it has to be set before
    // fixture_start.
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
    // Declared ahead of the start-up, so its destructor covers every early return from here on,
    // including a failed ASSERT.
    Shutdown shutdown;
    ASSERT_EQ(fixture_start(800, 640), 1);
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(gRenderer, &info), 0);
    EXPECT_STREQ(info.name, "software");

    ASSERT_EQ(current_state(), STATE_MAIN_MENU);
    fixture_run_frames(2);
    {
        const std::vector<uint32_t> frame = fixture_read_frame();
        EXPECT_TRUE(same_color(fixture_pixel(frame, 2, 2), bg_color_menus));
        // A width above 0 means that some pixel of this colour was found in the band from y = 256
        // to 295, where the selected first row is drawn.
        EXPECT_GT(fixture_find_color(frame, text_color_red, SDL_Rect{0, 256, 800, 40}).w, 0)
            << "\"1 Player\" drawn red by the software renderer";
    }

    main_menu_to_two_player_bout_and_back();
    // A fatal failure in a helper ends only that helper. Going on would send keys to the wrong
    // screen and cast its state object to the wrong type.
    if (HasFatalFailure()) return;
    one_player_bout_to_end_screen_and_back();
    if (HasFatalFailure()) return;
    options_every_row();
    if (HasFatalFailure()) return;
    lan_lobby_host_then_join();
    if (HasFatalFailure()) return;

    // Four steps from the first row reach the fifth, after the two bouts, the lobby and the
    // options.
    press_times(SDLK_DOWN, 4);
    press(SDLK_RETURN);
    ASSERT_EQ(current_state(), STATE_QUIT);

    shutdown.done = true;
    fixture_stop();
    expect_everything_released();
}

}  // namespace
