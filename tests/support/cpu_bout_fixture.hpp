// tests/support/cpu_bout_fixture.hpp — whole bouts against the computer through the fight's own update, on a clock of
// their own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "fight/cpu_logic.hpp"
#include "fight/fighter.hpp"
#include "fight/game.hpp"
#include "support/fight_fixture.hpp"

inline constexpr uint32_t CPU_BOUT_FRAME_MS = 33;

// The computer's clock in these bouts: one frame's worth of ticks a frame.
inline uint32_t cpuBoutTicks = 0;
inline uint32_t cpu_bout_clock() { return cpuBoutTicks; }

// 1 when the boxer's velocity is one a player's keys give: standing, or one step on each axis.
inline bool cpu_bout_walks_as_a_player(const Fighter *f) {
    return (f->velX == 0 || std::abs(f->velX) == f->speedX) && (f->velY == 0 || std::abs(f->velY) == f->speedY);
}

// A bout of `boutSeconds` against the computer on the 800 x 640 grid, without sound.
class CpuBoutFixture : public ::testing::Test {
  protected:
    StateMachine machine{};
    int32_t boutSeconds = 120;

    void SetUp() override {
        fixture_fight_context(boutSeconds);
        context.gameMode = MODE_CPU;
        fixture_fight_machine(&machine);
        cpu_logic_set_clock(cpu_bout_clock);
    }

    void TearDown() override {
        cpu_logic_set_clock(nullptr);
        context.stateMachine = nullptr;
    }

    // Plays one bout seeded by `seed` at `difficulty` for at most `frames`
    // frames (less when a boxer reaches 99): `place(game)` once after the
    // bout is loaded, then each frame `before(game, frame)`, the fight's
    // update, and `after(game, frame)`. Returns nothing; the callbacks keep
    // what they need.
    template <typename Place, typename Before, typename After>
    void play_bout(int32_t difficulty, unsigned seed, int32_t frames, Place place, Before before, After after) {
        context.difficulty = difficulty;
        context.frameCount = 0;
        std::srand(seed);
        cpuBoutTicks = 1000;
        Game game{};
        machine.stateObject = &game;
        game_load(&game);
        place(&game);
        for (int32_t frame = 0; frame < frames && game.running; ++frame) {
            before(&game, frame);
            game_update(&game);
            after(&game, frame);
            ++context.frameCount;
            cpuBoutTicks += CPU_BOUT_FRAME_MS;
        }
        game_unload(&game);
        machine.stateObject = nullptr;
    }
};
