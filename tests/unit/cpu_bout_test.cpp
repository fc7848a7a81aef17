// tests/unit/cpu_bout_test.cpp — whole seeded bouts against one scripted player: Hard beats it by more than Easy does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/utility.hpp"
#include "support/cpu_bout_fixture.hpp"

namespace {

constexpr int BOUTS = 24;
constexpr int BOUT_FRAMES = 120 * 30;  // two minutes of 33 ms frames
// A steady, fair player: it looks every fourth frame (a reaction of about
// 130 ms), lines its fist up with the opponent's nose and walks in to half
// reach, punches when in line and close, and now and then strays. It draws on
// a generator of its own, so the opponent's draws do not change its play.
struct ScriptedPlayer {
    uint32_t state;

    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }

    int chance(int percent) { return static_cast<int>(next() % 100) < percent; }

    void play(Fighter *self, const Fighter *other, int32_t frame) {
        if (frame % 3 != 0) return;
        const Context *ctx = context_get();
        int32_t stepX = 0, stepY = 0;
        if (chance(10)) {
            stepX = static_cast<int32_t>(next() % 3) - 1;
            stepY = static_cast<int32_t>(next() % 3) - 1;
        } else {
            int32_t rows = (other->y - self->y) / ctx->unitHeight;
            int32_t want = rows >= 0 ? 12 : -12;
            if (rows < want - 2) stepY = 1;
            if (rows > want + 2) stepY = -1;
            stepY = -stepY;  // moving itself, the gap changes the other way
            int32_t gap = std::abs(fighter_get_collision_x(other) - fighter_get_collision_x(self)) / ctx->unitWidth -
                          FIGHTER_BODY_UNITS;
            int32_t towards = fighter_get_collision_x(other) > fighter_get_collision_x(self) ? 1 : -1;
            if (gap > 4) stepX = towards;
        }
        self->velX = stepX * self->speedX;
        self->velY = stepY * self->speedY;
        if (self->punchStage != 0) return;
        SDL_Rect fist[3];
        fighter_get_punch_rect(self, fist, 3);
        SDL_Rect nose = fighter_get_nose_rect(other);
        int32_t gap = std::abs(fighter_get_collision_x(other) - fighter_get_collision_x(self)) / ctx->unitWidth -
                      FIGHTER_BODY_UNITS;
        for (const SDL_Rect &part : fist) {
            if (check_collision_on_y_axis(part, nose) && gap <= 14) {
                self->punchStage = 1;
                return;
            }
        }
    }
};

struct Outcome {
    int32_t player, cpu;   // points
    int32_t thrown;        // punches the computer started
    int32_t landed;        // of them, the ones that scored
    int32_t foreignSteps;  // frames on which its velocity was not one a player's keys give
};

class CpuBoutTest : public CpuBoutFixture {
  protected:
    // One bout of two minutes (or until 99 points), the fight's own update
    // doing every rule; both sides seeded by `seed`.
    Outcome bout(int32_t difficulty, unsigned seed) {
        ScriptedPlayer player{seed * 2654435761u};
        Outcome outcome{};
        Fighter before{};
        play_bout(
            difficulty,
            seed,
            BOUT_FRAMES,
            [](Game *) {},
            [&](Game *game, int32_t frame) {
                player.play(game->boxer1, game->boxer2, frame);
                before = *game->boxer2;
            },
            [&](Game *game, int32_t) {
                const Fighter *cpu = game->boxer2;
                outcome.thrown += before.punchStage == 0 && cpu->punchStage != 0;
                outcome.landed += cpu->score != before.score;
                outcome.foreignSteps += !cpu_bout_walks_as_a_player(cpu);
                outcome.player = game->boxer1->score;
                outcome.cpu = cpu->score;
            });
        return outcome;
    }

    struct Summary {
        double margin;    // the computer's average lead in points a bout
        double accuracy;  // the share of its punches that scored
        long foreignSteps;
    };

    Summary play_bouts(int32_t difficulty) {
        long sum = 0, cpuPoints = 0, playerPoints = 0, thrown = 0, landed = 0, foreign = 0;
        for (unsigned seed = 1; seed <= BOUTS; ++seed) {
            Outcome outcome = bout(difficulty, seed);
            sum += outcome.cpu - outcome.player;
            cpuPoints += outcome.cpu;
            playerPoints += outcome.player;
            thrown += outcome.thrown;
            landed += outcome.landed;
            foreign += outcome.foreignSteps;
        }
        Summary summary = {
            static_cast<double>(sum) / BOUTS, thrown ? static_cast<double>(landed) / thrown : 0.0, foreign};
        std::printf(
            "difficulty %d: computer %.1f, player %.1f, margin %+.1f points a bout; %ld punches, %.0f %% "
            "landed (%d bouts)\n",
            difficulty,
            static_cast<double>(cpuPoints) / BOUTS,
            static_cast<double>(playerPoints) / BOUTS,
            summary.margin,
            thrown,
            summary.accuracy * 100,
            BOUTS);
        return summary;
    }
};

}  // namespace

TEST_F(CpuBoutTest, HardWinsByClearlyMoreThanEasyAndWastesFewerPunches) {
    Summary easy = play_bouts(DIFFICULTY_EASY);
    Summary hard = play_bouts(DIFFICULTY_HARD);
    EXPECT_GT(hard.margin, easy.margin + 10.0) << "easy " << easy.margin << ", hard " << hard.margin;
    EXPECT_GT(hard.margin, 0.0) << "hard should beat the scripted player on average";
    EXPECT_GT(hard.accuracy, easy.accuracy + 0.1) << "easy " << easy.accuracy << ", hard " << hard.accuracy;
    // Both walk only as the arrow keys make a boxer walk.
    EXPECT_EQ(easy.foreignSteps, 0);
    EXPECT_EQ(hard.foreignSteps, 0);
}

TEST_F(CpuBoutTest, TheSameSeedPlaysTheSameBout) {
    for (int32_t difficulty : {DIFFICULTY_EASY, DIFFICULTY_HARD}) {
        Outcome first = bout(difficulty, 7);
        Outcome again = bout(difficulty, 7);
        EXPECT_EQ(first.player, again.player) << "difficulty " << difficulty;
        EXPECT_EQ(first.cpu, again.cpu) << "difficulty " << difficulty;
        EXPECT_GT(first.player + first.cpu, 0) << "a bout with no points says nothing";
    }
}
