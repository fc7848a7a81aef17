// tests/unit/cpu_players_test.cpp — seeded bouts against simple scripted players: Hard beats each by more than Easy,
// and never stalls.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/utility.hpp"
#include "support/cpu_bout_fixture.hpp"

namespace {

constexpr int32_t FRAMES_PER_S = 30;
constexpr int32_t BOUT_FRAMES = 60 * FRAMES_PER_S;  // a bout of 60 s
constexpr int32_t WINDOW_FRAMES = 10 * FRAMES_PER_S;

enum PlayerKind { STILL, WALKER, CORNER, CIRCLER, MIRROR, PUNCHER, PLAYER_KINDS };
const char *const player_names[PLAYER_KINDS] = {
    "stands still", "walks right, punches", "backs into a corner", "circles", "mirrors", "punches nonstop"};

// Where a boxer stands: units from the ring's corner, and the side it faces.
struct Spot {
    int32_t unitX, unitY, side;
};

int32_t gap_units(const Fighter *a, const Fighter *b) {
    return std::abs(fighter_get_collision_x(a) - fighter_get_collision_x(b)) / context_get()->unitWidth -
           FIGHTER_BODY_UNITS;
}

// 1 when a's fist is level with b's nose and within full reach.
int fist_in_line(const Fighter *a, const Fighter *b) {
    SDL_Rect fist[3];
    Fighter aimed = *a;
    fighter_set_punching_arm(&aimed, b->y);
    fighter_get_punch_rect(&aimed, fist, 3);
    SDL_Rect nose = fighter_get_nose_rect(b);
    for (const SDL_Rect &part : fist) {
        if (check_collision_on_y_axis(part, nose)) return gap_units(a, b) <= 14;
    }
    return 0;
}

void walk(Fighter *self, int32_t stepX, int32_t stepY) {
    self->velX = stepX * self->speedX;
    self->velY = stepY * self->speedY;
}

void press_punch(Fighter *self) {
    if (self->punchStage == 0) self->punchStage = 1;
}

// One frame of a scripted player's keys, as the fight's key handling would set them.
void play(PlayerKind kind, Fighter *self, const Fighter *other, int32_t frame) {
    switch (kind) {
    case STILL: break;
    case WALKER: {
        // Holds right for 0.3 s of every 0.6 s and punches at the start of each.
        int32_t phase = frame % 18;
        walk(self, phase < 9 ? 1 : 0, 0);
        if (phase == 0) press_punch(self);
        break;
    }
    case CORNER:
        // Holds up-left all bout and punches, with a reaction of four frames, when the opponent is in line.
        walk(self, -1, -1);
        if (frame % 4 == 0 && fist_in_line(self, other)) press_punch(self);
        break;
    case CIRCLER: {
        // The eight directions in turn, 0.2 s each, punching when in line.
        static const int32_t steps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
        const int32_t *step = steps[(frame / 6) % 8];
        walk(self, step[0], step[1]);
        if (frame % 4 == 0 && fist_in_line(self, other)) press_punch(self);
        break;
    }
    case MIRROR:
        // Four frames late, walks as the opponent walks mirrored left to right, and punches when it punches.
        if (frame % 4 != 0) break;
        walk(self, other->velX == 0 ? 0 : other->velX > 0 ? -1 : 1, other->velY == 0 ? 0 : other->velY > 0 ? 1 : -1);
        if (other->punchStage != 0) press_punch(self);
        break;
    case PUNCHER:
        // Stands and starts a punch the moment the last one is over.
        press_punch(self);
        break;
    default: break;
    }
}

struct Outcome {
    int32_t player, cpu;            // points
    std::vector<int32_t> landings;  // frames on which the computer scored
    int32_t foreignSteps;           // frames on which its velocity was not one a player's keys give
};

class CpuPlayersTest : public CpuBoutFixture {
  protected:
    CpuPlayersTest() { boutSeconds = 60; }

    // One bout of 60 s (or until 99 points) through the fight's own update; a
    // player spot of null leaves both boxers where a bout starts them. With
    // `fullTime` the computer's points are banked before they reach 99, so the
    // bout lasts its 60 s whatever the score (nothing in the play reads it).
    Outcome bout(PlayerKind kind, int32_t difficulty, unsigned seed, const Spot *playerSpot = nullptr,
                 const Spot *cpuSpot = nullptr, bool fullTime = false) {
        Outcome outcome{};
        int32_t banked = 0;
        int32_t before = 0;
        auto place = [&](Game *game) {
            if (playerSpot) {
                fighter_set_pos_from_unit(playerSpot->unitX, playerSpot->unitY, game->boxer1);
                game->boxer1->side = playerSpot->side;
            }
            if (cpuSpot) {
                fighter_set_pos_from_unit(cpuSpot->unitX, cpuSpot->unitY, game->boxer2);
                game->boxer2->side = cpuSpot->side;
            }
        };
        auto step = [&](Game *game, int32_t frame) {
            play(kind, game->boxer1, game->boxer2, frame);
            before = game->boxer2->score;
        };
        auto look = [&](Game *game, int32_t frame) {
            Fighter *cpu = game->boxer2;
            if (cpu->score != before) outcome.landings.push_back(frame);
            if (fullTime && cpu->score >= WINNING_SCORE - POINTS_HALF_REACH) {
                banked += cpu->score;
                cpu->score = 0;
            }
            outcome.foreignSteps += !cpu_bout_walks_as_a_player(cpu);
            outcome.player = game->boxer1->score;
            outcome.cpu = banked + cpu->score;
        };
        play_bout(difficulty, seed, BOUT_FRAMES, place, step, look);
        return outcome;
    }
};

constexpr int TABLE_BOUTS = 8;

}  // namespace

TEST_F(CpuPlayersTest, HardBeatsEveryScriptedPlayerByMoreThanEasy) {
    std::printf("%-22s %12s %12s   (average margin over %d bouts of 60 s)\n", "player", "easy", "hard", TABLE_BOUTS);
    for (int k = 0; k < PLAYER_KINDS; ++k) {
        PlayerKind kind = static_cast<PlayerKind>(k);
        double margin[2] = {0, 0};
        double points[2] = {0, 0};
        long foreign = 0;
        const int32_t levels[2] = {DIFFICULTY_EASY, DIFFICULTY_HARD};
        for (int level = 0; level < 2; ++level) {
            for (unsigned seed = 1; seed <= TABLE_BOUTS; ++seed) {
                Outcome outcome = bout(kind, levels[level], seed);
                margin[level] += static_cast<double>(outcome.cpu - outcome.player) / TABLE_BOUTS;
                points[level] += static_cast<double>(outcome.cpu) / TABLE_BOUTS;
                foreign += outcome.foreignSteps;
            }
        }
        std::printf(
            "%-22s %+6.1f (%4.1f) %+6.1f (%4.1f)\n", player_names[k], margin[0], points[0], margin[1], points[1]);
        EXPECT_GT(margin[1], margin[0]) << player_names[k];
        EXPECT_EQ(foreign, 0) << player_names[k] << ": both walk only as the arrow keys make a boxer walk";
    }
}

TEST_F(CpuPlayersTest, HardLandsEveryTenSecondsOnAStillPlayerAnywhere) {
    // Where the player's body box stands, in units from the ring's corner, and
    // where the computer's starts; the one on the left faces right.
    struct Body {
        int32_t unitX, unitY;
    };
    struct Place {
        const char *name;
        Body player;
    };
    const int32_t right = RING_UNITS_W - FIGHTER_BODY_UNITS;
    const int32_t bottom = RING_UNITS_H - FIGHTER_UNITS_H;
    const Place places[] = {
        {"middle", {58, 32}},
        {"top left corner", {0, 0}},
        {"bottom left corner", {0, bottom}},
        {"top right corner", {right, 0}},
        {"bottom right corner", {right, bottom}},
        {"left wall", {0, 32}},
        {"top wall", {58, 0}},
        {"floor", {58, bottom}},
    };
    const Body starts[] = {{105, 54}, {10, 10}, {58, 0}, {right, bottom}};
    for (const Place &place : places) {
        for (const Body &start : starts) {
            if (std::abs(start.unitX - place.player.unitX) < FIGHTER_BODY_UNITS) continue;
            bool playerLeft = place.player.unitX < start.unitX;
            Spot player = {
                place.player.unitX - (playerLeft ? 0 : FIGHTER_BODY_UNITS), place.player.unitY, playerLeft ? 0 : 1};
            Spot cpu = {start.unitX - (playerLeft ? FIGHTER_BODY_UNITS : 0), start.unitY, playerLeft ? 1 : 0};
            Outcome outcome = bout(STILL, DIFFICULTY_HARD, 1, &player, &cpu, true);
            int32_t windows[BOUT_FRAMES / WINDOW_FRAMES] = {};
            for (int32_t frame : outcome.landings) ++windows[frame / WINDOW_FRAMES];
            std::printf(
                "%-20s from (%3d,%2d): %3d points, hits per 10 s:", place.name, start.unitX, start.unitY, outcome.cpu);
            for (int32_t hits : windows) std::printf(" %d", hits);
            std::printf("\n");
            for (int w = 0; w < BOUT_FRAMES / WINDOW_FRAMES; ++w) {
                EXPECT_GT(windows[w], 0) << place.name << ", from " << start.unitX << "," << start.unitY
                                         << ": no punch landed from " << w * 10 << " s to " << (w + 1) * 10 << " s ("
                                         << outcome.cpu << " points)";
            }
        }
    }
}
