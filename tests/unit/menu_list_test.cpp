// tests/unit/menu_list_test.cpp — the one menu key handler: wrap-around, what each key runs and takes, the rows' texts.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>

#include "media/menu_list.hpp"

namespace {

// What the rows' and the list's functions did to the record they were given.
struct Calls {
    // Gains one letter per function called, so it shows which functions ran and in what order.
    std::string log;
    int32_t *selected;  // the selection a function may change, as a screen restarting itself does
};

// The list hands its record on as an untyped pointer, so whoever passes a record to these
// functions must pass a Calls.
void log_call(void *record, const char *what) { static_cast<Calls *>(record)->log += what; }
void choose_a(void *record) { log_call(record, "a"); }
void choose_b(void *record) { log_call(record, "b"); }
void shift_b(void *record, int32_t step) { log_call(record, step < 0 ? "<" : ">"); }
void back(void *record) { log_call(record, "e"); }
// Changes the selection from inside a row's choose function, through the pointer in the record,
// which must not be null here.
void restart(void *record) {
    log_call(record, "r");
    *static_cast<Calls *>(record)->selected = 1;
}
// The text depends on the record: a log of "xyz" gives "made 3". Snprintf cuts it to `size` and
// ends it with a zero.
void made_text(const void *record, char *text, size_t size) {
    std::snprintf(text, size, "made %zu", static_cast<const Calls *>(record)->log.size());
}
int row_y(int32_t row) { return row * 10; }

// Row 1 chooses, row 2 chooses and shifts, row 3 has nothing, row 4 restarts.
constexpr MenuEntry entries[] = {{"First", nullptr, choose_a, nullptr},
                                 {nullptr, made_text, choose_b, shift_b},
                                 {nullptr, nullptr, nullptr, nullptr},
                                 {"Restart", nullptr, restart, nullptr}};
// The two lists differ only in `back`, so a different answer to Escape can come from nothing else.
constexpr MenuList with_back = {entries, 4, back, row_y};
constexpr MenuList without_back = {entries, 4, nullptr, row_y};

TEST(MenuList, KeysMoveRunAndAreTakenOnlyWhenTheyDoSomething) {
    struct Case {
        const char *name;
        const MenuList *list;
        int32_t selected;
        SDL_Keycode key;
        int result;
        int32_t selectedAfter;
        const char *log;
    };
    // Rows are counted from 1, so with four rows the selections 0 and 5 lie outside. MOVED means
    // another row was selected, TAKEN that the menu used the key without moving, and IGNORED that
    // the screen may still act on it.
    const Case cases[] = {
        {"down", &with_back, 1, SDLK_DOWN, MENU_KEY_MOVED, 2, ""},
        {"up", &with_back, 3, SDLK_UP, MENU_KEY_MOVED, 2, ""},
        {"down from the last wraps to the first", &with_back, 4, SDLK_DOWN, MENU_KEY_MOVED, 1, ""},
        {"up from the first wraps to the last", &with_back, 1, SDLK_UP, MENU_KEY_MOVED, 4, ""},
        {"return runs the selected row's choose", &with_back, 2, SDLK_RETURN, MENU_KEY_TAKEN, 2, "b"},
        {"return on a row without choose is still the menu's", &with_back, 3, SDLK_RETURN, MENU_KEY_TAKEN, 3, ""},
        {"a choose may change the selection", &with_back, 4, SDLK_RETURN, MENU_KEY_TAKEN, 1, "r"},
        {"left shifts down", &with_back, 2, SDLK_LEFT, MENU_KEY_TAKEN, 2, "<"},
        {"right shifts up", &with_back, 2, SDLK_RIGHT, MENU_KEY_TAKEN, 2, ">"},
        {"left on a row without shift is left to the screen", &with_back, 1, SDLK_LEFT, MENU_KEY_IGNORED, 1, ""},
        {"right on a row without shift is left to the screen", &with_back, 3, SDLK_RIGHT, MENU_KEY_IGNORED, 3, ""},
        {"escape runs back", &with_back, 3, SDLK_ESCAPE, MENU_KEY_TAKEN, 3, "e"},
        {"escape without back is left to the screen", &without_back, 3, SDLK_ESCAPE, MENU_KEY_IGNORED, 3, ""},
        {"another key is left to the screen", &with_back, 2, SDLK_SPACE, MENU_KEY_IGNORED, 2, ""},
        {"return outside the rows runs nothing", &with_back, 0, SDLK_RETURN, MENU_KEY_IGNORED, 0, ""},
        {"right outside the rows runs nothing", &with_back, 5, SDLK_RIGHT, MENU_KEY_IGNORED, 5, ""},
        {"down from outside the rows lands on one", &with_back, 0, SDLK_DOWN, MENU_KEY_MOVED, 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int32_t selected = c.selected;
        // The record points at the same variable that is passed to the key handler. A choose
        // function that changes the selection is therefore seen by the check below: Restart on row
        // 4 leaves 1.
        Calls calls = {"", &selected};
        EXPECT_EQ(menu_list_key(c.list, &selected, c.key, &calls), c.result);
        EXPECT_EQ(selected, c.selectedAfter);
        EXPECT_EQ(calls.log, c.log);
    }
}

TEST(MenuList, UpAndDownWalkEveryRowAndComeBack) {
    for (int32_t count = 1; count <= 5; ++count) {
        const MenuList list = {entries, count, nullptr, row_y};
        int32_t down = 1;
        int32_t up = 1;
        for (int32_t step = 1; step <= count; ++step) {
            // No record is needed, because Up and Down run none of the rows' functions.
            menu_list_key(&list, &down, SDLK_DOWN, nullptr);
            menu_list_key(&list, &up, SDLK_UP, nullptr);
            // With three rows Down visits 2, 3, 1, and step 3 gives 3 % 3 + 1 = 1. Up visits 3, 2,
            // 1, and step 1 gives (3 - 1) % 3 + 1 = 3.
            EXPECT_EQ(down, step % count + 1) << count << " rows, step " << step;
            EXPECT_EQ(up, (count - step) % count + 1) << count << " rows, step " << step;
        }
    }
    // One row: Up and Down stay on it, and say they moved nothing.
    const MenuList one = {entries, 1, nullptr, row_y};
    int32_t selected = 1;
    // The wrap lands on the row it started from, so the key counts as taken but not as moved.
    EXPECT_EQ(menu_list_key(&one, &selected, SDLK_DOWN, nullptr), MENU_KEY_TAKEN);
    EXPECT_EQ(selected, 1);
    // No rows: nothing to move to.
    const MenuList none = {entries, 0, nullptr, row_y};
    EXPECT_EQ(menu_list_key(&none, &selected, SDLK_UP, nullptr), MENU_KEY_IGNORED);
    EXPECT_EQ(selected, 1);
}

TEST(MenuList, RowTextsAreFixedOrMadeFromTheRecord) {
    Calls calls = {"xyz", nullptr};
    struct Case {
        int32_t row;
        size_t size;
        const char *text;
    };
    // Row 3 has neither a fixed text nor a function, and rows 0 and 5 do not exist; all three give
    // an empty text. Four bytes cut "Restart" to "Res".
    const Case cases[] = {{1, 32, "First"}, {2, 32, "made 3"}, {3, 32, ""}, {4, 4, "Res"}, {0, 32, ""}, {5, 32, ""}};
    for (const Case &c : cases) {
        // Starts with old text, so a call that leaves the buffer untouched instead of emptying it
        // is noticed.
        char text[32] = "old";
        menu_list_text(&with_back, c.row, &calls, text, c.size);
        EXPECT_STREQ(text, c.text) << "row " << c.row;
    }
}

}  // namespace
