// tests/screen/input_test.cpp — gamepads driving menus and bouts through SDL's virtual joysticks, and the fullscreen
// toggle.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "media/input.hpp"
#include "media/keymap.hpp"
#include "app/main.hpp"
#include "core/state_machine.hpp"
#include "fight/game.hpp"
#include "media/graphics.hpp"
#include "screens/main_menu.hpp"
#include "support/screen_fixture.hpp"

namespace {

// SDL's device index shifts whenever another joystick comes or goes, while the instance id stays
// with the device. So the struct keeps the id and the index is looked up when needed. A null
// joystick marks a pad already detached.
struct VirtualPad {
    SDL_JoystickID id;
    SDL_Joystick *joystick;  // the test's own handle, to set buttons and axes
};

// Compares instance ids over the devices listed at this moment, giving -1 when none has the id.
// The index holds only until the list changes, so callers use it at once and never keep it.
int device_index_of(SDL_JoystickID id) {
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == id) return index;
    }
    return -1;
}

// Attaches a virtual joystick; a gamepad one gets SDL's mapping in which
// button n is SDL_GameControllerButton n and axis n is SDL_GameControllerAxis n.
VirtualPad attach(const char *name, SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
    // The braces zero the fields not set below, among them the callbacks, which SDL takes as not
    // provided.
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    // SDL matches a mapping file's lines to a virtual joystick only through a
    // vendor and product id; these are a test pair that no real pad has.
    desc.vendor_id = 0x1209;
    desc.product_id = 0x0007;
    // The index is turned into an id and an open handle straight away, before the device list can
    // change. A failed attach is recorded but does not stop the function: the pad comes back with
    // a null handle, which detach() skips.
    int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    VirtualPad pad{SDL_JoystickGetDeviceInstanceID(index), SDL_JoystickOpen(index)};
    EXPECT_NE(pad.joystick, nullptr) << SDL_GetError();
    return pad;
}

// SDL detaches by device index, hence the lookup, and the handle is closed afterwards. Clearing it
// makes a second call do nothing, which TearDown needs because it detaches every pad, even those a
// test has unplugged itself.
void detach(VirtualPad *pad) {
    if (!pad->joystick) return;
    SDL_JoystickDetachVirtual(device_index_of(pad->id));
    SDL_JoystickClose(pad->joystick);
    pad->joystick = nullptr;
}

// Sets only the virtual device's state. SDL turns it into an event at its next joystick update, so
// a caller must run a frame or pump events before it looks for an effect.
void button(const VirtualPad &pad, SDL_GameControllerButton which, bool down) {
    SDL_JoystickSetVirtualButton(pad.joystick, which, down ? 1 : 0);
}

// Takes the raw axis range, -32768 to 32767; on the Y axes negative is up. Like a button, the new
// position counts from the next joystick update and stays until it is set again.
void axis(const VirtualPad &pad, SDL_GameControllerAxis which, int value) {
    SDL_JoystickSetVirtualAxis(pad.joystick, which, static_cast<Sint16>(value));
}

// Frames as the main loop runs them, ending with the input module's turn.
void frames(int count) { fixture_run_frames(count); }

// The frame between press and release is needed: set back to back, the two states would fall into
// one joystick update and SDL would see no change at all.
void tap(const VirtualPad &pad, SDL_GameControllerButton which) {
    button(pad, which, true);
    frames(1);
    button(pad, which, false);
    frames(1);
}

// The mode is stored before the state changes so that the fight opens in it. The frame at the end
// gives the new screen one full turn before a test looks at its boxers.
void enter_bout(uint8_t mode) {
    context_get()->gameMode = mode;
    context_state_machine()->nextState = STATE_GAME;
    state_change(context_state_machine());
    frames(1);
}

// The cast is unchecked, so this may be called only while the fight is the current state. Tests
// that leave or restart a bout ask for the boxers again instead of keeping old pointers.
Game *bout() { return static_cast<Game *>(context_state_machine()->stateObject); }

// Valid only on the main menu, since the cast takes whatever screen object is current to be the
// menu's.
int32_t menu_selected() { return static_cast<MainMenuState *>(context_state_machine()->stateObject)->selected; }

int32_t current_state() { return context_state_machine()->currentState; }

// Events of the given type range waiting in SDL's queue, after a pump.
int queued(Uint32 first, Uint32 last) {
    // Peeking does not pump by itself, so without this line a button just set would not have
    // become an event yet. With a null buffer SDL only counts the matching events and leaves them
    // queued.
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, first, last);
}

// A directory of its own holding assets/gamecontrollerdb.txt with `text`
// (none when text is null); removed by the destructor.
struct MappingDir {
    // mkdtemp writes the chosen name over the six X's, so the template has to sit in a writable
    // buffer and not in a string literal.
    char path[64];
    std::string file;
    explicit MappingDir(const char *text) {
        std::snprintf(path, sizeof path, "/tmp/kanvel_input_XXXXXX");
        if (!mkdtemp(path)) ADD_FAILURE() << "mkdtemp failed";
        std::string assets = std::string(path) + "/assets";
        mkdir(assets.c_str(), 0755);
        file = assets + "/gamecontrollerdb.txt";
        if (text) {
            FILE *out = std::fopen(file.c_str(), "w");
            std::fputs(text, out);
            std::fclose(out);
        }
    }
    // rmdir takes only empty directories, so the order is file, assets, then the directory itself.
    // When no mapping file was written the first call simply fails and the other two still work.
    ~MappingDir() {
        std::remove(file.c_str());
        rmdir((std::string(path) + "/assets").c_str());
        rmdir(path);
    }
};

// input_start run with `dir` as the working directory; returns what it printed.
std::string start_in(const MappingDir &dir) {
    // The working directory belongs to the whole process, so it is remembered here and put back
    // before the function returns. Otherwise later tests would look for their assets in a
    // directory that the destructor is about to remove.
    char home[512];
    EXPECT_NE(getcwd(home, sizeof home), nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(chdir(dir.path), 0);
    EXPECT_EQ(input_start(), 1);
    EXPECT_EQ(chdir(home), 0);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// Runs the input module on top of a loaded screen. Setting up goes screen, hint, input_init,
// input_start; tearing down goes the other way, with the pads detached while the module is still
// running.
class Input : public ScreenTest {
  protected:
    std::vector<VirtualPad> pads;

    // The mapping-file cases start the pad subsystem themselves.
    virtual bool startsPads() const { return true; }

    void SetUp() override {
        ScreenTest::SetUp();
        // A failed ASSERT in the base's SetUp only returns from that function, so it has to be
        // checked here before the input module is started on a half-made screen.
        if (HasFatalFailure()) return;
        // Growing past the reserved size would move the pads and leave the references hanging. The
        // most one test plugs in is six: two in each of the three rounds of the unplugging test.
        pads.reserve(16);  // plug() hands out references into the vector
        // The offscreen window never has the keyboard focus, and SDL ignores
        // the pads of an unfocused window unless told otherwise.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        input_init();
        if (startsPads()) { ASSERT_EQ(input_start(), 1); }
    }

    void TearDown() override {
        for (VirtualPad &pad : pads) detach(&pad);
        input_quit();
        ScreenTest::TearDown();
    }

    // Plugs a pad in and lets the game open it.
    VirtualPad &plug(const char *name = "Test Pad") {
        // The pad is stored before the frame runs, so TearDown detaches it even when the test ends
        // early.
        pads.push_back(attach(name));
        frames(1);
        return pads.back();
    }
};

// Leaves input_start to start_in(), because the mapping file is looked for from the working
// directory at the moment of starting.
class InputMappings : public Input {
  protected:
    bool startsPads() const override { return false; }
};

}  // namespace

// X and the right stick are set along with the d-pad so that inputs without a part in the menus
// are covered too. The first queued() call pumps, which turns all three settings into events.
TEST_F(Input, PadEventsNeverReachTheScreens) {
    VirtualPad &pad = plug();
    button(pad, SDL_CONTROLLER_BUTTON_X, true);
    axis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 30000);
    button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    // The range runs from the first joystick event type to just below the touch events, so it
    // takes in both the raw joystick events and the game controller ones.
    EXPECT_EQ(queued(SDL_JOYAXISMOTION, SDL_FINGERDOWN - 1), 0);
    // The d-pad's press did come through, as a key.
    EXPECT_GT(queued(SDL_KEYDOWN, SDL_KEYUP), 0);
}

// Capturing starts before the pad is plugged in, since the whole output is compared: a missing,
// doubled or additional line fails the test.
TEST_F(Input, HotPlugPrintsOneLineEachWay) {
    testing::internal::CaptureStdout();
    VirtualPad &pad = plug("Arcade Stick");
    EXPECT_EQ(input_pad_count(), 1);
    detach(&pad);
    frames(1);
    EXPECT_EQ(input_pad_count(), 0);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Gamepad connected: Arcade Stick\nGamepad disconnected: Arcade Stick\n");
}

TEST_F(Input, AtMostFourPadsAndAFreedSlotIsTaken) {
    for (int i = 0; i < INPUT_MAX_PADS + 1; ++i) plug();
    EXPECT_EQ(input_pad_count(), INPUT_MAX_PADS);
    detach(&pads[0]);
    // Checked before any frame has run, so the count must already have dropped when the device is
    // gone. The pad left waiting, the fifth of five, gets its slot only in the frame after this.
    EXPECT_EQ(input_pad_count(), INPUT_MAX_PADS - 1);
    frames(1);  // the waiting pad takes the freed slot
    EXPECT_EQ(input_pad_count(), INPUT_MAX_PADS);
}

TEST_F(Input, AJoystickThatIsNoGamepadIsLeftAlone) {
    testing::internal::CaptureStdout();
    pads.push_back(attach("Flight Stick", SDL_JOYSTICK_TYPE_FLIGHT_STICK));
    frames(2);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(input_pad_count(), 0);
}

// The selection goes 1, 2 by d-pad, stays 2 at the edge of the dead zone, then 1 and 2 again by
// stick. The stick is centred between its two moves so that the second counts as a new push.
TEST_F(Input, MenusFollowTheDpadTheStickAndA) {
    VirtualPad &pad = plug();
    ASSERT_EQ(menu_selected(), 1);
    button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    frames(3);  // held: one step, no repeat
    EXPECT_EQ(menu_selected(), 2);
    button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    frames(1);
    axis(pad, SDL_CONTROLLER_AXIS_LEFTY, INPUT_DEAD_ZONE);  // not past the dead zone
    frames(1);
    EXPECT_EQ(menu_selected(), 2);
    // One step beyond the dead zone is the smallest deflection that counts. With the check above
    // it fixes the limit exactly: INPUT_DEAD_ZONE itself is still rest.
    axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -INPUT_DEAD_ZONE - 1);
    frames(1);
    EXPECT_EQ(menu_selected(), 1);
    axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    frames(1);
    axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    frames(1);
    EXPECT_EQ(menu_selected(), 2);
    axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    tap(pad, SDL_CONTROLLER_BUTTON_B);  // Escape: nothing on the main menu
    EXPECT_EQ(current_state(), STATE_MAIN_MENU);
    // The selection is 2 here, so A opens the bout for two players and not the first line's.
    tap(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(current_state(), STATE_GAME);
    EXPECT_EQ(context_get()->gameMode, MODE_LOCAL);
}

// Each direction goes through four steps: d-pad alone, d-pad and stick, stick alone, neither. For
// right, velX must read speedX, speedX, speedX, 0; a press counted per control would give 2 *
// speedX in the second step.
TEST_F(Input, ABoxerWalksOnTheDpadAndTheStickAndPunchesOnA) {
    VirtualPad &pad = plug();
    enter_bout(MODE_CPU);
    Fighter *boxer = bout()->boxer1;
    struct Case {
        SDL_GameControllerButton dpad;
        SDL_GameControllerAxis stick;
        int value;
        int32_t velX, velY;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_AXIS_LEFTX, 20000, boxer->speedX, 0},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_AXIS_LEFTX, -20000, -boxer->speedX, 0},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_AXIS_LEFTY, 20000, 0, boxer->speedY},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_AXIS_LEFTY, -20000, 0, -boxer->speedY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpad);
        button(pad, c.dpad, true);
        frames(1);
        EXPECT_EQ(boxer->velX, c.velX);
        EXPECT_EQ(boxer->velY, c.velY);
        axis(pad, c.stick, c.value);  // d-pad and stick together count once
        frames(1);
        EXPECT_EQ(boxer->velX, c.velX);
        EXPECT_EQ(boxer->velY, c.velY);
        button(pad, c.dpad, false);
        frames(1);
        EXPECT_EQ(boxer->velX, c.velX);
        axis(pad, c.stick, 0);
        frames(1);
        EXPECT_EQ(boxer->velX, 0);
        EXPECT_EQ(boxer->velY, 0);
    }
    EXPECT_EQ(boxer->punchStage, 0);
    button(pad, SDL_CONTROLLER_BUTTON_A, true);
    frames(1);
    EXPECT_NE(boxer->punchStage, 0);
    EXPECT_EQ(bout()->pauseState, 0);
}

// The button stays down across the change of screen, and five frames are left for a stray punch to
// show. Only a release and a fresh press may throw one.
TEST_F(Input, TheAThatStartsABoutThrowsNoPunch) {
    VirtualPad &pad = plug();
    button(pad, SDL_CONTROLLER_BUTTON_A, true);  // "1 Player"
    frames(1);
    ASSERT_EQ(current_state(), STATE_GAME);
    frames(5);
    EXPECT_EQ(bout()->boxer1->punchStage, 0);
    button(pad, SDL_CONTROLLER_BUTTON_A, false);
    frames(1);
    button(pad, SDL_CONTROLLER_BUTTON_A, true);
    frames(1);
    EXPECT_NE(bout()->boxer1->punchStage, 0);
}

TEST_F(Input, StartPausesAndThePauseMenuTakesTheDpadAAndB) {
    VirtualPad &pad = plug();
    enter_bout(MODE_CPU);
    Fighter *boxer = bout()->boxer1;
    // Right stays down through both pauses below. The boxer must stop while the menu is up and
    // walk again on resuming, without the button being pressed anew.
    button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    frames(1);
    ASSERT_EQ(boxer->velX, boxer->speedX);

    button(pad, SDL_CONTROLLER_BUTTON_START, true);
    frames(3);  // held: pauses once
    EXPECT_EQ(bout()->pauseState, 1);
    EXPECT_EQ(boxer->velX, 0);  // nothing is held down while the menu is shown
    button(pad, SDL_CONTROLLER_BUTTON_START, false);
    frames(1);

    uint8_t sound = context_get()->soundOn;
    tap(pad, SDL_CONTROLLER_BUTTON_A);  // the sound line
    EXPECT_EQ(context_get()->soundOn, sound ? 0 : 1);
    // The pause items are numbered from 1, the sound line, and 2 is "Restart". The same d-pad
    // moves the selection here, so the velocity and punch checks below make sure that nothing
    // leaked into the fight.
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(bout()->pauseItem, 2);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(bout()->pauseItem, 1);
    EXPECT_EQ(boxer->velY, 0);
    EXPECT_EQ(boxer->punchStage, 0);

    tap(pad, SDL_CONTROLLER_BUTTON_B);  // resumes, and Right is still held
    EXPECT_EQ(bout()->pauseState, 0);
    EXPECT_EQ(boxer->velX, boxer->speedX);

    tap(pad, SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(bout()->pauseState, 1);
    fixture_push_key(SDLK_ESCAPE);  // the keyboard resumes as well
    frames(2);
    EXPECT_EQ(bout()->pauseState, 0);
    EXPECT_EQ(boxer->velX, boxer->speedX);
    button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    frames(1);
    EXPECT_EQ(boxer->velX, 0);
}

// A press adds one step of speed and a release takes it away. Were the held direction not carried
// over to the restarted bout, letting go would subtract from zero and leave velX at -speedX.
TEST_F(Input, RestartWithADirectionHeldLeavesNoBoxerWalkingBackwards) {
    VirtualPad &pad = plug();
    enter_bout(MODE_CPU);
    button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    frames(1);
    tap(pad, SDL_CONTROLLER_BUTTON_START);
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_EQ(bout()->pauseItem, 2);
    tap(pad, SDL_CONTROLLER_BUTTON_A);  // "Restart"
    ASSERT_EQ(bout()->pauseState, 0);
    // Fetched only now, after the restart, so that the checks look at the boxer of the running
    // bout.
    Fighter *boxer = bout()->boxer1;
    EXPECT_EQ(boxer->punchStage, 0);
    EXPECT_EQ(boxer->velX, boxer->speedX);
    button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    frames(1);
    EXPECT_EQ(boxer->velX, 0);
}

// The pad plugged in first drives boxer 1, the next one boxer 2. Each check also looks at the
// other boxer or the other axis, to catch a pad that moves more than its own.
TEST_F(Input, TwoPadsDriveTheTwoBoxersOfTwoPlayer) {
    VirtualPad &first = plug("Pad One");
    VirtualPad &second = plug("Pad Two");
    enter_bout(MODE_LOCAL);
    Fighter *boxer1 = bout()->boxer1;
    Fighter *boxer2 = bout()->boxer2;
    button(first, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    axis(second, SDL_CONTROLLER_AXIS_LEFTY, -30000);
    frames(1);
    EXPECT_EQ(boxer1->velX, boxer1->speedX);
    EXPECT_EQ(boxer1->velY, 0);
    EXPECT_EQ(boxer2->velX, 0);
    EXPECT_EQ(boxer2->velY, -boxer2->speedY);
    button(second, SDL_CONTROLLER_BUTTON_A, true);
    frames(1);
    EXPECT_NE(boxer2->punchStage, 0);
    EXPECT_EQ(boxer1->punchStage, 0);
    button(first, SDL_CONTROLLER_BUTTON_A, true);
    frames(1);
    EXPECT_NE(boxer1->punchStage, 0);
    // Either pad pauses; the second pad then works the pause menu too.
    button(second, SDL_CONTROLLER_BUTTON_START, true);
    frames(1);
    EXPECT_EQ(bout()->pauseState, 1);
    frames(1);  // the keys held for play are let go once the pause menu shows
    EXPECT_EQ(boxer2->velY, 0);
    // The stick has been up since the fight. It must pass through the centre before the push down,
    // so that the pause menu sees a new direction.
    axis(second, SDL_CONTROLLER_AXIS_LEFTY, 0);
    frames(1);
    axis(second, SDL_CONTROLLER_AXIS_LEFTY, 30000);
    frames(1);
    EXPECT_EQ(bout()->pauseItem, 2);
    EXPECT_EQ(boxer1->velY, 0);
    EXPECT_EQ(boxer2->velY, 0);
}

TEST_F(Input, PadsPressTheKeysTheirPlayerHasBound) {
    // keymap is a global, so these bindings reach past the test; keymap_reset at the end puts the
    // usual keys back.
    keymap_bind(&keymap, KEYMAP_P2_UP, SDL_SCANCODE_I);
    keymap_bind(&keymap, KEYMAP_P1_PUNCH, SDL_SCANCODE_RCTRL);
    keymap_bind(&keymap, KEYMAP_PAUSE, SDL_SCANCODE_P);
    VirtualPad &first = plug("Pad One");
    VirtualPad &second = plug("Pad Two");
    enter_bout(MODE_LOCAL);
    Fighter *boxer1 = bout()->boxer1;
    Fighter *boxer2 = bout()->boxer2;
    button(second, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    button(first, SDL_CONTROLLER_BUTTON_A, true);
    frames(1);
    EXPECT_EQ(boxer2->velY, -boxer2->speedY);
    EXPECT_NE(boxer1->punchStage, 0);
    button(second, SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    frames(1);
    EXPECT_EQ(boxer2->velY, 0);
    button(second, SDL_CONTROLLER_BUTTON_START, true);
    frames(1);
    EXPECT_EQ(bout()->pauseState, 1);
    // The pause menu's Start is the menus' own Escape, which resumes whatever key pauses.
    button(second, SDL_CONTROLLER_BUTTON_START, false);
    frames(1);
    button(second, SDL_CONTROLLER_BUTTON_START, true);
    frames(1);
    EXPECT_EQ(bout()->pauseState, 0);
    keymap_reset(&keymap);
}

// In this mode both pads press the same key of the same boxer. The key goes down with the first
// and up only with the last, so velX stays at -speedX until the second pad lets go too.
TEST_F(Input, TwoPadsOnOneBoxerWalkAtOneSpeed) {
    VirtualPad &first = plug();
    VirtualPad &second = plug();
    enter_bout(MODE_CPU);
    Fighter *boxer = bout()->boxer1;
    button(first, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    button(second, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    frames(1);
    EXPECT_EQ(boxer->velX, -boxer->speedX);
    button(first, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    frames(1);
    EXPECT_EQ(boxer->velX, -boxer->speedX);
    button(second, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    frames(1);
    EXPECT_EQ(boxer->velX, 0);
}

TEST_F(Input, TheKeyboardAndAPadOnOneDirectionLeaveTheBoxerStanding) {
    VirtualPad &pad = plug();
    enter_bout(MODE_CPU);
    Fighter *boxer = bout()->boxer1;
    struct Case {
        const char *name;
        bool keyboardFirst;  // which lets go first
    };
    // Unlike two pads, the keyboard and a pad are counted apart: velX goes 2 * speedX, speedX, 0.
    // Both orders of letting go run, because a release credited to the wrong one would leave a
    // step behind.
    for (const Case &c : {Case{"keyboard lets go first", true}, Case{"pad lets go first", false}}) {
        SCOPED_TRACE(c.name);
        fixture_push_key_event(SDL_KEYDOWN, SDLK_RIGHT);
        button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
        frames(1);
        EXPECT_EQ(boxer->velX, 2 * boxer->speedX) << "each holds its own step";
        if (c.keyboardFirst) {
            fixture_push_key_event(SDL_KEYUP, SDLK_RIGHT);
        } else {
            button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
        }
        frames(1);
        EXPECT_EQ(boxer->velX, boxer->speedX);
        if (c.keyboardFirst) {
            button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
        } else {
            fixture_push_key_event(SDL_KEYUP, SDLK_RIGHT);
        }
        frames(3);
        EXPECT_EQ(boxer->velX, 0) << "the boxer walks on by itself";
    }
}

TEST_F(Input, UnpluggingMidBoutLeavesTheBoxerStanding) {
    struct Case {
        uint8_t mode;
        int unplugged;  // 0 the first pad, 1 the second
    };
    for (const Case &c : {Case{MODE_CPU, 0}, Case{MODE_LOCAL, 0}, Case{MODE_LOCAL, 1}}) {
        SCOPED_TRACE(c.mode * 10 + c.unplugged);
        plug();
        plug();
        enter_bout(c.mode);
        // This round's pads are the last two in the vector; earlier rounds left theirs there,
        // detached. With unplugged 0 gone is the one before last and kept the last, and with 1 the
        // two change places.
        VirtualPad &gone = pads[pads.size() - 2 + c.unplugged];
        VirtualPad &kept = pads[pads.size() - 1 - c.unplugged];
        Fighter *goneBoxer = c.mode == MODE_LOCAL && c.unplugged == 1 ? bout()->boxer2 : bout()->boxer1;
        button(gone, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
        button(gone, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
        frames(1);
        ASSERT_EQ(goneBoxer->velX, goneBoxer->speedX);
        ASSERT_EQ(goneBoxer->velY, goneBoxer->speedY);
        // The pad goes with both directions still down, so no release will ever come from it. The
        // input module itself has to let go of the keys it was holding.
        detach(&gone);
        frames(1);
        EXPECT_EQ(goneBoxer->velX, 0);
        EXPECT_EQ(goneBoxer->velY, 0);
        EXPECT_EQ(input_pad_count(), 1);
        // The pad left behind keeps driving its own boxer.
        Fighter *keptBoxer = c.mode == MODE_LOCAL && c.unplugged == 0 ? bout()->boxer2 : bout()->boxer1;
        button(kept, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
        frames(1);
        EXPECT_EQ(keptBoxer->velX, -keptBoxer->speedX);
        detach(&kept);
        frames(1);
        EXPECT_EQ(keptBoxer->velX, 0);
        context_state_machine()->nextState = STATE_MAIN_MENU;
        state_change(context_state_machine());
        frames(1);
    }
}

// Down is pressed in the bout and released on the main menu. The release must not turn up as a key
// event there, since the menu never saw the press.
TEST_F(Input, KeysHeldWhenABoutEndsAreNotReleasedIntoTheNextScreen) {
    VirtualPad &pad = plug();
    enter_bout(MODE_CPU);
    button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    frames(1);
    context_state_machine()->nextState = STATE_MAIN_MENU;
    state_change(context_state_machine());
    frames(1);
    button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    frames(1);
    EXPECT_EQ(queued(SDL_KEYUP, SDL_KEYUP), 0);
    EXPECT_EQ(menu_selected(), 1);
}

TEST_F(InputMappings, StartingWithNoPadAndNoMappingsPrintsNothing) {
    MappingDir dir(nullptr);
    EXPECT_EQ(start_in(dir), "");
    EXPECT_EQ(input_pad_count(), 0);
}

TEST_F(InputMappings, TheMappingFileMakesAJoystickAPad) {
    // The joystick must exist before input_start runs, so the test starts SDL's joystick subsystem
    // itself. SDL counts these calls, and the quit at the end gives back only this one.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    pads.push_back(attach("Odd Stick", SDL_JOYSTICK_TYPE_UNKNOWN));
    char guid[40];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device_index_of(pads[0].id)), guid, sizeof guid);
    // Makes sure that SDL knows no mapping for the device yet, so that the success below can come
    // only from the file.
    ASSERT_FALSE(SDL_IsGameController(device_index_of(pads[0].id)));
    // SDL matches a line by its GUID, which is why it is built at run time. The comment line is
    // not counted, hence "loaded: 1". The numbers follow SDL's own button order, such as b12 for
    // d-pad down, so tap() works unchanged.
    std::string mapping = "# pads the game knows\n" + std::string(guid) +
                          ",Odd Stick Pad,a:b0,b:b1,start:b6,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,"
                          "leftx:a0,lefty:a1,platform:Linux,\n";
    MappingDir dir(mapping.c_str());
    EXPECT_EQ(start_in(dir), "Gamepad mappings loaded: 1\nGamepad connected: Odd Stick Pad\n");
    EXPECT_EQ(input_pad_count(), 1);
    tap(pads[0], SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(menu_selected(), 2);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST_F(Input, F11TogglesFullscreenAndNoScreenSeesIt) {
    const Context *ctx = context_get();
    const SDL_Rect ring = ctx->ring;
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
    };
    for (const Case &c : {Case{SDLK_F11, KMOD_NONE}, Case{SDLK_RETURN, KMOD_LALT}, Case{SDLK_RETURN, KMOD_RALT}}) {
        SCOPED_TRACE(c.key);
        // The first pass switches to fullscreen and the second back, so each key combination
        // leaves the window as it found it. The layout checks run in both, because only the
        // scaling may change, never the game's own coordinates.
        for (int on = 1; on >= 0; --on) {
            fixture_push_key_event(SDL_KEYDOWN, c.key, 0, c.mod);
            fixture_push_key_event(SDL_KEYDOWN, c.key, 1, c.mod);  // a repeat toggles nothing
            fixture_push_key_event(SDL_KEYUP, c.key, 0, KMOD_NONE);
            EXPECT_EQ(queued(SDL_KEYDOWN, SDL_KEYUP), 0);
            frames(1);
            EXPECT_EQ(window_is_fullscreen(), on);
            EXPECT_EQ(current_state(), STATE_MAIN_MENU);  // Alt+Return chose nothing
            int w = 0, h = 0;
            SDL_RenderGetLogicalSize(gRenderer, &w, &h);
            EXPECT_EQ(w, 800);
            EXPECT_EQ(h, 640);
            if (!on) {
                SDL_GetWindowSize(gWindow, &w, &h);
                EXPECT_EQ(w, 800);
                EXPECT_EQ(h, 640);
            }
            EXPECT_EQ(ctx->windowWidth, 800);
            EXPECT_EQ(ctx->windowHeight, 640);
            EXPECT_EQ(ctx->unitWidth, 4);
            EXPECT_EQ(ctx->unitHeight, 5);
            EXPECT_EQ(ctx->ring.x, ring.x);
            EXPECT_EQ(ctx->ring.w, ring.w);
        }
    }
    fixture_push_key(SDLK_RETURN);  // a plain Return is the menu's
    frames(1);
    EXPECT_EQ(current_state(), STATE_GAME);
}

TEST_F(Input, FullscreenScalesTheFrameBetweenBlackBarsAndWindowedPixelsStayTheSame) {
    frames(1);
    const std::vector<uint32_t> before = fixture_read_frame();
    fixture_push_key(SDLK_F11);
    frames(2);
    ASSERT_EQ(window_is_fullscreen(), 1);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(gRenderer, &outW, &outH);
    // Compares the two width-to-height ratios by cross multiplication, without rounding. On a
    // narrower screen the bars would lie above and below, and the columns read here would mean
    // nothing.
    ASSERT_GT(outW * 640, outH * 800) << "the screen must be wider than the frame for side bars";
    // Read the whole output, bars included, with the scaling off for the read only.
    SDL_RenderSetLogicalSize(gRenderer, 0, 0);
    std::vector<uint32_t> full(static_cast<size_t>(outW) * outH);
    SDL_RenderReadPixels(gRenderer, nullptr, SDL_PIXELFORMAT_RGBA8888, full.data(), outW * 4);
    SDL_RenderSetLogicalSize(gRenderer, 800, 640);
    // The picture fills the height, and the remaining width is shared by the two bars. An output
    // of 1920 x 1080 gives a picture 1350 wide and bars of 285.
    const int barW = (outW - outH * 800 / 640) / 2;
    // In this format alpha is the low byte, so the shift leaves red, green and blue as one number,
    // laid out as menuGreen is below.
    auto rgb = [&](int x, int y) { return full[static_cast<size_t>(y) * outW + x] >> 8; };
    const uint32_t menuGreen = (uint32_t{bg_color_menus.r} << 16) | (bg_color_menus.g << 8) | bg_color_menus.b;
    // The offscreen driver keeps drawing into a surface of the window's first
    // size, which holds the screen's lower-left 800 x 640 only: look there.
    // The whole picture is checked under X in the end-to-end test.
    EXPECT_EQ(rgb(barW / 2, outH - 2), 0u);
    EXPECT_EQ(rgb(barW - 1, outH / 2), 0u);
    EXPECT_EQ(rgb(barW + 1, outH - 2), menuGreen);
    EXPECT_EQ(rgb(barW + 1, outH - 640), menuGreen);

    fixture_push_key(SDLK_F11);
    frames(2);
    ASSERT_EQ(window_is_fullscreen(), 0);
    EXPECT_TRUE(fixture_read_frame() == before);
}
