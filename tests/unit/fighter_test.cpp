// tests/unit/fighter_test.cpp — the boxer's record, rectangles, sprites and per-frame actions on the 800 x 640 grid.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/utility.hpp"
#include "core/context.hpp"
#include "fight/fighter.hpp"
#include "media/graphics.hpp"

namespace {

// The grid of an 800 x 640 window: units 4 x 5, ring (132, 80, 536, 480).
void use_grid(int width = 800, int height = 640) {
    // The context is one global shared by all tests here, so it is replaced whole and no field
    // from an earlier test survives. The window size has to be in place before the two calls
    // below, which work out the units and the ring from it.
    context = Context{};
    context.windowWidth = width;
    context.windowHeight = height;
    context.soundOn = 0;
    context_calc_units();
    context_calc_ring();
}

Fighter make_fighter(int32_t unitX, int32_t unitY, int32_t side, uint16_t color = FIGHTER_COLOR_WHITE) {
    // The record starts uninitialised and relies on fighter_init to fill it. The texture is null
    // because these tests look at numbers and never draw.
    Fighter fighter;
    fighter_init(&fighter, nullptr, unitX, unitY, side, color);
    return fighter;
}

::testing::AssertionResult same_rect(SDL_Rect actual, SDL_Rect expected) {
    // SDL_Rect is a plain C struct without an equality operator, so the four fields are compared
    // by hand. Returning an AssertionResult lets a failure print both rectangles.
    if (actual.x == expected.x && actual.y == expected.y && actual.w == expected.w && actual.h == expected.h) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.w << ", " << actual.h
                                         << ") instead of (" << expected.x << ", " << expected.y << ", " << expected.w
                                         << ", " << expected.h << ")";
}

// Rows is deduced from the array itself, so arm and head tables of different heights both fit. The
// sum is a cell count only as long as the tables hold nothing but 0 and 1.
template <int Rows>
int filled_cells(const int32_t (&sprite)[Rows][SPRITE_COLUMNS]) {
    int count = 0;
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < SPRITE_COLUMNS; ++c) count += sprite[r][c];
    }
    return count;
}

// Runs one frame of a punch as the fight's update does: the arm is chosen while
// the punch has not gone past stage 1, then the punch advances.
void punch_frame(Fighter *attacker, Fighter *defender) {
    // From stage 2 on the arm is fixed, so a defender who moves up or down during the punch cannot
    // make the fist jump to the other arm.
    if (attacker->punchStage <= 1) fighter_set_punching_arm(attacker, defender->y);
    fighter_punch(attacker, defender);
}

// Rebuilds the global grid before each test, since positions, speeds and rectangles are all
// derived from it. The sprite test further down uses plain TEST because it reads only constant
// tables.
class FighterTest : public ::testing::Test {
  protected:
    void SetUp() override { use_grid(); }
};

}  // namespace

// At 4 x 5 pixels a unit, unit (10, 10) lies at x 132 + 10 * 4 = 172 and y 80 + 10 * 5 = 130. The
// size is 38 x 32 units and each speed is 4 units a frame. A flexArm of 3 means no pose.
TEST_F(FighterTest, InitSetsEveryField) {
    Texture cell{};
    Fighter fighter;
    fighter.score = 55;  // a reused record starts over
    fighter.punchStage = 4;
    fighter_init(&fighter, &cell, 10, 10, 1, 2);
    EXPECT_EQ(fighter.width, 152);
    EXPECT_EQ(fighter.height, 160);
    EXPECT_EQ(fighter.x, 172);
    EXPECT_EQ(fighter.y, 130);
    EXPECT_EQ(fighter.speedX, 16);
    EXPECT_EQ(fighter.speedY, 20);
    EXPECT_EQ(fighter.knockSpeedX, 16);
    EXPECT_EQ(fighter.knockSpeedY, 20);
    EXPECT_EQ(fighter.velX, 0);
    EXPECT_EQ(fighter.velY, 0);
    EXPECT_EQ(fighter.knockVelX, 0);
    EXPECT_EQ(fighter.knockVelY, 0);
    EXPECT_EQ(fighter.knockUp, 0);
    EXPECT_EQ(fighter.punchStage, 0);
    EXPECT_EQ(fighter.punchArm, 0);
    EXPECT_EQ(fighter.side, 1);
    EXPECT_EQ(fighter.knockFrames, 0);
    EXPECT_EQ(fighter.score, 0);
    EXPECT_EQ(fighter.punchFrames, 0);
    EXPECT_EQ(fighter.flexArm, 3);
    EXPECT_EQ(fighter.cellTexture, &cell);
    // The cell is a local variable, so unloading may drop the fighter's pointer to it but must not
    // free the record itself.
    fighter_unload(&fighter);
    EXPECT_EQ(fighter.cellTexture, nullptr);
}

TEST_F(FighterTest, ColourIndexOneIsTheFirstPaletteColourAndAnyOtherTheSecond) {
    struct Case {
        uint16_t index;
        const SDL_Color *color;
    };
    const Case cases[] = {{1, &player1_color}, {2, &player2_color}, {0, &player2_color}, {7, &player2_color}};
    // The comparison is between addresses: a fighter points at one of the two shared palette
    // colours and holds no copy of its own.
    for (const Case &c : cases) {
        Fighter fighter = make_fighter(0, 0, 0, c.index);
        EXPECT_EQ(fighter.color, c.color) << "index " << c.index;
    }
}

// With side 0 the upper fist's first rectangle rests at 172 + 36 = 208, moves 40 pixels forward at
// stage 2 and 76 at stage 3, and is back at rest from stage 4. Side 1 mirrors this within the 152
// pixel width, and the lower arm adds 120 to y. The three rectangles share one centre, which gives
// the fist a stepped, rounded outline.
TEST_F(FighterTest, RectanglesFollowSideStageAndArm) {
    struct Case {
        int32_t side, stage, arm;
        SDL_Rect nose;
        int32_t bodyLeft;
        SDL_Rect fist[3];
    };
    // A fighter at unit (10, 10): x 172, y 130.
    const Case cases[] = {
        {0, 0, 0, {180, 205, 56, 10}, 172, {{208, 140, 40, 20}, {212, 135, 32, 30}, {216, 130, 24, 40}}},
        {0, 2, 0, {180, 205, 56, 10}, 172, {{248, 140, 40, 20}, {252, 135, 32, 30}, {256, 130, 24, 40}}},
        {0, 3, 0, {180, 205, 56, 10}, 172, {{284, 140, 40, 20}, {288, 135, 32, 30}, {292, 130, 24, 40}}},
        {0, 4, 1, {180, 205, 56, 10}, 172, {{208, 260, 40, 20}, {212, 255, 32, 30}, {216, 250, 24, 40}}},
        {1, 0, 0, {260, 205, 56, 10}, 248, {{248, 140, 40, 20}, {252, 135, 32, 30}, {256, 130, 24, 40}}},
        {1, 2, 1, {260, 205, 56, 10}, 248, {{208, 260, 40, 20}, {212, 255, 32, 30}, {216, 250, 24, 40}}},
        {1, 3, 0, {260, 205, 56, 10}, 248, {{172, 140, 40, 20}, {176, 135, 32, 30}, {180, 130, 24, 40}}},
        {1, 6, 1, {260, 205, 56, 10}, 248, {{248, 260, 40, 20}, {252, 255, 32, 30}, {256, 250, 24, 40}}},
    };
    for (const Case &c : cases) {
        Fighter fighter = make_fighter(10, 10, c.side);
        fighter.punchStage = c.stage;
        fighter.punchArm = c.arm;
        SCOPED_TRACE(::testing::Message() << "side " << c.side << " stage " << c.stage << " arm " << c.arm);
        EXPECT_TRUE(same_rect(fighter_get_nose_rect(&fighter), c.nose));
        EXPECT_EQ(fighter_get_collision_x(&fighter), c.bodyLeft);
        // The body box is the half of the record behind the fist: the left 76 pixels for side 0,
        // the right 76 for side 1. Neither stage nor arm changes it.
        EXPECT_TRUE(same_rect(fighter_get_body_rect(&fighter), SDL_Rect{c.bodyLeft, 130, 76, 160}));
        SDL_Rect fist[3];
        fighter_get_punch_rect(&fighter, fist, 3);
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(same_rect(fist[k], c.fist[k])) << "fist rectangle " << k;
    }
}

TEST_F(FighterTest, UnitPositionsRoundTripAndTruncateTowardZero) {
    Fighter fighter = make_fighter(0, 0, 0);
    // The set includes (96, 64), where the 38 x 32 unit record just fits the ring's bottom right
    // corner, and a negative position, since a side 1 fighter at the left wall has its record
    // outside the ring.
    const int32_t positions[][2] = {{0, 0}, {10, 10}, {86, 54}, {96, 64}, {-3, -2}};
    for (const auto &p : positions) {
        fighter_set_pos_from_unit(p[0], p[1], &fighter);
        // 99 is not an expected result, so an output that was never written fails the test.
        int32_t ux = 99, uy = 99;
        fighter_get_unit_from_pos(&ux, &uy, &fighter);
        EXPECT_EQ(ux, p[0]);
        EXPECT_EQ(uy, p[1]);
    }
    struct Case {
        int32_t x, y, ux, uy;
    };
    const Case cases[] = {
        {129, 76, 0, 0},    // less than a unit left of and above the ring: 0, not -1
        {127, 74, -1, -1},  // five and six pixels out: one whole unit
        {135, 84, 0, 0},
        {136, 85, 1, 1},
    };
    // The offset from the ring is divided as integers, which truncates toward zero: x 129 gives -3
    // / 4 = 0, while x 127 gives -5 / 4 = -1. Unit 0 therefore covers offsets on both sides of the
    // ring's edge.
    for (const Case &c : cases) {
        fighter.x = c.x;
        fighter.y = c.y;
        int32_t ux = 99, uy = 99;
        fighter_get_unit_from_pos(&ux, &uy, &fighter);
        EXPECT_EQ(ux, c.ux) << "x " << c.x;
        EXPECT_EQ(uy, c.uy) << "y " << c.y;
    }
}

// Both calls add pixels to the position instead of assigning it: 172 - 12 + 4 = 164 and 130 + 7 =
// 137.
TEST_F(FighterTest, SetXAndSetYMoveBySignedAmounts) {
    Fighter fighter = make_fighter(10, 10, 0);
    fighter_set_x(&fighter, -12);
    fighter_set_y(&fighter, 7);
    fighter_set_x(&fighter, 4);
    EXPECT_EQ(fighter.x, 164);
    EXPECT_EQ(fighter.y, 137);
}

TEST(FighterSprites, HaveTheirShapes) {
    // The counts are the copies a band costs to draw; a missing or extra cell changes them.
    EXPECT_EQ(filled_cells(upper_left_0), 129);
    EXPECT_EQ(filled_cells(upper_left_1), 133);
    EXPECT_EQ(filled_cells(upper_left_2), 159);
    EXPECT_EQ(filled_cells(flex), 118);
    EXPECT_EQ(filled_cells(head_normal_left), 96);
    EXPECT_EQ(filled_cells(head_back), 74);

    // Every arm has its shoulder at columns 29 to 33 of rows 8 to 10, next to the head.
    const int32_t(*arms[])[SPRITE_COLUMNS] = {upper_left_0, upper_left_1, upper_left_2, flex};
    for (int a = 0; a < 4; ++a) {
        for (int r = 8; r < ARM_ROWS; ++r) EXPECT_EQ(arms[a][r][32], 1) << "arm " << a << " row " << r;
        // Row 9 must be empty in front of the shoulder in all four tables, so that neither a fist
        // nor a raised arm spills into it.
        for (int c = 0; c < 29; ++c) EXPECT_EQ(arms[a][9][c], 0) << "arm " << a << " column " << c;
    }
    // The fist reaches column 19 at rest, 9 half stretched and 0 fully stretched.
    const int reach[] = {19, 9, 0};
    // The fist gains 10 and then 19 columns over its rest position. At 4 pixels a unit these are
    // the 40 and 76 pixels by which the fist rectangles move, so the drawn fist and the one that
    // hits must change together.
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(arms[a][3][reach[a]], 1) << "arm " << a;
        // The cell in front of the fist must be empty. At full stretch the fist is already in
        // column 0 and there is no cell before it to read.
        if (reach[a] > 0) { EXPECT_EQ(arms[a][3][reach[a] - 1], 0) << "arm " << a; }
    }
    // The nose: columns 22 to 24 of rows 4 and 5, and nowhere else that far forward.
    for (int r = 0; r < HEAD_ROWS; ++r) {
        for (int c = 22; c <= 24; ++c) EXPECT_EQ(head_normal_left[r][c], r == 4 || r == 5 ? 1 : 0) << r << "," << c;
    }
    for (int r = 0; r < HEAD_ROWS; ++r) EXPECT_EQ(head_back[r][27], 0) << "row " << r;
}

// A step that would cross an edge or enter the other body is refused whole, not shortened: from x
// 140 a step of -16 would give 124, left of 132, so x stays 140. Each axis is tested alone, so a
// diagonal walk slides along the obstacle. Limits apply to the body box, which is why a side 1
// fighter may stand at x 56: its body starts at 56 + 76 = 132.
TEST_F(FighterTest, WalkingStopsAtRingEdgesAndTheOtherBodyEachAxisOnItsOwn) {
    struct Case {
        const char *name;
        int32_t x, y, side, velX, velY;
        int32_t otherX, otherY, otherSide;
        int32_t endX, endY;
    };
    // The other fighter is parked far away unless the case needs it.
    const Case cases[] = {
        {"left edge", 140, 200, 0, -16, 0, 500, 400, 1, 140, 200},
        {"left edge, side 1 body", 56, 200, 1, -16, 0, 500, 400, 1, 56, 200},  // body box at 132
        {"up to the left edge", 148, 200, 0, -16, 0, 500, 400, 1, 132, 200},
        {"right edge", 580, 200, 0, 16, 0, 136, 400, 1, 580, 200},  // body 596..672 > 668
        {"up to the right edge", 576, 200, 0, 16, 0, 136, 400, 1, 592, 200},
        {"top edge, diagonal", 300, 90, 0, 16, -20, 500, 400, 1, 316, 90},
        {"bottom edge", 300, 390, 0, 0, 20, 600, 100, 1, 300, 390},  // 410 + 160 > 560
        {"left edge, diagonal", 140, 200, 0, -16, 20, 500, 400, 1, 140, 220},
        {"into the other body", 300, 200, 0, 16, 0, 304, 200, 1, 300, 200},  // other's body at 380
        {"up to the other body", 300, 200, 0, 16, 0, 316, 200, 1, 316, 200},
        {"into the other body, diagonal", 300, 200, 0, 16, 20, 304, 200, 1, 300, 220},
        {"onto the other body", 300, 200, 0, 0, 20, 300, 360, 0, 300, 200},
        {"along a touching edge", 300, 200, 0, 0, 20, 376, 200, 0, 300, 220},
    };
    for (const Case &c : cases) {
        Fighter fighter = make_fighter(0, 0, c.side);
        Fighter other = make_fighter(0, 0, c.otherSide);
        fighter.x = c.x;
        fighter.y = c.y;
        fighter.velX = c.velX;
        fighter.velY = c.velY;
        other.x = c.otherX;
        other.y = c.otherY;
        // One call is one frame, so the expected end is at most a single step from the start on
        // each axis.
        fighter_move(&fighter, &other, &context.ring);
        EXPECT_EQ(fighter.x, c.endX) << c.name;
        EXPECT_EQ(fighter.y, c.endY) << c.name;
    }
}

// The body of a spans x 172 to 248 and b's begins at 248. Touching has to count as free, or two
// boxers standing side by side could not slide past each other vertically.
TEST_F(FighterTest, BodiesThatOnlyShareAnEdgeDoNotCollide) {
    Fighter a = make_fighter(10, 10, 0);
    Fighter b = make_fighter(29, 10, 0);  // body 19 units to the right: edges touch
    EXPECT_EQ(fighter_collision(&a, &b), 0);
    a.velY = a.speedY;
    fighter_move(&a, &b, &context.ring);
    EXPECT_EQ(a.y, 150);
    // One pixel of overlap is enough; the bodies still overlap in height after a has moved down
    // 20.
    b.x -= 1;
    EXPECT_EQ(fighter_collision(&a, &b), 1);
    // Only the body half collides: this side-1 fighter's fist half lies right over a's body.
    Fighter c = make_fighter(10, 10, 1);
    // The body of c starts at 248, exactly where a's ends, although both records have the same x.
    EXPECT_EQ(fighter_collision(&a, &c), 0);
}

// Side 1 is pushed right and side 0 left, 16 pixels a frame, with 20 up or down according to
// knockUp. Over six moves that makes 96 and 120 pixels, and the start at unit (50, 30) leaves room
// for this in every direction.
TEST_F(FighterTest, KnockBackReplacesWalkingAndPushesAwayFromTheFacing) {
    struct Case {
        int32_t side, knockUp, stepX, stepY;
    };
    const Case cases[] = {{1, 0, 16, 20}, {1, 1, 16, -20}, {0, 0, -16, 20}, {0, 1, -16, -20}};
    for (const Case &c : cases) {
        Fighter fighter = make_fighter(50, 30, c.side);
        Fighter other = make_fighter(0, 90, 1);
        other.y = 2000;  // out of the way
        fighter.velX = 16;
        fighter.velY = 20;
        fighter.knockFrames = KNOCK_BACK_FRAMES;
        fighter.knockUp = c.knockUp;
        int32_t startX = fighter.x, startY = fighter.y;
        // This call sets the push velocity before the first move. Without it the first move would
        // not carry the full push, and the total would fall short of six steps.
        fighter_knock_back(&fighter);  // the frame of the hit
        int frames = 0;
        // The limit of 20 ends the loop if the counter should ever stop falling, so the test fails
        // instead of hanging.
        while (fighter.knockFrames > 0 && frames < 20) {
            fighter_move(&fighter, &other, &context.ring);
            fighter_knock_back(&fighter);
            ++frames;
        }
        SCOPED_TRACE(::testing::Message() << "side " << c.side << " up " << c.knockUp);
        EXPECT_EQ(frames, 6);
        EXPECT_EQ(fighter.x - startX, 6 * c.stepX);
        EXPECT_EQ(fighter.y - startY, 6 * c.stepY);
        EXPECT_EQ(fighter.knockUp, c.knockUp);  // cleared on the frame after the last push
        fighter_knock_back(&fighter);
        EXPECT_EQ(fighter.knockUp, 0);
        EXPECT_EQ(fighter.knockVelX, 0);
        EXPECT_EQ(fighter.knockVelY, 0);
        // The walking velocity was set all along but had no effect during the push. Now it adds
        // its own 16 pixels, and only once.
        fighter_move(&fighter, &other, &context.ring);  // walking again
        EXPECT_EQ(fighter.x - startX, 6 * c.stepX + 16);
    }
}

TEST_F(FighterTest, KnockBackIntoAnEdgeStopsOnlyThatAxis) {
    Fighter fighter = make_fighter(2, 40, 0);  // x 140: one push left would leave the ring
    Fighter other = make_fighter(90, 0, 1);
    fighter.knockFrames = 3;
    fighter_knock_back(&fighter);
    // The push to x 124 is refused because the ring starts at 132, while y still goes from 280 to
    // 300. An edge does not cancel the rest of a knock-back.
    fighter_move(&fighter, &other, &context.ring);
    EXPECT_EQ(fighter.x, 140);
    EXPECT_EQ(fighter.y, 80 + 200 + 20);
}

// The upper arm is used only when the fighter stands strictly lower than its opponent, that is,
// has the larger y. A tie goes to the lower arm.
TEST_F(FighterTest, PunchingArmFollowsTheOtherFightersHeight) {
    Fighter fighter = make_fighter(10, 10, 0);
    fighter_set_punching_arm(&fighter, fighter.y);
    EXPECT_EQ(fighter.punchArm, 1);  // level: lower arm
    fighter_set_punching_arm(&fighter, fighter.y + 1);
    EXPECT_EQ(fighter.punchArm, 1);
    fighter_set_punching_arm(&fighter, fighter.y - 1);
    EXPECT_EQ(fighter.punchArm, 0);
}

TEST_F(FighterTest, AMissTakesSevenFramesWithOneHold) {
    Fighter attacker = make_fighter(10, 10, 0);
    Fighter defender = make_fighter(90, 60, 1);
    attacker.punchStage = 1;
    struct Row {
        int32_t stage, frames;
    };
    // Each row holds the stage and the frame counter after one call. Stage 3 appears twice, which
    // is the hold at full reach, and both values return to 0 together on the seventh frame.
    const Row table[] = {{2, 1}, {3, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {0, 0}};
    for (int f = 0; f < 7; ++f) {
        punch_frame(&attacker, &defender);
        EXPECT_EQ(attacker.punchStage, table[f].stage) << "frame " << f + 1;
        EXPECT_EQ(attacker.punchFrames, table[f].frames) << "frame " << f + 1;
    }
    EXPECT_EQ(attacker.punchArm, 1);  // level with or above the defender
    EXPECT_EQ(attacker.score, 0);
    EXPECT_EQ(defender.knockFrames, 0);
    punch_frame(&attacker, &defender);  // idle stays idle
    EXPECT_EQ(attacker.punchStage, 0);
}

// Attacker below and left of a defender facing it, the upper arm punching: with
// the defender `gap` units to the right, a gap of 0 is reached at half reach and
// a gap of 10 only at full reach.
struct Exchange {
    // Both fighters are held by value, so a test can change its pair freely without affecting
    // another.
    Fighter attacker;
    Fighter defender;
};

// The attacker is at x 212, y 280, and the defender at y 220 with its nose from x 300 + 4 * gap.
// The attacker's upper fist ends at x 328 at half reach and 364 at full reach. A gap of 0 puts the
// nose at 300 and the bodies edge to edge; a gap of 10 puts it at 340, which only the full stretch
// passes.
Exchange make_exchange(int32_t gap) { return Exchange{make_fighter(20, 40, 0), make_fighter(20 + gap, 28, 1)}; }

// Frame 1 only brings the punch to stage 2. A gap of 0 then lands on frame 2 and jumps from stage
// 2 to 4; a gap of 10 misses there, goes to stage 3 and lands on frame 3. A hit always leads to
// stage 4, where the fist no longer counts, so one punch cannot score twice.
TEST_F(FighterTest, HitsScoreTwoAtHalfReachAndOneAtFullReach) {
    struct Case {
        int32_t gap;
        int hitFrame, points;
        int32_t stages[7];  // stage after each frame
    };
    const Case cases[] = {
        {0, 2, 2, {2, 4, 5, 6, 0, 0, 0}},   // six frames: no hold, no miss
        {10, 3, 1, {2, 3, 4, 5, 6, 0, 0}},  // seen at full reach on the hold frame, then on at once
    };
    for (const Case &c : cases) {
        Exchange e = make_exchange(c.gap);
        e.attacker.punchStage = 1;
        for (int f = 1; f <= 7; ++f) {
            punch_frame(&e.attacker, &e.defender);
            EXPECT_EQ(e.attacker.punchStage, c.stages[f - 1]) << "gap " << c.gap << " frame " << f;
            // The knock-back counter doubles as the sign of a hit, so it must still be 0 before
            // the expected frame.
            if (f < c.hitFrame) { EXPECT_EQ(e.defender.knockFrames, 0) << "gap " << c.gap << " frame " << f; }
            if (f == c.hitFrame) {
                EXPECT_EQ(e.attacker.score, c.points) << "gap " << c.gap;
                EXPECT_EQ(e.defender.knockFrames, KNOCK_BACK_FRAMES) << "gap " << c.gap;
                EXPECT_EQ(e.defender.knockUp, 0) << "upper arm pushes down";
            }
        }
        EXPECT_EQ(e.attacker.score, c.points) << "gap " << c.gap << ": one hit per punch";
    }
}

TEST_F(FighterTest, LowerArmHitPushesUp) {
    // The attacker above the defender punches with the lower arm.
    Fighter attacker = make_fighter(20, 28, 0);
    // The defender is 12 units, or 60 pixels, lower. The lower fist covers y 350 to 370 and the
    // nose 355 to 365, so the half reach of frame 2 lands for two points.
    Fighter defender = make_fighter(20, 28 + 12, 1);
    attacker.punchStage = 1;
    punch_frame(&attacker, &defender);
    punch_frame(&attacker, &defender);
    EXPECT_EQ(attacker.punchArm, 1);
    EXPECT_EQ(attacker.score, 2);
    EXPECT_EQ(defender.knockUp, 1);
}

// At this distance the punch would otherwise land on frame 2. The knock-back shields the defender,
// so the punch goes on to stage 3, but it leaves that stage after one frame: six frames in all
// against seven for an ordinary miss.
TEST_F(FighterTest, AKnockedBackDefenderCannotBeHitAndTheHoldIsSkipped) {
    Exchange e = make_exchange(0);
    e.defender.knockFrames = 5;
    e.attacker.punchStage = 1;
    const int32_t stages[] = {2, 3, 4, 5, 6, 0};
    for (int f = 0; f < 6; ++f) {
        punch_frame(&e.attacker, &e.defender);
        EXPECT_EQ(e.attacker.punchStage, stages[f]) << "frame " << f + 1;
    }
    EXPECT_EQ(e.attacker.score, 0);
    // fighter_punch does not count the knock-back down; that happens in fighter_knock_back, which
    // this test never calls.
    EXPECT_EQ(e.defender.knockFrames, 5);
}

TEST_F(FighterTest, AKnockedBackAttackerCannotLandButItsPunchRunsOn) {
    Exchange e = make_exchange(0);
    e.attacker.knockFrames = 4;
    e.attacker.punchStage = 1;
    EXPECT_EQ(fighter_check_punch(&e.attacker, &e.defender), 0);
    // The same seven frames as an ordinary miss, hold included: being hit takes away the chance to
    // score but does not cancel the punch.
    const int32_t stages[] = {2, 3, 3, 4, 5, 6, 0};
    for (int f = 0; f < 7; ++f) {
        punch_frame(&e.attacker, &e.defender);
        EXPECT_EQ(e.attacker.punchStage, stages[f]) << "frame " << f + 1;
    }
    EXPECT_EQ(e.attacker.score, 0);
    EXPECT_EQ(e.defender.knockFrames, 0);
}

// At a gap of 0 the fist overlaps the nose at half and at full reach, so the stage alone decides
// the result. The check must also leave the defender untouched: a knock-back begun at stage 2
// would make the answer at stage 3 a 0.
TEST_F(FighterTest, CheckPunchOnlyAtStagesTwoAndThree) {
    Exchange e = make_exchange(0);
    e.attacker.punchArm = 0;
    const int expected[] = {0, 0, 1, 1, 0, 0, 0};
    for (int32_t stage = 0; stage <= 6; ++stage) {
        e.attacker.punchStage = stage;
        EXPECT_EQ(fighter_check_punch(&e.attacker, &e.defender), expected[stage]) << "stage " << stage;
    }
    Exchange far = make_exchange(10);
    // The arm needs no setting here, because fighter_init leaves punchArm at 0, the upper arm this
    // pair is built for.
    far.attacker.punchStage = 3;
    EXPECT_EQ(fighter_check_punch(&far.attacker, &far.defender), 1);
    far.attacker.punchStage = 2;
    EXPECT_EQ(fighter_check_punch(&far.attacker, &far.defender), 0);
}

TEST_F(FighterTest, SameFramePunchesFavourTheFirstCalled) {
    // Each reaches the other's nose at half reach: the upper arm of the lower
    // fighter and the lower arm of the upper one.
    Exchange e = make_exchange(0);
    e.attacker.punchStage = 2;
    e.attacker.punchArm = 0;
    e.defender.punchStage = 2;
    e.defender.punchArm = 1;
    // Both punches must be able to land before either is run; otherwise the result below would not
    // show that the order of the calls decides.
    ASSERT_EQ(fighter_check_punch(&e.attacker, &e.defender), 1);
    ASSERT_EQ(fighter_check_punch(&e.defender, &e.attacker), 1);
    // The first call starts the defender's knock-back, and a fighter being knocked back cannot
    // land a punch. Whoever updates the two boxers therefore gives the advantage to the one it
    // handles first.
    fighter_punch(&e.attacker, &e.defender);
    fighter_punch(&e.defender, &e.attacker);
    EXPECT_EQ(e.attacker.score, 2);
    EXPECT_EQ(e.defender.score, 0);
    EXPECT_EQ(e.attacker.knockFrames, 0);
    EXPECT_EQ(e.defender.knockFrames, KNOCK_BACK_FRAMES);
    EXPECT_EQ(e.defender.punchStage, 3);  // its punch runs on to full reach
}

TEST_F(FighterTest, FlexPosesStartEveryTwentyFourFramesAndClearEverySix) {
    Fighter fighter = make_fighter(10, 10, 0);
    std::srand(7);
    // The pose is random, so the draw is made once to learn its value and the seed is then set
    // again. This holds only while fighter_flex takes a single number for a pose and none on
    // frames 1 to 23.
    int32_t first = std::rand() % 3;
    std::srand(7);
    for (int32_t frame = 1; frame < 24; ++frame) {
        fighter_flex(&fighter, frame);
        EXPECT_EQ(fighter.flexArm, 3) << "frame " << frame;
    }
    // 24 is divisible by 6 as well, so starting a pose has to win over clearing one. The pose then
    // shows for six frames, 24 to 29.
    fighter_flex(&fighter, 24);
    EXPECT_EQ(fighter.flexArm, first);
    for (int32_t frame = 25; frame < 30; ++frame) {
        fighter_flex(&fighter, frame);
        EXPECT_EQ(fighter.flexArm, first) << "frame " << frame;
    }
    fighter_flex(&fighter, 30);
    EXPECT_EQ(fighter.flexArm, 3);
    fighter_flex(&fighter, 0);  // frame 0 is divisible by both
    // This draw was not predicted, so only its range is checked. A 3 would mean that the clearing
    // had won.
    EXPECT_GE(fighter.flexArm, 0);
    EXPECT_LE(fighter.flexArm, 2);
}

TEST_F(FighterTest, AFlexPoseStaysWhilePunchingOrKnockedAndEndsWhenBoth) {
    Fighter fighter = make_fighter(10, 10, 0);
    fighter.flexArm = 2;
    fighter.punchStage = 1;  // a punch started at frame 26
    // The range includes frames 30 and 36, on which an idle fighter would lose the pose.
    for (int32_t frame = 26; frame <= 36; ++frame) {
        fighter_flex(&fighter, frame);
        EXPECT_EQ(fighter.flexArm, 2) << "frame " << frame;
    }
    fighter.punchStage = 0;
    // The end of the punch does not clear the pose by itself; it waits for the next frame
    // divisible by 6.
    fighter_flex(&fighter, 37);
    EXPECT_EQ(fighter.flexArm, 2);
    fighter_flex(&fighter, 42);  // idle at a frame divisible by 6
    EXPECT_EQ(fighter.flexArm, 3);

    fighter.flexArm = 1;
    fighter.knockFrames = 3;
    // 48 is divisible by both 24 and 6, yet a fighter that is knocked back neither loses its pose
    // nor starts a new one.
    fighter_flex(&fighter, 48);
    EXPECT_EQ(fighter.flexArm, 1);  // knocked back only: kept
    fighter.punchStage = 2;
    // Frame 49 is not divisible by 6, so the drop comes from the two states together and not from
    // the regular clearing.
    fighter_flex(&fighter, 49);
    EXPECT_EQ(fighter.flexArm, 3);  // knocked back while punching: dropped at once
}
