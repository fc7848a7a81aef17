// tests/unit/core_test.cpp — the unit grid, the command line, the frame budget, the timer and the utilities.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/args.hpp"
#include "core/context.hpp"
#include "app/main.hpp"
#include "base/timer.hpp"
#include "base/utility.hpp"
#include "fight/lan_fight.hpp"

// Checks the game's small calculations against tables of worked values, without opening a window:
// the unit grid, start-up sizes, frame waits, fight lengths, clock text, random ids, box overlap
// and the pausable timer. Several of them work on program-wide state, namely the context, the
// screen size and the C random generator, so the tests set that state before they use it. The grid
// has to be worked out before the ring, whose size is counted in grid units. The timer test alone
// runs on real time and brings up SDL's timer subsystem for itself.
TEST(UnitGrid, FitsTheRingInEightyPercentOfTheWindow) {
    struct Case {
        int w, h, unitW, unitH;
        SDL_Rect ring;
    };
    // The ring is 134 by 96 units, centred. At 800 x 640, 80 percent is 640 x 512; 640 / 134 and
    // 512 / 96 round down to units of 4 and 5, so the ring is 536 x 480 and starts at (800 - 536)
    // / 2 = 132 and (640 - 480) / 2 = 80. A unit is at least 1 pixel, which is why the 100 x 100
    // window gets a ring starting at x = -17.
    const Case cases[] = {
        {800, 640, 4, 5, {132, 80, 536, 480}},
        {1920, 1080, 11, 9, {223, 108, 1474, 864}},
        {100, 100, 1, 1, {-17, 2, 134, 96}},  // the ring overflows a tiny window
        {1024, 768, 6, 6, {110, 96, 804, 576}},
    };
    for (const Case &c : cases) {
        context = Context{};
        context.windowWidth = c.w;
        context.windowHeight = c.h;
        context_calc_units();
        context_calc_ring();
        EXPECT_EQ(context.unitWidth, c.unitW) << c.w << "x" << c.h;
        EXPECT_EQ(context.unitHeight, c.unitH) << c.w << "x" << c.h;
        EXPECT_EQ(context.ring.x, c.ring.x) << c.w << "x" << c.h;
        EXPECT_EQ(context.ring.y, c.ring.y) << c.w << "x" << c.h;
        EXPECT_EQ(context.ring.w, c.ring.w) << c.w << "x" << c.h;
        EXPECT_EQ(context.ring.h, c.ring.h) << c.w << "x" << c.h;
    }
}

TEST(CommandLine, ReadsWindowSizeWithDefaults) {
    struct Case {
        std::vector<std::string> args;
        int outcome;
        int width, height;
    };
    // A size that is missing or 0 keeps the default already in screen_width or screen_height.
    const Case cases[] = {
        {{}, ARGS_RUN, 800, 640},
        {{"1024", "768"}, ARGS_RUN, 1024, 768},
        {{"1024"}, ARGS_RUN, 1024, 640},
        {{"0", "0"}, ARGS_RUN, 800, 640},
        {{"abc", "0"}, ARGS_USAGE, 800, 640},  // not a number: told, and the game does not start
        {{"1280x", "720"}, ARGS_USAGE, 800, 640},
        {{"1280", "720", "extra"}, ARGS_USAGE, 1280, 720},
        {{"99999999999999999999", "768"}, ARGS_RUN, WINDOW_SIZE_MAX, 768},
    };
    for (const Case &c : cases) {
        std::vector<std::string> storage = {"kanvel-boxing"};
        // The strings must all be in place before their pointers are collected, since growing the
        // vector can move them.
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        std::vector<char *> argv;
        for (std::string &s : storage) argv.push_back(s.data());
        // Parsing writes to these globals, so they are put back for each case. Otherwise the 768
        // of the second case would still stand in the third, which expects 640.
        screen_width = 800;
        screen_height = 640;
        EXPECT_EQ(main_parse_args(static_cast<int>(argv.size()), argv.data()), c.outcome)
            << storage.size() - 1 << " arguments";
        // After a refusal the sizes are not compared, so the width and height in the ARGS_USAGE
        // rows have no effect.
        if (c.outcome != ARGS_RUN) continue;
        EXPECT_EQ(screen_width, c.width) << storage.size() - 1 << " arguments";
        EXPECT_EQ(screen_height, c.height) << storage.size() - 1 << " arguments";
    }
}

TEST(FrameBudget, SleepsWhatIsLeftAndNeverMakesUpLateFrames) {
    // A frame lasts 33 ms: 12 ms of work leaves 21. A frame that took 40 ms gives 0, not 33 - 40,
    // which would wrap to a huge unsigned wait.
    EXPECT_EQ(context_frame_delay(12), 21u);
    EXPECT_EQ(context_frame_delay(0), 33u);
    EXPECT_EQ(context_frame_delay(33), 0u);
    EXPECT_EQ(context_frame_delay(40), 0u);
}

TEST(FrameBudget, GuestWindowWaitsUntilTenMillisecondsBeforeTheEnd) {
    // Takes milliseconds and returns microseconds. The wait ends 10 ms before the 33 ms frame
    // does, so 5 ms in, (23 - 5) * 1000 = 18000 are left.
    EXPECT_EQ(lan_fight_guest_wait_us(5), 18000u);
    EXPECT_EQ(lan_fight_guest_wait_us(0), 23000u);
    EXPECT_EQ(lan_fight_guest_wait_us(23), 0u);
    EXPECT_EQ(lan_fight_guest_wait_us(30), 0u);  // never negative
    EXPECT_EQ(lan_fight_guest_wait_us(5000), 0u);
}

TEST(FightTime, StepsFromTheShortestToTheLongestAndRoundAgain) {
    struct Case {
        int32_t seconds, next;
        bool valid;
    };
    // The next length is 15 seconds more, or 60 once that would pass 120. An odd value is not
    // rounded to a step: 70 gives 85 and 0 gives 15. Valid lengths are the steps of 15 from 60 to
    // 120.
    const Case cases[] = {
        {60, 75, true},
        {75, 90, true},
        {105, 120, true},
        {120, 60, true},
        {135, 60, false},  // beyond the longest: back to the shortest
        {45, 60, false},
        {70, 85, false},
        {0, 15, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(next_fight_time(c.seconds), c.next) << c.seconds;
        EXPECT_EQ(fight_time_valid(c.seconds) != 0, c.valid) << c.seconds;
    }
    EXPECT_TRUE(fight_time_valid(FIGHT_TIME_DEFAULT));
}

TEST(SecondsToTime, FormatsMinutesAndSeconds) {
    struct Case {
        int seconds;
        const char *text;
    };
    // Minutes run on past 99 instead of turning into hours: 6061 = 101 * 60 + 1 gives "101:01".
    // Negative times show as zero.
    const Case cases[] = {
        {120, "02:00"},
        {75, "01:15"},
        {59, "00:59"},
        {0, "00:00"},
        {-5, "00:00"},
        {6000, "100:00"},
        {6061, "101:01"},
    };
    for (const Case &c : cases) {
        char buffer[20];
        EXPECT_STREQ(seconds_to_time(c.seconds, buffer, sizeof buffer), c.text) << c.seconds;
    }
    char small[4];
    EXPECT_STREQ(seconds_to_time(120, small, sizeof small), "02:");  // cut to fit, still terminated
}

TEST(RandomBytes, DrawsFromTheFiftyNineCharacterSet) {
    std::srand(7);
    for (int round = 0; round < 500; ++round) {
        char id[9];
        // 'z' is outside the accepted set, so a character or terminator that random_bytes failed
        // to write shows up in the checks below.
        std::memset(id, 'z', sizeof id);
        // The length excludes the terminator, so 8 characters need a buffer of 9.
        random_bytes(8, id);
        ASSERT_EQ(id[8], '\0');
        for (int i = 0; i < 8; ++i) {
            char c = id[i];
            // 9 digits and 25 letters in each case make 59; '9', 'z' and 'Z' do not occur.
            bool ok = (c >= '0' && c <= '8') || (c >= 'a' && c <= 'y') || (c >= 'A' && c <= 'Y');
            ASSERT_TRUE(ok) << "character " << static_cast<int>(c) << " in " << id;
        }
    }
    char empty[4] = {'x', 'x', 'x', 'x'};
    // Length 0 still writes the terminator, at the first place.
    EXPECT_STREQ(random_bytes(0, empty), "");
}

TEST(RandomBytes, CostsTwoDrawsPerCharacter) {
    std::srand(99);
    char id[9];
    random_bytes(8, id);
    int afterId = std::rand();
    std::srand(99);
    // Replays the same seed by hand: 8 characters at two draws each use up 16, so the 17th draw
    // must equal the one taken after the id. A different cost would shift every later draw of a
    // seeded run.
    for (int i = 0; i < 16; ++i) std::rand();
    EXPECT_EQ(std::rand(), afterId);
}

TEST(Collision, StrictOverlapOnBothAxes) {
    struct Case {
        SDL_Rect a, b;
        int both, onX, onY;
    };
    // A collision needs overlap on both axes. The comparison is strict: a box from 0 to 10 and one
    // starting at 10 share no x range, as 10 > 10 is false.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 10, 10}, 0, 0, 1},  // touching edges do not collide
        {{0, 0, 10, 10}, {9, 9, 10, 10}, 1, 1, 1},
        {{0, 0, 0, 10}, {0, 0, 10, 10}, 0, 0, 1},  // zero width collides with nothing
        {{0, 0, 10, 10}, {0, 10, 10, 10}, 0, 1, 0},
        {{0, 0, 10, 10}, {50, 50, 5, 5}, 0, 0, 0},
        {{-5, -5, 10, 10}, {0, 0, 1, 1}, 1, 1, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(check_collision(c.a, c.b), c.both) << c.b.x << "," << c.b.y;
        EXPECT_EQ(check_collision_on_x_axis(c.a, c.b), c.onX) << c.b.x << "," << c.b.y;
        EXPECT_EQ(check_collision_on_y_axis(c.a, c.b), c.onY) << c.b.x << "," << c.b.y;
    }
}

class TimerTest : public ::testing::Test {
  protected:
    // SDL counts the starts of a subsystem, so each one is paired with a quit in TearDown.
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_TIMER); }
};

TEST_F(TimerTest, PauseFreezesAndUnpauseContinues) {
    Timer timer;
    timer_init(&timer);
    EXPECT_EQ(timer_get_ticks(&timer), 0u);
    EXPECT_FALSE(timer_is_started(&timer));

    timer_pause(&timer);  // a stopped timer cannot be paused
    EXPECT_FALSE(timer_is_paused(&timer));

    timer_start(&timer);
    timer_unpause(&timer);  // a running timer is not unpaused
    EXPECT_FALSE(timer_is_paused(&timer));
    SDL_Delay(30);
    timer_pause(&timer);
    uint32_t frozen = timer_get_ticks(&timer);
    EXPECT_GE(frozen, 30u);
    EXPECT_TRUE(timer_is_paused(&timer));
    SDL_Delay(40);
    // The reading taken at the pause must hold through the 40 ms sleep.
    EXPECT_EQ(timer_get_ticks(&timer), frozen);

    timer_unpause(&timer);
    EXPECT_FALSE(timer_is_paused(&timer));
    SDL_Delay(20);
    uint32_t resumed = timer_get_ticks(&timer);
    EXPECT_GE(resumed, frozen + 20);
    EXPECT_LT(resumed, frozen + 40 + 200);  // the paused 40 ms did not count

    // About 50 ms have been counted by now, so a reading under 20 shows that starting a running
    // timer sets a new origin.
    timer_start(&timer);  // restarting counts from 0 again
    EXPECT_LT(timer_get_ticks(&timer), 20u);
    timer_stop(&timer);
    EXPECT_EQ(timer_get_ticks(&timer), 0u);
    EXPECT_FALSE(timer_is_started(&timer));
}
