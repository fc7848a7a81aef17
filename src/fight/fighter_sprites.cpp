// src/fight/fighter_sprites.cpp — the boxer's six sprite tables, facing left: '#' filled, '.' empty.
#include "fight/fighter.hpp"

namespace {

// Not constexpr: reaching it while the tables are built stops the compile, so a
// picture with any character other than '#' or '.' cannot slip through.
void sprite_picture_has_a_stray_character() {}

// A picture row must be exactly 38 cells long; the array type enforces it.
using PictureRow = char[SPRITE_COLUMNS + 1];

// Turns one character of a picture row into a table cell. Being consteval, each call has to finish
// during compilation, so SPRITE_ROW's 38 calls per row leave plain numbers in the tables and
// nothing to compute when the program starts. The row arrives as a reference to the whole array,
// not as a pointer, which keeps its length in the type; a string literal of another length does
// not bind to it. For the same reason the macro must be handed the literal itself, since a pointer
// to a row would not compile either.
consteval int32_t cell(const PictureRow &row, int column) {
    // The check works through constant evaluation: a call to a function that is not constexpr is
    // allowed in this body as long as no evaluation reaches it. A row of '#' and '.' passes by,
    // while a space or a letter takes the branch, and the compiler then rejects that cell's
    // initialiser. Without this line such a character would quietly become an empty cell, because
    // the return below only looks for '#'. A column of 38 would be refused too, since it reads the
    // literal's closing null character.
    if (row[column] != '#' && row[column] != '.') sprite_picture_has_a_stray_character();
    // After the check the character can only be '#' or '.', so 0 here means an intended gap. For
    // example, the top row of head_normal_left has 28 dots, five '#' and five dots: columns 0 to
    // 27 give 0, columns 28 to 32 give 1 and columns 33 to 37 give 0. The columns are kept in the
    // order they are typed, so the table faces left just as the picture does; a boxer facing right
    // needs them mirrored when drawn.
    return row[column] == '#' ? 1 : 0;
}

}  // namespace

// Expands one picture row into its 38 cells at compile time.
#define SPRITE_ROW(r)                                                                                               \
    {                                                                                                               \
        cell(r, 0), cell(r, 1), cell(r, 2), cell(r, 3), cell(r, 4), cell(r, 5), cell(r, 6), cell(r, 7), cell(r, 8), \
            cell(r, 9), cell(r, 10), cell(r, 11), cell(r, 12), cell(r, 13), cell(r, 14), cell(r, 15), cell(r, 16),  \
            cell(r, 17), cell(r, 18), cell(r, 19), cell(r, 20), cell(r, 21), cell(r, 22), cell(r, 23), cell(r, 24), \
            cell(r, 25), cell(r, 26), cell(r, 27), cell(r, 28), cell(r, 29), cell(r, 30), cell(r, 31), cell(r, 32), \
            cell(r, 33), cell(r, 34), cell(r, 35), cell(r, 36), cell(r, 37)                                         \
    }

// An arm at rest.
const int32_t upper_left_0[ARM_ROWS][SPRITE_COLUMNS] = {
    SPRITE_ROW(".....................######..........."),
    SPRITE_ROW("....................########...######."),
    SPRITE_ROW("...................##################."),
    SPRITE_ROW("...................###################"),
    SPRITE_ROW("...................###################"),
    SPRITE_ROW("...................##########....#####"),
    SPRITE_ROW("....................########....#####."),
    SPRITE_ROW(".....................######....#####.."),
    SPRITE_ROW("..............................#####..."),
    SPRITE_ROW(".............................#####...."),
    SPRITE_ROW(".............................####....."),
};

// The punching arm half stretched (stages 2 and 4).
const int32_t upper_left_1[ARM_ROWS][SPRITE_COLUMNS] = {
    SPRITE_ROW("...........######....................."),
    SPRITE_ROW("..........########...................."),
    SPRITE_ROW(".........####################........."),
    SPRITE_ROW(".........######################......."),
    SPRITE_ROW(".........######################......."),
    SPRITE_ROW(".........##########........######....."),
    SPRITE_ROW("..........########.........######....."),
    SPRITE_ROW("...........######............#####...."),
    SPRITE_ROW(".............................#####...."),
    SPRITE_ROW(".............................#####...."),
    SPRITE_ROW(".............................####....."),
};

// The punching arm fully stretched (stage 3).
const int32_t upper_left_2[ARM_ROWS][SPRITE_COLUMNS] = {
    SPRITE_ROW("..######.............................."),
    SPRITE_ROW(".########............................."),
    SPRITE_ROW("###################..................."),
    SPRITE_ROW("########################.............."),
    SPRITE_ROW("########################.............."),
    SPRITE_ROW("##########.....###############........"),
    SPRITE_ROW(".########..........##############....."),
    SPRITE_ROW("..######...............###########...."),
    SPRITE_ROW(".............................#####...."),
    SPRITE_ROW(".............................#####...."),
    SPRITE_ROW(".............................####....."),
};

// A flexed arm.
const int32_t flex[ARM_ROWS][SPRITE_COLUMNS] = {
    SPRITE_ROW("........................######........"),
    SPRITE_ROW(".......................########....###"),
    SPRITE_ROW("......................################"),
    SPRITE_ROW("......................################"),
    SPRITE_ROW("......................################"),
    SPRITE_ROW("......................#########...####"),
    SPRITE_ROW(".......................##############."),
    SPRITE_ROW("........................######.#####.."),
    SPRITE_ROW(".............................######..."),
    SPRITE_ROW(".............................#####...."),
    SPRITE_ROW(".............................####....."),
};

// The head, nose forward.
const int32_t head_normal_left[HEAD_ROWS][SPRITE_COLUMNS] = {
    SPRITE_ROW("............................#####....."),
    SPRITE_ROW("...........................#######...."),
    SPRITE_ROW(".........................###########.."),
    SPRITE_ROW(".........................###########.."),
    SPRITE_ROW("......................##############.."),
    SPRITE_ROW("......................##############.."),
    SPRITE_ROW(".........................###########.."),
    SPRITE_ROW(".........................###########.."),
    SPRITE_ROW("...........................#######...."),
    SPRITE_ROW("............................#####....."),
};

// The head turned back while knocked back.
const int32_t head_back[HEAD_ROWS][SPRITE_COLUMNS] = {
    SPRITE_ROW("............................#####....."),
    SPRITE_ROW("............................#######..."),
    SPRITE_ROW(".............................#######.."),
    SPRITE_ROW(".............................########."),
    SPRITE_ROW("............................##########"),
    SPRITE_ROW("............................##########"),
    SPRITE_ROW(".............................########."),
    SPRITE_ROW(".............................#######.."),
    SPRITE_ROW("............................#######..."),
    SPRITE_ROW("............................#####....."),
};

#undef SPRITE_ROW
