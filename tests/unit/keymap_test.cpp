// tests/unit/keymap_test.cpp — key bindings: defaults, binding with swaps, stored values and the bout's reminder line.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "media/keymap.hpp"
#include "media/settings.hpp"

namespace {

// Every action holds a real key, no key is held twice, and none is a key the action may not hold.
void expect_one_key_each(const Keymap &map) {
    // Set::insert reports false in its second member when the value is already there, which is how
    // a key held by two actions shows up.
    std::set<int> seen;
    for (int action = 0; action < KEYMAP_ACTIONS; ++action) {
        EXPECT_NE(map.keys[action], SDL_SCANCODE_UNKNOWN) << keymap_setting_name(action);
        EXPECT_TRUE(seen.insert(map.keys[action]).second) << keymap_setting_name(action) << " shares its key";
        char refusal[KEYMAP_REFUSAL_SIZE];
        // Offers the action the key it already holds. In a map that keeps the rules the answer is
        // an empty line, so this also catches a forbidden key that arrived through a swap or a
        // load instead of a direct binding.
        keymap_refusal(&map, action, map.keys[action], refusal, sizeof refusal);
        EXPECT_STREQ(refusal, "") << keymap_setting_name(action);
    }
}

// What keymap_load_entry prints for `value` given to `action` of `map`.
std::string load_output(Keymap *map, int action, const char *value, int *bound) {
    ::testing::internal::CaptureStdout();
    *bound = keymap_load_entry(map, action, value);
    // Ends the capture begun above and returns its text. Googletest allows one stdout capture at a
    // time, so it must end here before the next call starts another; the load's own result travels
    // out through `bound`.
    return ::testing::internal::GetCapturedStdout();
}

// Key names depend on the keyboard's layout, which SDL learns with its video subsystem.
class KeymapTest : public ::testing::Test {
  protected:
    // Googletest builds a new fixture object for each test, so bindings made in one test never
    // reach the next.
    Keymap map{};
    void SetUp() override {
        // A failed ASSERT in SetUp makes googletest skip the test body, so no test compares key
        // names without a working video subsystem. TearDown still runs.
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        keymap_reset(&map);
    }
    void TearDown() override { SDL_Quit(); }
};

}  // namespace

TEST_F(KeymapTest, DefaultsArePlayerOnesArrowsAndSpacePlayerTwosLeftHandAndEscape) {
    // The table is indexed by action, so it pins the order of the action numbers as well as the
    // keys: 0 to 4 are player 1's, 5 to 9 player 2's and 10 is pause. An action added without a
    // row here would be compared with SDL_SCANCODE_UNKNOWN, the zero that fills the rest of the
    // array.
    const SDL_Scancode expected[KEYMAP_ACTIONS] = {SDL_SCANCODE_UP,
                                                   SDL_SCANCODE_DOWN,
                                                   SDL_SCANCODE_LEFT,
                                                   SDL_SCANCODE_RIGHT,
                                                   SDL_SCANCODE_SPACE,
                                                   SDL_SCANCODE_W,
                                                   SDL_SCANCODE_S,
                                                   SDL_SCANCODE_A,
                                                   SDL_SCANCODE_D,
                                                   SDL_SCANCODE_TAB,
                                                   SDL_SCANCODE_ESCAPE};
    for (int action = 0; action < KEYMAP_ACTIONS; ++action) {
        EXPECT_EQ(map.keys[action], expected[action]) << keymap_setting_name(action);
        EXPECT_EQ(keymap_default(action), expected[action]);
    }
    // The bindings in force start out the same.
    for (int action = 0; action < KEYMAP_ACTIONS; ++action) EXPECT_EQ(keymap.keys[action], expected[action]);
    // KEYMAP_ACTIONS is one past the last action and must give the unknown key.
    EXPECT_EQ(keymap_default(KEYMAP_ACTIONS), SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(keymap_player(KEYMAP_P1_PUNCH), 1);
    EXPECT_EQ(keymap_player(KEYMAP_P2_UP), 2);
    // 0 stands for an action that belongs to neither player.
    EXPECT_EQ(keymap_player(KEYMAP_PAUSE), 0);
}

TEST_F(KeymapTest, BindingAHeldKeySwapsSoEveryActionKeepsOneKey) {
    struct Case {
        int action;
        SDL_Scancode key;
        // -1 means the key was free. Otherwise it is the action that held the key before, which is
        // the bound action itself when it is given its own key.
        int gaveUp;  // what keymap_bind returns
        int other;   // an action whose key should now be `otherKey`, -1 none
        SDL_Scancode otherKey;
    };
    // Every row starts from the defaults. In the third, player 1's punch holds Space and asks for
    // Tab: the call returns player 2's punch, which held Tab and now holds Space.
    const Case cases[] = {
        {KEYMAP_P2_UP, SDL_SCANCODE_I, -1, -1, SDL_SCANCODE_UNKNOWN},            // a free key
        {KEYMAP_P2_UP, SDL_SCANCODE_W, KEYMAP_P2_UP, -1, SDL_SCANCODE_UNKNOWN},  // its own key
        {KEYMAP_P1_PUNCH, SDL_SCANCODE_TAB, KEYMAP_P2_PUNCH, KEYMAP_P2_PUNCH, SDL_SCANCODE_SPACE},
        {KEYMAP_PAUSE, SDL_SCANCODE_P, -1, -1, SDL_SCANCODE_UNKNOWN},
        {KEYMAP_P2_UP, SDL_SCANCODE_UP, KEYMAP_P1_UP, KEYMAP_P1_UP, SDL_SCANCODE_W},
        {KEYMAP_P1_LEFT, SDL_SCANCODE_D, KEYMAP_P2_RIGHT, KEYMAP_P2_RIGHT, SDL_SCANCODE_LEFT},
    };
    for (const Case &c : cases) {
        keymap_reset(&map);
        SCOPED_TRACE(keymap_setting_name(c.action));
        EXPECT_EQ(keymap_bind(&map, c.action, c.key), c.gaveUp);
        EXPECT_EQ(map.keys[c.action], c.key);
        // The lookup from key to action must agree with the table from action to key after a swap
        // too.
        EXPECT_EQ(keymap_action_of(&map, c.key), c.action);
        if (c.other >= 0) { EXPECT_EQ(map.keys[c.other], c.otherKey); }
        expect_one_key_each(map);
    }
}

TEST_F(KeymapTest, OutOfRangeBindingsChangeNothing) {
    const Keymap before = map;
    // The four calls try an action below the range, one past it, the unknown key, and
    // SDL_NUM_SCANCODES, which is one past the last scancode. All give -2, distinct from the -1 of
    // a free key.
    EXPECT_EQ(keymap_bind(&map, -1, SDL_SCANCODE_I), -2);
    EXPECT_EQ(keymap_bind(&map, KEYMAP_ACTIONS, SDL_SCANCODE_I), -2);
    EXPECT_EQ(keymap_bind(&map, KEYMAP_P1_UP, SDL_SCANCODE_UNKNOWN), -2);
    EXPECT_EQ(keymap_bind(&map, KEYMAP_P1_UP, SDL_NUM_SCANCODES), -2);
    for (int action = 0; action < KEYMAP_ACTIONS; ++action) EXPECT_EQ(map.keys[action], before.keys[action]);
    EXPECT_EQ(keymap_action_of(&map, SDL_SCANCODE_UNKNOWN), -1);
    EXPECT_EQ(keymap_action_of(&map, SDL_SCANCODE_I), -1);
}

TEST_F(KeymapTest, ABindingRandomWalkNeverLosesSharesOrMisplacesAKey) {
    // Letters, digits, Return, Escape, Tab, Space ... F6, then F11 and the arrows.
    std::vector<SDL_Scancode> pool;
    // The 60 scancodes from A, which is 4, end at 63, which is F6. With the four added below the
    // pool has 64 keys for 11 actions, so both free keys and held ones come up often.
    for (int key = SDL_SCANCODE_A; key < SDL_SCANCODE_A + 60; ++key) pool.push_back(static_cast<SDL_Scancode>(key));
    for (SDL_Scancode key : {SDL_SCANCODE_F11, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT}) {
        pool.push_back(key);
    }
    // A fixed seed repeats the same walk on every run with the same C library, so a failing step
    // number can be reached again.
    std::srand(12);
    int refused = 0;
    for (int step = 0; step < 2000; ++step) {
        int action = std::rand() % KEYMAP_ACTIONS;
        SDL_Scancode key = pool[std::rand() % pool.size()];
        const Keymap before = map;
        char refusal[KEYMAP_REFUSAL_SIZE];
        // The refusal is asked for before binding, because the binding changes the map that the
        // answer depends on.
        keymap_refusal(&map, action, key, refusal, sizeof refusal);
        int result = keymap_bind(&map, action, key);
        // A refusal has its line and changes nothing; every binding allowed is made.
        EXPECT_EQ(result == KEYMAP_BIND_REFUSED, refusal[0] != '\0') << step;
        if (result == KEYMAP_BIND_REFUSED) {
            ++refused;
            // Compares the whole struct, so a refusal may not alter anything in the map, not just
            // the key of this action.
            EXPECT_EQ(std::memcmp(&before, &map, sizeof map), 0) << step;
        } else {
            EXPECT_EQ(map.keys[action], key) << step;
        }
        expect_one_key_each(map);
        // EXPECT does not stop the loop. The next steps would build on a broken map and repeat the
        // failure up to 2000 times, so the walk ends at the first one.
        if (::testing::Test::HasFailure()) return;
    }
    // Without a single refusal, the branch that checks for an unchanged map would have passed
    // without being run.
    EXPECT_GT(refused, 0);
}

// Escape always pauses, Return always chooses, F11 always switches fullscreen,
// and Up and Down move through the pause menu: on the controls screen and in
// the settings file, an action that may not hold one of them is refused it with
// one line and keeps its key.
TEST_F(KeymapTest, TheKeysTheMenusAndTheWindowOwnAreRefusedToEveryOtherAction) {
    struct Owned {
        SDL_Scancode key;
        const char *name;
        bool pauseMay, othersMay;
        const char *reason;
    };
    // Escape is open to pause alone, Return and F11 to no action, and Up and Down to every action
    // but pause.
    const Owned owned[] = {
        {SDL_SCANCODE_ESCAPE, "Escape", true, false, "Escape only pauses and goes back"},
        {SDL_SCANCODE_RETURN, "Return", false, false, "Return only chooses in the menus"},
        {SDL_SCANCODE_F11, "F11", false, false, "F11 only switches fullscreen"},
        {SDL_SCANCODE_UP, "Up", false, true, "Up moves through the pause menu"},
        {SDL_SCANCODE_DOWN, "Down", false, true, "Down moves through the pause menu"},
    };
    for (const Owned &o : owned) {
        for (int action = 0; action < KEYMAP_ACTIONS; ++action) {
            SCOPED_TRACE(std::string(o.name) + " for " + keymap_setting_name(action));
            const bool may = action == KEYMAP_PAUSE ? o.pauseMay : o.othersMay;
            keymap_reset(&map);
            char refusal[KEYMAP_REFUSAL_SIZE];
            keymap_refusal(&map, action, o.key, refusal, sizeof refusal);
            EXPECT_STREQ(refusal, may ? "" : o.reason);
            int result = keymap_bind(&map, action, o.key);
            // The map was just reset, so keeping its key means holding the default: Escape refused
            // to player 1's punch leaves Space there.
            EXPECT_EQ(map.keys[action], may ? o.key : keymap_default(action));
            // An allowed binding may return -1, the action itself or its swap partner, depending
            // on who held the key, so only the refused result is fixed here.
            if (!may) { EXPECT_EQ(result, KEYMAP_BIND_REFUSED); }
            expect_one_key_each(map);

            // The second half sends the same key through the settings-file path, where a refusal
            // behaves differently: the action goes back to its default instead of keeping the key
            // it has.
            keymap_reset(&map);
            keymap_bind(&map, action, SDL_SCANCODE_K);  // which a refused value must not keep
            int bound = -1;
            std::string printed = load_output(&map, action, o.name, &bound);
            EXPECT_EQ(bound, may ? 1 : 0);
            EXPECT_EQ(map.keys[action], may ? o.key : keymap_default(action));
            char fallback[KEYMAP_NAME_SIZE];
            keymap_key_name(keymap_default(action), fallback, sizeof fallback);
            // An accepted value prints nothing. A refused one prints one line, such as: Key
            // "Return" of keys.player1.punch is refused (Return only chooses in the menus), using
            // Space.
            EXPECT_EQ(printed,
                      may ? std::string()
                          : "Key \"" + std::string(o.name) + "\" of " + keymap_setting_name(action) + " is refused (" +
                                o.reason + "), using " + fallback + "\n");
            expect_one_key_each(map);
        }
    }
}

// A key held by another action swaps with it only when that action may take the key given up.
TEST_F(KeymapTest, ASwapThatWouldHandAnActionAKeyItMayNotHoldIsRefused) {
    struct Case {
        SDL_Scancode pause;  // pause's key before
        int action;
        SDL_Scancode key;
        const char *refusal;
    };
    // The refusal is about the key given up, not the key asked for. Giving Space to pause would
    // hand Escape to player 1's punch, and giving P to player 1's walk up would hand Up to pause;
    // neither receiver may hold that key.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE,
         KEYMAP_PAUSE,
         SDL_SCANCODE_SPACE,
         "Space is player 1's Punch, which cannot move to Escape"},
        {SDL_SCANCODE_ESCAPE, KEYMAP_PAUSE, SDL_SCANCODE_W, "W is player 2's Walk up, which cannot move to Escape"},
        {SDL_SCANCODE_P, KEYMAP_P1_UP, SDL_SCANCODE_P, "P is the Pause key, which cannot move to Up"},
        {SDL_SCANCODE_P, KEYMAP_P1_DOWN, SDL_SCANCODE_P, "P is the Pause key, which cannot move to Down"},
        {SDL_SCANCODE_P, KEYMAP_P1_LEFT, SDL_SCANCODE_P, ""},    // pause takes Left
        {SDL_SCANCODE_P, KEYMAP_PAUSE, SDL_SCANCODE_SPACE, ""},  // player 1's punch takes P
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refusal);
        keymap_reset(&map);
        // Both preparations are allowed: P is free and returns -1, while Escape is pause's own key
        // and returns its action number. Anything below -1 means the case was not set up.
        ASSERT_GE(keymap_bind(&map, KEYMAP_PAUSE, c.pause), -1);
        const Keymap before = map;
        char refusal[KEYMAP_REFUSAL_SIZE];
        keymap_refusal(&map, c.action, c.key, refusal, sizeof refusal);
        EXPECT_STREQ(refusal, c.refusal);
        int result = keymap_bind(&map, c.action, c.key);
        if (c.refusal[0] != '\0') {
            EXPECT_EQ(result, KEYMAP_BIND_REFUSED);
            // A refused swap must leave both actions as they were, with no half of the exchange
            // done.
            EXPECT_EQ(std::memcmp(&before, &map, sizeof map), 0);
        } else {
            EXPECT_EQ(map.keys[c.action], c.key);
        }
        expect_one_key_each(map);
    }

    // Refused from the file, an action whose own default is blocked the same way keeps the key it has.
    keymap_reset(&map);
    // After these steps pause holds Space, which is punch's default, and punch holds Up. Falling
    // back to Space would push Up onto pause, which may not hold it, so punch has to stay on Up
    // when "Return" is refused.
    keymap_bind(&map, KEYMAP_P1_PUNCH, SDL_SCANCODE_K);
    keymap_bind(&map, KEYMAP_PAUSE, SDL_SCANCODE_SPACE);
    keymap_bind(&map, KEYMAP_P1_PUNCH, SDL_SCANCODE_UP);  // player 1's walk up takes K
    int bound = -1;
    std::string printed = load_output(&map, KEYMAP_P1_PUNCH, "Return", &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(map.keys[KEYMAP_P1_PUNCH], SDL_SCANCODE_UP);
    EXPECT_EQ(printed,
              "Key \"Return\" of keys.player1.punch is refused (Return only chooses in the menus), using Up\n");
    expect_one_key_each(map);
}

TEST_F(KeymapTest, StoredValuesReadBackAsTheSamePositions) {
    const SDL_Scancode keys[] = {
        SDL_SCANCODE_I, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_KP_8, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_GRAVE};
    for (SDL_Scancode key : keys) {
        keymap_reset(&map);
        keymap_bind(&map, KEYMAP_P2_UP, key);
        char stored[64];
        keymap_save_entry(&map, KEYMAP_P2_UP, stored, sizeof stored);
        ASSERT_NE(stored[0], '\0');
        // A second map starting from the defaults can have the key only through the stored text,
        // so the comparison tests saving and loading together.
        Keymap loaded{};
        keymap_reset(&loaded);
        EXPECT_EQ(keymap_load_entry(&loaded, KEYMAP_P2_UP, stored), 1) << stored;
        EXPECT_EQ(loaded.keys[KEYMAP_P2_UP], key) << stored;
        expect_one_key_each(loaded);
    }
    // Three bytes leave room for two letters and the terminating zero.
    char cut[3];
    keymap_save_entry(&map, KEYMAP_P1_LEFT, cut, sizeof cut);  // "Left" cut to fit
    EXPECT_STREQ(cut, "Le");
}

TEST_F(KeymapTest, AStoredKeyThisKeyboardCannotGiveFallsBackToTheDefault) {
    struct Case {
        const char *value;
        int bound;
        SDL_Scancode key;
    };
    // The numbers probe the edges of the scancodes. 12 is the position of I, 0 is the unknown key,
    // 512 equals SDL_NUM_SCANCODES and so is the first value past them, and the twenty-digit one
    // does not fit in 64 bits.
    const Case cases[] = {
        {"I", 1, SDL_SCANCODE_I},
        {"Tab", 1, SDL_SCANCODE_TAB},  // player 1's punch: swaps with player 2's
        {"12", 1, SDL_SCANCODE_I},     // a position by its number
        {"Warp Drive", 0, SDL_SCANCODE_SPACE},
        {"", 0, SDL_SCANCODE_SPACE},
        {"0", 0, SDL_SCANCODE_SPACE},
        {"512", 0, SDL_SCANCODE_SPACE},
        {"99999999999999999999", 0, SDL_SCANCODE_SPACE},
        {"-4", 0, SDL_SCANCODE_SPACE},
        {"100", 0, SDL_SCANCODE_SPACE},  // the ISO key left of Z: none on the US layout SDL assumes here
    };
    for (const Case &c : cases) {
        keymap_reset(&map);
        keymap_bind(&map, KEYMAP_P1_PUNCH, SDL_SCANCODE_K);  // a key that a fallback must undo
        EXPECT_EQ(keymap_load_entry(&map, KEYMAP_P1_PUNCH, c.value), c.bound) << c.value;
        EXPECT_EQ(map.keys[KEYMAP_P1_PUNCH], c.key) << c.value;
        expect_one_key_each(map);
    }
    // A bad action or a null value is answered with 0, like a value that names no key.
    EXPECT_EQ(keymap_load_entry(&map, KEYMAP_ACTIONS, "I"), 0);
    EXPECT_EQ(keymap_load_entry(&map, KEYMAP_P1_UP, nullptr), 0);
}

TEST_F(KeymapTest, NamesFollowTheKeysAsTheLayoutLabelsThem) {
    char name[KEYMAP_NAME_SIZE];
    keymap_key_name(SDL_SCANCODE_W, name, sizeof name);
    // Compared with SDL's own answer instead of a fixed letter, because the label at this position
    // changes with the layout.
    EXPECT_EQ(std::string(name), SDL_GetKeyName(SDL_GetKeyFromScancode(SDL_SCANCODE_W)));
    keymap_key_name(SDL_SCANCODE_SPACE, name, sizeof name);
    EXPECT_STREQ(name, "Space");
    keymap_key_name(SDL_SCANCODE_UNKNOWN, name, sizeof name);
    // An unknown key still needs some text to show, whatever the words are.
    EXPECT_STRNE(name, "");
    char cut[4];
    keymap_key_name(SDL_SCANCODE_ESCAPE, cut, sizeof cut);
    EXPECT_STREQ(cut, "Esc");

    EXPECT_STREQ(keymap_action_label(KEYMAP_P2_LEFT), "Walk left");
    EXPECT_STREQ(keymap_pad_label(KEYMAP_P1_PUNCH), "A");
    EXPECT_STREQ(keymap_pad_label(KEYMAP_PAUSE), "Start");
    EXPECT_EQ(keymap_setting_name(KEYMAP_ACTIONS), nullptr);
    // The names are what the bindings are stored under, so two actions with one name would
    // overwrite each other. A set drops duplicates, and its size then falls short of the number of
    // actions.
    std::set<std::string> settings;
    for (int action = 0; action < KEYMAP_ACTIONS; ++action) settings.insert(keymap_setting_name(action));
    EXPECT_EQ(settings.size(), static_cast<size_t>(KEYMAP_ACTIONS));
}

TEST_F(KeymapTest, TheBoutsReminderNamesThePunchAndPauseKeysAsBound) {
    char text[128];
    // The number after the map selects the wording: with 1 only player 1's punch is named, without
    // the player; with 2 both are.
    keymap_hint_text(&map, 1, text, sizeof text);
    EXPECT_STREQ(text, "Punch: Space   Pause: Escape");
    keymap_hint_text(&map, 2, text, sizeof text);
    EXPECT_STREQ(text, "Player 1 punch: Space   Player 2 punch: Tab   Pause: Escape");
    keymap_bind(&map, KEYMAP_P1_PUNCH, SDL_SCANCODE_RCTRL);
    keymap_bind(&map, KEYMAP_PAUSE, SDL_SCANCODE_P);
    keymap_hint_text(&map, 1, text, sizeof text);
    EXPECT_STREQ(text, "Punch: Right Ctrl   Pause: P");
    // Eight bytes keep the seven characters of "Player " and the terminating zero.
    char cut[8];
    keymap_hint_text(&map, 2, cut, sizeof cut);
    EXPECT_STREQ(cut, "Player ");
}

TEST_F(KeymapTest, TheSettingsCarryTheBindingsFromOneRunToTheNext) {
    // The settings outlive the fixture, so they are emptied before use and again at the end to
    // keep stored bindings away from other tests.
    settings_forget();
    keymap_bind(&map, KEYMAP_P2_UP, SDL_SCANCODE_I);
    // S was on player 2's walk down, which receives Up in exchange. That is why three stored
    // values differ from the defaults after two bindings.
    keymap_bind(&map, KEYMAP_P1_UP, SDL_SCANCODE_S);  // swaps with player 2's walk down
    keymap_save_settings(&map);
    EXPECT_STREQ(settings_get("keys.player2.up"), "I");
    EXPECT_STREQ(settings_get("keys.player1.up"), "S");
    EXPECT_STREQ(settings_get("keys.player2.down"), "Up");
    EXPECT_STREQ(settings_get("keys.pause"), "Escape");

    // Starting from the defaults, `next` can match `map` only if the loading changes it.
    Keymap next{};
    keymap_reset(&next);
    keymap_load_settings(&next);
    for (int action = 0; action < KEYMAP_ACTIONS; ++action) {
        EXPECT_EQ(next.keys[action], map.keys[action]) << keymap_setting_name(action);
    }

    // A file that names one key twice still leaves every action a key of its own.
    settings_forget();
    settings_set("keys.player1.punch", "Tab");
    settings_set("keys.player2.punch", "Tab");
    keymap_reset(&next);
    keymap_load_settings(&next);
    // Player 2's punch ends with Tab, so player 1's punch must have moved to another key although
    // the file names Tab for it too.
    EXPECT_EQ(next.keys[KEYMAP_P2_PUNCH], SDL_SCANCODE_TAB);
    expect_one_key_each(next);
    settings_forget();
}
