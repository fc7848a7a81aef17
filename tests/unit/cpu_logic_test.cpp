// tests/unit/cpu_logic_test.cpp — the computer opponent's rules, on seeded draws of the standard generator.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "core/context.hpp"
#include "fight/cpu_logic.hpp"
#include "fight/fighter.hpp"
#include "fight/game.hpp"

namespace {

constexpr int32_t FAR_FUTURE = 0x7fffffff;
constexpr int DRAWS = 8;

using Draws = std::vector<int>;

// The first draws that a seed gives.
Draws draws_of(unsigned seed) {
    std::srand(seed);
    Draws values;
    for (int i = 0; i < DRAWS; ++i) values.push_back(std::rand());
    return values;
}

// Seeds the generator with the first seed whose draws satisfy `wanted` and returns those draws.
Draws seed_where(const std::function<bool(const Draws &)> &wanted) {
    for (unsigned seed = 1; seed < 100000; ++seed) {
        Draws values = draws_of(seed);
        if (wanted(values)) {
            std::srand(seed);
            return values;
        }
    }
    ADD_FAILURE() << "no seed gives the wanted draws";
    return Draws(DRAWS, 0);
}

class CpuTest : public ::testing::Test {
  protected:
    Game game{};
    Fighter own{};
    Fighter player{};
    CpuLogic cpu{};

    void SetUp() override {
        // Rules compare timers with `<` against the tick counter: let it pass 0 first.
        while (SDL_GetTicks() < 50) SDL_Delay(5);
        context = Context{};
        context.windowWidth = 800;
        context.windowHeight = 640;
        context_calc_units();
        context_calc_ring();
        // The start of a bout: the computer's fighter bottom right facing left.
        fighter_init(&player, nullptr, 10, 10, 0, 1);
        fighter_init(&own, nullptr, 86, 54, 1, 2);
        cpu_logic_init(&cpu);
    }

    // Only the move state is decided: the tactic stays, no punch is due.
    void only_moves(int32_t tactic) {
        cpu.tactic = tactic;
        cpu.nextTacticAt = FAR_FUTURE;
        cpu.nextMoveAt = 0;
        cpu.nextPunchAt = FAR_FUTURE;
    }

    // Only the punch is decided.
    void only_punches(int32_t distance) {
        cpu.tactic = CPU_TACTIC_HOLD;
        cpu.nextTacticAt = FAR_FUTURE;
        cpu.nextMoveAt = FAR_FUTURE;
        cpu.nextPunchAt = 0;
        game.distance = distance;
    }

    // The player's nose level with the own upper fist, the player far to the left.
    void put_nose_in_line() { player.y = own.y - 12 * context.unitHeight; }

    // Checks a timer set to now + base + draw % spread, now read during the call.
    static void expect_timer(int32_t value, uint32_t before, uint32_t after, int32_t base, int draw, int spread) {
        EXPECT_GE(value, static_cast<int32_t>(before) + base + draw % spread);
        EXPECT_LE(value, static_cast<int32_t>(after) + base + draw % spread);
    }
};

}  // namespace

TEST_F(CpuTest, InitClearsTheRecord) {
    cpu = CpuLogic{5, 3, 7, 8, 1, 9, DIFFICULTY_HARD};
    cpu_logic_init(&cpu);
    EXPECT_EQ(cpu.nextTacticAt, 0);
    EXPECT_EQ(cpu.tactic, 0);
    EXPECT_EQ(cpu.nextMoveAt, 0);
    EXPECT_EQ(cpu.moveState, 0);
    EXPECT_EQ(cpu.punchRequested, 0);
    EXPECT_EQ(cpu.nextPunchAt, 0);
    EXPECT_EQ(cpu.difficulty, 0) << "a cleared record plays the easy way";
}

TEST_F(CpuTest, StackedFightersOnlySidestep) {
    struct Case {
        int parity;
        int32_t move;
    };
    const Case cases[] = {{1, 3}, {0, 4}};
    for (const Case &c : cases) {
        cpu_logic_init(&cpu);
        game.distance = 0;
        own.x = player.x - 19 * context.unitWidth;  // body boxes one above the other
        own.y = player.y + 40 * context.unitHeight;
        put_nose_in_line();  // would be a sure punch if the boxes did not overlap
        Draws d = seed_where([&](const Draws &v) { return (v[0] & 1) == c.parity; });
        uint32_t before = SDL_GetTicks();
        cpu_logic_check_state(&cpu, &own, &player, game.distance);
        uint32_t after = SDL_GetTicks();
        EXPECT_EQ(cpu.moveState, c.move) << "parity " << c.parity;
        expect_timer(cpu.nextMoveAt, before, after, 800, d[1], 200);
        EXPECT_EQ(cpu.tactic, 0);
        EXPECT_EQ(cpu.nextTacticAt, 0);
        EXPECT_EQ(cpu.punchRequested, 0);
    }
    // Until the timer runs out the direction stays.
    int32_t due = cpu.nextMoveAt;
    cpu.moveState = 9;
    cpu_logic_check_state(&cpu, &own, &player, game.distance);
    EXPECT_EQ(cpu.moveState, 9);
    EXPECT_EQ(cpu.nextMoveAt, due);
}

TEST_F(CpuTest, TacticsFollowTheDistance) {
    constexpr int ANY = -1;
    constexpr int NON_ZERO = -2;
    struct Case {
        int32_t distance;
        int residues[3];  // wanted draw % 3 for the first three draws
        int32_t tactic;
        int timerDraw;  // which draw sets nextTacticAt
    };
    const Case cases[] = {
        {50, {1, ANY, ANY}, 2, 1},  // far: any of the first three
        {40, {0, ANY, ANY}, 1, 1},
        {-5, {0, ANY, ANY}, 1, 1},       // overlapping boxes do not count as close here
        {10, {0, NON_ZERO, ANY}, 3, 2},  // close: two chances in three to close in
        {14, {1, NON_ZERO, ANY}, 3, 2},
        {0, {1, 0, 2}, 4, 3},       // close but not chosen: back off, close in or hold
        {10, {2, ANY, ANY}, 3, 1},  // already closing in: no more draws
        {15, {1, 2, ANY}, 4, 2},    // within 39 units
        {30, {0, 1, ANY}, 3, 2},
        {39, {0, 0, ANY}, 2, 2},
    };
    for (const Case &c : cases) {
        cpu_logic_init(&cpu);
        cpu.nextMoveAt = FAR_FUTURE;
        game.distance = c.distance;
        Draws d = seed_where([&](const Draws &v) {
            for (int i = 0; i < 3; ++i) {
                if (c.residues[i] == NON_ZERO && v[i] % 3 == 0) return false;
                if (c.residues[i] >= 0 && v[i] % 3 != c.residues[i]) return false;
            }
            return true;
        });
        uint32_t before = SDL_GetTicks();
        cpu_logic_check_state(&cpu, &own, &player, game.distance);
        uint32_t after = SDL_GetTicks();
        SCOPED_TRACE(::testing::Message() << "distance " << c.distance << " first draw % 3 " << c.residues[0]);
        EXPECT_EQ(cpu.tactic, c.tactic);
        expect_timer(cpu.nextTacticAt, before, after, 1000, d[c.timerDraw], 2000);
    }
}

TEST_F(CpuTest, TheTacticStaysUntilItsTimeIsUp) {
    cpu.tactic = CPU_TACTIC_WANDER;
    cpu.nextTacticAt = FAR_FUTURE;
    cpu.nextMoveAt = FAR_FUTURE;
    cpu.moveState = 6;
    cpu_logic_check_state(&cpu, &own, &player, game.distance);
    EXPECT_EQ(cpu.tactic, CPU_TACTIC_WANDER);
    EXPECT_EQ(cpu.moveState, 6);
}

TEST_F(CpuTest, WanderPicksAnyDirection) {
    only_moves(CPU_TACTIC_WANDER);
    Draws d = seed_where([](const Draws &v) { return v[0] % 8 == 7; });
    uint32_t before = SDL_GetTicks();
    cpu_logic_check_state(&cpu, &own, &player, game.distance);
    uint32_t after = SDL_GetTicks();
    EXPECT_EQ(cpu.moveState, 8);
    expect_timer(cpu.nextMoveAt, before, after, 400, d[1], 400);
}

TEST_F(CpuTest, BackingOffWalksAwayAndAlongTheEdges) {
    enum Place { MIDDLE, LEFT_EDGE, TOP_EDGE, BOTTOM_EDGE, TOP_LEFT };
    struct Case {
        int32_t side;
        Place place;
        int k, parity;  // second draw % 3; third draw % 2 (only drawn for k 2 on the top edge)
        int32_t move;
    };
    const Case cases[] = {
        {1, MIDDLE, 0, 0, 8},
        {1, MIDDLE, 1, 0, 6},
        {1, MIDDLE, 2, 0, 4},
        {1, TOP_EDGE, 2, 1, 4},  // facing left: edges change nothing
        {0, MIDDLE, 0, 0, 7},
        {0, MIDDLE, 1, 0, 5},
        {0, MIDDLE, 2, 0, 3},
        {0, LEFT_EDGE, 0, 0, 2},
        {0, LEFT_EDGE, 1, 0, 1},
        {0, LEFT_EDGE, 2, 0, 3},
        {0, BOTTOM_EDGE, 0, 0, 3},
        {0, BOTTOM_EDGE, 1, 0, 5},
        {0, TOP_EDGE, 0, 0, 7},
        {0, TOP_EDGE, 1, 0, 3},
        {0, TOP_EDGE, 2, 0, 1},
        {0, TOP_EDGE, 2, 1, 2},
        {0, TOP_LEFT, 1, 0, 3},  // the top edge is tested before the left
    };
    const SDL_Rect &ring = context.ring;
    for (const Case &c : cases) {
        only_moves(CPU_TACTIC_BACK_OFF);
        own.side = c.side;
        own.x = c.place == LEFT_EDGE || c.place == TOP_LEFT ? ring.x : ring.x + 40 * context.unitWidth;
        own.y = c.place == TOP_EDGE || c.place == TOP_LEFT ? ring.y
                : c.place == BOTTOM_EDGE                   ? ring.y + ring.h - own.height
                                                           : ring.y + 30 * context.unitHeight;
        player.x = own.x + 60 * context.unitWidth;  // never stacked
        Draws d = seed_where([&](const Draws &v) { return v[1] % 3 == c.k && v[2] % 2 == c.parity; });
        uint32_t before = SDL_GetTicks();
        cpu_logic_check_state(&cpu, &own, &player, game.distance);
        uint32_t after = SDL_GetTicks();
        SCOPED_TRACE(::testing::Message() << "side " << c.side << " place " << c.place << " k " << c.k);
        EXPECT_EQ(cpu.moveState, c.move);
        expect_timer(cpu.nextMoveAt, before, after, 400, d[0], 400);
    }
}

TEST_F(CpuTest, ClosingInAimsAtTheNose) {
    enum Height { IN_LINE, FIFTEEN_BELOW, FOURTEEN_BELOW, ABOVE, BOTH_ON_THE_FLOOR };
    struct Case {
        int32_t side;
        Height height;
        int32_t move;
    };
    const Case cases[] = {
        {1, IN_LINE, 3},
        {0, IN_LINE, 4},
        {1, FIFTEEN_BELOW, 5},
        {0, FIFTEEN_BELOW, 6},
        {1, FOURTEEN_BELOW, 7},
        {0, FOURTEEN_BELOW, 8},
        {1, ABOVE, 7},
        {0, ABOVE, 8},
        {1, BOTH_ON_THE_FLOOR, 1},
    };
    const int32_t uh = context.unitHeight;
    const int32_t ringBottom = context.ring.y + context.ring.h;
    for (const Case &c : cases) {
        only_moves(CPU_TACTIC_CLOSE_IN);
        own.side = c.side;
        player.side = 1 - c.side;
        own.x = context.ring.x + 60 * context.unitWidth;
        player.x = c.side == 1 ? own.x - 50 * context.unitWidth : own.x + 50 * context.unitWidth;
        own.y = context.ring.y + 40 * uh;
        // Out of line the lower arm is ready: its fist rows 24 to 31 stay clear of the nose.
        own.punchArm = c.height == IN_LINE ? 0 : 1;
        switch (c.height) {
        case IN_LINE: player.y = own.y - 12 * uh; break;
        case FIFTEEN_BELOW: player.y = own.y - 15 * uh; break;
        case FOURTEEN_BELOW: player.y = own.y - 15 * uh + 1; break;  // one pixel short of 15 units
        case ABOVE: player.y = own.y + 20 * uh; break;
        case BOTH_ON_THE_FLOOR:
            // Both box bottoms within 11 units of the ring's floor.
            own.y = ringBottom - own.height - 2 * uh;
            player.y = ringBottom - player.height;
            break;
        }
        Draws d = draws_of(3);
        std::srand(3);
        uint32_t before = SDL_GetTicks();
        cpu_logic_check_state(&cpu, &own, &player, game.distance);
        uint32_t after = SDL_GetTicks();
        EXPECT_EQ(cpu.moveState, c.move) << "side " << c.side << " height " << c.height;
        expect_timer(cpu.nextMoveAt, before, after, 100, d[0], 400);
    }
}

TEST_F(CpuTest, HoldKeepsTheMoveState) {
    only_moves(CPU_TACTIC_HOLD);
    cpu.moveState = 5;
    cpu_logic_check_state(&cpu, &own, &player, game.distance);
    EXPECT_EQ(cpu.moveState, 5);
    EXPECT_EQ(cpu.nextMoveAt, 0);
}

TEST_F(CpuTest, PunchesMoreEagerlyTheCloserItIs) {
    struct Case {
        const char *name;
        int32_t distance;
        bool inLine;
        std::function<bool(const Draws &)> draws;
        bool punches;
    };
    auto any = [](const Draws &) { return true; };
    const Case cases[] = {
        {"close and in line: no draw needed", 10, true, any, true},
        {"overlapping and in line", -3, true, any, true},
        {"close, not in line, one in ten", 14, false, [](const Draws &v) { return v[0] % 10 == 0; }, true},
        {"near: second chance", 24, false, [](const Draws &v) { return v[0] % 10 != 0 && v[1] % 20 == 0; }, true},
        {"near: third chance",
         20,
         false,
         [](const Draws &v) { return v[0] % 10 != 0 && v[1] % 20 != 0 && v[2] % 30 == 0; },
         true},
        {"near: no luck",
         20,
         false,
         [](const Draws &v) { return v[0] % 10 != 0 && v[1] % 20 != 0 && v[2] % 30 != 0; },
         false},
        {"mid: one in twenty", 49, false, [](const Draws &v) { return v[0] % 20 == 0; }, true},
        {"mid: no one-in-ten rule",
         25,
         true,
         [](const Draws &v) { return v[0] % 10 == 0 && v[0] % 20 != 0 && v[1] % 30 != 0; },
         false},
        {"far: one in thirty", 50, true, [](const Draws &v) { return v[0] % 30 == 0; }, true},
        {"far: no one-in-twenty rule",
         80,
         false,
         [](const Draws &v) { return v[0] % 20 == 0 && v[0] % 30 != 0; },
         false},
    };
    for (const Case &c : cases) {
        cpu_logic_init(&cpu);
        only_punches(c.distance);
        if (c.inLine) put_nose_in_line();
        Draws d = seed_where(c.draws);
        cpu_logic_check_state(&cpu, &own, &player, game.distance);
        EXPECT_EQ(cpu.punchRequested, c.punches ? 1 : 0) << c.name;
        if (c.distance <= 14 && c.inLine) { EXPECT_EQ(std::rand(), d[0]) << c.name << ": no draw taken"; }
        player.y = 0;
    }
}

TEST_F(CpuTest, NoPunchIsDecidedWhileBusyOrCoolingDown) {
    only_punches(10);
    put_nose_in_line();
    own.punchStage = 3;
    cpu_logic_check_state(&cpu, &own, &player, game.distance);
    EXPECT_EQ(cpu.punchRequested, 0);
    own.punchStage = 0;
    cpu.nextPunchAt = FAR_FUTURE;
    cpu_logic_check_state(&cpu, &own, &player, game.distance);
    EXPECT_EQ(cpu.punchRequested, 0);
}

TEST_F(CpuTest, InstructionsSetTheVelocityFromTheMoveState) {
    const int32_t vx = own.speedX, vy = own.speedY;
    const int32_t table[9][2] = {
        {0, 0},
        {0, -vy},
        {0, vy},
        {-vx, 0},
        {vx, 0},
        {-vx, -vy},
        {vx, -vy},
        {-vx, vy},
        {vx, vy},
    };
    for (int32_t state = 0; state < 9; ++state) {
        cpu.moveState = state;
        own.velX = 123;
        own.velY = 456;
        cpu_logic_state_intructions(&cpu, &own);
        EXPECT_EQ(own.velX, table[state][0]) << "state " << state;
        EXPECT_EQ(own.velY, table[state][1]) << "state " << state;
    }
    for (int32_t state : {9, -1, 42}) {
        cpu.moveState = state;
        own.velX = 123;
        own.velY = 456;
        cpu_logic_state_intructions(&cpu, &own);
        EXPECT_EQ(own.velX, 123) << "state " << state;
        EXPECT_EQ(own.velY, 456) << "state " << state;
    }
}

TEST_F(CpuTest, ARequestedPunchStartsOnceTheFighterIsIdle) {
    cpu.moveState = 0;
    cpu.punchRequested = 1;
    own.punchStage = 4;
    cpu_logic_state_intructions(&cpu, &own);
    EXPECT_EQ(own.punchStage, 4);
    EXPECT_EQ(cpu.punchRequested, 1);
    own.punchStage = 0;
    Draws d = draws_of(11);
    std::srand(11);
    uint32_t before = SDL_GetTicks();
    cpu_logic_state_intructions(&cpu, &own);
    uint32_t after = SDL_GetTicks();
    EXPECT_EQ(own.punchStage, 1);
    EXPECT_EQ(cpu.punchRequested, 0);
    expect_timer(cpu.nextPunchAt, before, after, 100, d[0], 400);
}

TEST_F(CpuTest, TheFirstFrameOfABoutDrawsATacticAtOnce) {
    // distance is still 0 on the first frame: drawn as if close.
    struct Case {
        const char *name;
        std::function<bool(const Draws &)> draws;
        int32_t tactic;
        bool moves;
    };
    const Case cases[] = {
        {"hold: stands", [](const Draws &v) { return v[0] % 3 != 2 && v[1] % 3 == 0 && v[2] % 3 == 2; }, 4, false},
        {"close in: walks", [](const Draws &v) { return v[0] % 3 == 2; }, 3, true},
    };
    for (const Case &c : cases) {
        game.distance = 0;
        cpu_logic_init(&cpu);
        seed_where(c.draws);
        own.velX = 0;
        own.velY = 0;
        cpu_logic_check_state(&cpu, &own, &player, game.distance);
        cpu_logic_state_intructions(&cpu, &own);
        EXPECT_EQ(cpu.tactic, c.tactic) << c.name;
        EXPECT_EQ(cpu.nextMoveAt != 0, c.moves) << c.name;
        EXPECT_EQ(own.velX != 0 || own.velY != 0, c.moves) << c.name;
    }
}

namespace {

// Hard's look on the fixture's two boxers, the player on the left facing
// right: `gap` units between the body boxes, the computer `rows` below the
// player (above when negative).
class HardTest : public CpuTest {
  protected:
    void SetUp() override {
        CpuTest::SetUp();
        cpu.difficulty = DIFFICULTY_HARD;
    }

    void place(int32_t playerUnitX, int32_t playerUnitY, int32_t gap, int32_t rows) {
        player.side = 0;
        own.side = 1;
        fighter_set_pos_from_unit(playerUnitX, playerUnitY, &player);
        // The computer's body box is the right half of its picture.
        fighter_set_pos_from_unit(playerUnitX + gap, playerUnitY + rows, &own);
    }

    void look() {
        cpu.nextMoveAt = 0;
        cpu.punchRequested = 0;
        cpu_logic_check_state(&cpu, &own, &player, game.distance);
    }

    // 1 when `attacker`'s fist, reaching out at half or full reach from where
    // both stand now, meets `defender`'s nose.
    static int reaches_now(const Fighter &attacker, const Fighter &defender) {
        for (int32_t stage : {2, 3}) {
            Fighter fist = attacker;
            fist.punchStage = stage;
            fist.knockFrames = 0;
            fighter_set_punching_arm(&fist, defender.y);
            if (fighter_check_punch(&fist, &defender)) return 1;
        }
        return 0;
    }
};

}  // namespace

TEST_F(HardTest, PunchesWhenThePunchLandsWithBothWalkingOnNotWhereTheyStandNow) {
    const int32_t bottom = RING_UNITS_H - FIGHTER_UNITS_H;
    struct Case {
        const char *name;
        int32_t playerX, playerY, gap, rows;
        int32_t playerStepX, playerStepY;  // the player's keys held: -1, 0, 1
        int32_t playerStage;
        bool reachesNow;  // where they stand now, the fist meets the nose
        bool punches;
    };
    const Case cases[] = {
        // The computer against the top rope, the player walking up into it: the
        // nose leaves the fist's rows before the fist is out, whatever it does.
        {"in line now, walking up out of it", 30, 12, 2, -12, 0, -1, 0, true, false},
        {"in line now against the floor, walking down out of it", 30, bottom - 12, 2, 12, 0, 1, 0, true, false},
        // Too far now, but both close the gap before the fist is out.
        {"too far now, walking in", 30, 30, 20, 12, 1, 0, 0, false, true},
        {"too far now, walking in from above", 30, 42, 22, -12, 1, 0, 0, false, true},
        // Standing in each other's reach: first come, first served.
        {"in reach of an idle fist", 30, 30, 2, 12, 0, 0, 0, true, true},
        {"into a punch that lands first", 30, 30, 2, 12, 0, 0, 1, true, false},
        {"into a punch that has already missed", 30, 30, 2, 12, 0, 0, 5, true, true},
    };
    for (const Case &c : cases) {
        cpu_logic_init(&cpu);
        cpu.difficulty = DIFFICULTY_HARD;
        place(c.playerX, c.playerY, c.gap, c.rows);
        player.velX = c.playerStepX * player.speedX;
        player.velY = c.playerStepY * player.speedY;
        player.punchStage = c.playerStage;
        player.punchFrames = c.playerStage;
        if (c.playerStage != 0) fighter_set_punching_arm(&player, own.y);
        ASSERT_EQ(reaches_now(own, player), c.reachesNow ? 1 : 0) << c.name << ": the case is not what it says";
        look();
        EXPECT_EQ(cpu.punchRequested, c.punches ? 1 : 0) << c.name;
    }
}

TEST_F(HardTest, WalksIntoReachItCanStrikeFirstFromAndOutOfAFistThatLandsFirst) {
    const int32_t bottom = RING_UNITS_H - FIGHTER_UNITS_H;
    enum Want { UPWARD, OUT_OF_REACH };
    struct Case {
        const char *name;
        int32_t playerY, gap, rows;
        int32_t playerStage, ownStage;
        Want want;
    };
    const Case cases[] = {
        // Below the player the floor leaves no room for the upper fist: the way in is above it.
        {"six rows below a player near the floor", bottom - 6, 2, 6, 0, 0, UPWARD},
        {"out of reach below an idle player", 20, 2, 20, 0, 0, UPWARD},
        // At the edge of the reach, one step leads out of it.
        {"in reach of a punch on its way", 30, 2, 16, 1, 0, OUT_OF_REACH},
        {"in reach of an idle fist, its own fist spent", 30, 2, 16, 0, 5, OUT_OF_REACH},
        {"in reach of a punch above it on its way", 40, 2, -16, 1, 0, OUT_OF_REACH},
    };
    for (const Case &c : cases) {
        cpu_logic_init(&cpu);
        cpu.difficulty = DIFFICULTY_HARD;
        place(30, c.playerY, c.gap, c.rows);
        player.punchStage = c.playerStage;
        own.punchStage = c.ownStage;
        look();
        cpu_logic_state_intructions(&cpu, &own);
        if (c.want == UPWARD) {
            EXPECT_LT(own.velY, 0) << c.name << ": move " << cpu.moveState;
            continue;
        }
        fighter_move(&own, &player, &context.ring);
        EXPECT_EQ(reaches_now(player, own), 0) << c.name << ": move " << cpu.moveState;
    }
}
