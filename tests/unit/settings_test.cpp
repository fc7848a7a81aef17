// tests/unit/settings_test.cpp — the settings file: where it lives, what it keeps, when it is written, damaged files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/context.hpp"
#include "media/settings.hpp"
#include "net/net.hpp"

namespace {

std::string read_text(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const std::string &file, const std::string &text) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

bool exists(const std::string &file) {
    struct stat info;
    return lstat(file.c_str(), &info) == 0;
}

class SettingsTest : public ::testing::Test {
  protected:
    std::string folder;  // stands for XDG_CONFIG_HOME
    std::string file;    // the settings file in it
    std::string savedXdg;
    bool hadXdg = false;

    void SetUp() override {
        char pattern[] = "/tmp/kvSettings.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        file = folder + "/kanvel-boxing/settings.conf";
        const char *xdg = std::getenv("XDG_CONFIG_HOME");
        hadXdg = xdg != nullptr;
        if (xdg) savedXdg = xdg;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        settings_forget();
        reset_game();
    }

    void TearDown() override {
        settings_forget();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        if (hadXdg) {
            setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }

    // The game's records with their built-in defaults, as context_init and net_init leave them.
    static void reset_game() {
        context = Context{};
        context.soundOn = 1;
        context.difficulty = 1;
        context.fightTime = 120;
        context.fighter1Color = 1;
        context.fighter2Color = 2;
        netInfo = NetInfo{};
    }

    // A fresh run: the records back to their defaults, then the file read and applied.
    std::string start_run() {
        reset_game();
        testing::internal::CaptureStdout();
        settings_load();
        std::string printed = testing::internal::GetCapturedStdout();
        settings_apply();
        settings_watch();
        return printed;
    }

    // One frame's look at the settings; what it printed.
    static std::string frame() {
        testing::internal::CaptureStdout();
        settings_frame();
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST(SettingsPath, FollowsXdgConfigHomeThenHome) {
    struct Case {
        const char *xdg;
        const char *home;
        const char *path;  // null: no path
    };
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/kanvel-boxing/settings.conf"},
        {"relative/cfg", "/home/u", "/home/u/.config/kanvel-boxing/settings.conf"},
        {"", "/home/u", "/home/u/.config/kanvel-boxing/settings.conf"},
        {nullptr, "/home/u", "/home/u/.config/kanvel-boxing/settings.conf"},
        {nullptr, nullptr, nullptr},
    };
    const std::string xdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case &c : cases) {
        if (c.xdg)
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        if (c.home)
            setenv("HOME", c.home, 1);
        else
            unsetenv("HOME");
        char path[SETTINGS_PATH_SIZE];
        int found = settings_path(path, sizeof path);
        EXPECT_EQ(found, c.path != nullptr) << (c.xdg ? c.xdg : "(unset)");
        if (found && c.path) { EXPECT_STREQ(path, c.path); }
        char tiny[8];
        EXPECT_EQ(settings_path(tiny, sizeof tiny), 0) << "a path that does not fit is no path";
    }
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
}

TEST_F(SettingsTest, NoFileGivesTheDefaultsAndWritesNothingUntilAChange) {
    EXPECT_EQ(start_run(), "");
    EXPECT_EQ(context.soundOn, 1);
    EXPECT_EQ(context.difficulty, 1);
    EXPECT_EQ(context.fightTime, 120);
    EXPECT_EQ(context.fighter1Color, 1);
    EXPECT_EQ(context.fighter2Color, 2);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_FALSE(exists(file));
    EXPECT_FALSE(exists(folder + "/kanvel-boxing")) << "not even the folder is made before a change";

    context.fightTime = 75;
    frame();
    EXPECT_TRUE(exists(file));
}

TEST_F(SettingsTest, EveryOptionAndTheNameLastUntilTheNextRun) {
    start_run();
    context.soundOn = 0;
    context.difficulty = 2;
    context.fightTime = 90;
    context.fighter1Color = 2;
    context.fighter2Color = 1;
    std::snprintf(netInfo.username, sizeof netInfo.username, "%s", "Zoë Ås");
    EXPECT_EQ(frame(), "");

    const std::string text = read_text(file);
    for (const char *line : {"sound = off\n",
                             "difficulty = hard\n",
                             "fight_time = 90\n",
                             "fighter1_color = black\n",
                             "fighter2_color = white\n",
                             "lan_name = Zoë Ås\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
    }

    EXPECT_EQ(start_run(), "");
    EXPECT_EQ(context.soundOn, 0);
    EXPECT_EQ(context.difficulty, 2);
    EXPECT_EQ(context.fightTime, 90);
    EXPECT_EQ(context.fighter1Color, 2);
    EXPECT_EQ(context.fighter2Color, 1);
    EXPECT_STREQ(netInfo.username, "Zoë Ås");
}

TEST_F(SettingsTest, WritesOnlyWhenASettingChanges) {
    start_run();
    context.difficulty = 2;
    frame();
    ASSERT_TRUE(exists(file));
    // A file that is not written again stays gone.
    std::remove(file.c_str());
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_FALSE(exists(file)) << "written with nothing changed";
    context.difficulty = 1;
    frame();
    context.difficulty = 2;
    frame();
    EXPECT_NE(read_text(file).find("difficulty = hard\n"), std::string::npos);

    std::remove(file.c_str());
    EXPECT_EQ(settings_set("difficulty", "hard"), 1);
    EXPECT_FALSE(exists(file)) << "a value set to what it was changes nothing";

    // No temporary file is left beside it.
    int others = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder + "/kanvel-boxing")) {
        others += entry.path().filename() != "settings.conf";
    }
    EXPECT_EQ(others, 0);
}

TEST_F(SettingsTest, OtherModulesKeepNamedValuesOfTheirOwn) {
    start_run();
    EXPECT_EQ(settings_get("keys.fighter1.up"), nullptr);
    EXPECT_EQ(settings_set("keys.fighter1.up", "Keypad 8"), 1);
    EXPECT_EQ(settings_set("keys.note", " spaced \"quoted\" \\ "), 1);
    EXPECT_EQ(settings_set("keys.empty", ""), 1);

    testing::internal::CaptureStdout();
    EXPECT_EQ(settings_set("Bad Key", "x"), 0);
    EXPECT_EQ(settings_set("fight_time", "61"), 0);
    EXPECT_EQ(settings_set("keys.bell", "a\x07"), 0);
    EXPECT_EQ(settings_set("keys.bad", "\xff"), 0);
    EXPECT_EQ(settings_set("keys.long", std::string(SETTINGS_VALUE_SIZE, 'a').c_str()), 0);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Setting fight_time not kept: value out of range."), std::string::npos) << printed;
    EXPECT_EQ(context.fightTime, 120);

    start_run();
    EXPECT_STREQ(settings_get("keys.fighter1.up"), "Keypad 8");
    EXPECT_STREQ(settings_get("keys.note"), " spaced \"quoted\" \\ ");
    EXPECT_STREQ(settings_get("keys.empty"), "");
    EXPECT_EQ(settings_get("keys.bell"), nullptr);
    // A key the game does not know survives the game's own writes.
    context.soundOn = 0;
    frame();
    start_run();
    EXPECT_STREQ(settings_get("keys.fighter1.up"), "Keypad 8");
}

TEST_F(SettingsTest, DamagedFileIsToldKeptAsideAndReadAsFarAsItCan) {
    const std::string good = "sound = off\n";
    struct Case {
        const char *what;
        std::string text;
        int line;           // the first bad line named
        const char *why;    // in the message
        int soundOff;       // the good line was still read
        int32_t fightTime;  // what the time reads afterwards
    };
    const Case cases[] = {
        {"garbage",
         std::string("\x7f"
                     "ELF\x01\x02\x00\x00\n",
                     9) +
             good,
         1,
         "not text",
         1,
         120},
        {"cut short", good + "fight_time = 9", 2, "cut short", 1, 120},
        {"out of range", good + "fight_time = 61\n", 2, "value out of range", 1, 120},
        {"not a number", "fight_time = 1e2\n" + good, 1, "value out of range", 1, 120},
        {"overflow", "window_width = 99999999999999999999\n" + good, 1, "value out of range", 1, 120},
        {"line too long",
         good + "# " + std::string(SETTINGS_LINE_MAX, 'x') + "\nfight_time = 75\n",
         2,
         "line too long",
         1,
         75},
        {"not UTF-8", "lan_name = Jos\xe9\n" + good, 1, "not UTF-8", 1, 120},
        {"over-long UTF-8", "lan_name = \xc0\xaf\n" + good, 1, "not UTF-8", 1, 120},
        {"name too long", "lan_name = Bartholomew\n" + good, 1, "value out of range", 1, 120},
        {"no value", "fight_time\n" + good, 1, "no \"key = value\"", 1, 120},
        {"bad key", "Fight Time = 60\n" + good, 1, "not a key", 1, 120},
        {"open quote", "lan_name = \"Bob\n" + good, 1, "unclosed quote", 1, 120},
        {"one colour for both",
         good + "fighter1_color = black\nfighter2_color = black\n",
         3,
         "both boxers in one colour",
         1,
         120},
        {"later lines still read", "sound = loud\nfight_time = 105\n", 1, "value out of range", 0, 105},
    };
    for (const Case &c : cases) {
        settings_forget();
        std::filesystem::remove_all(folder + "/kanvel-boxing");
        write_text(file, c.text);
        std::string printed = start_run();
        const std::string expected = "Settings file " + file + ": line " + std::to_string(c.line) + " is damaged (" +
                                     c.why + "); what could be read is used, the file is kept as " + file +
                                     ".damaged.\n";
        EXPECT_EQ(printed, expected) << c.what;
        EXPECT_EQ(context.soundOn, c.soundOff ? 0 : 1) << c.what;
        EXPECT_EQ(context.fightTime, c.fightTime) << c.what;
        EXPECT_EQ(context.fighter1Color, 1) << c.what;
        EXPECT_EQ(context.fighter2Color, 2) << c.what;
        EXPECT_EQ(read_text(file + ".damaged"), c.text) << c.what << ": what the player wrote is kept";
        // The clean file written in its place reads back without a word.
        EXPECT_EQ(start_run(), "") << c.what;
        EXPECT_EQ(context.soundOn, c.soundOff ? 0 : 1) << c.what;
    }
}

TEST_F(SettingsTest, ASecondDamagedFileDoesNotReplaceTheFirst) {
    write_text(file, "sound = maybe\n");
    start_run();
    write_text(file, "difficulty = nightmare\n");
    std::string printed = start_run();
    EXPECT_NE(printed.find("kept as " + file + ".damaged-2."), std::string::npos) << printed;
    EXPECT_EQ(read_text(file + ".damaged"), "sound = maybe\n");
    EXPECT_EQ(read_text(file + ".damaged-2"), "difficulty = nightmare\n");
}

TEST_F(SettingsTest, UnreadableFileIsToldAndSetAside) {
    // A folder where the file should be cannot be read as one, even by root.
    std::filesystem::create_directories(file);
    std::string printed = start_run();
    EXPECT_EQ(printed.rfind("Settings file " + file + " cannot be read (", 0), 0u) << printed;
    EXPECT_TRUE(std::filesystem::is_directory(file + ".damaged"));
    EXPECT_EQ(context.fightTime, 120);
    context.fightTime = 60;
    frame();
    EXPECT_NE(read_text(file).find("fight_time = 60\n"), std::string::npos);
}

TEST_F(SettingsTest, UnwritableFolderIsToldOnceAndTheGamePlaysOn) {
    // A plain file in the way of the folder: no one can make it, root included.
    write_text(folder + "/blocker", "");
    setenv("XDG_CONFIG_HOME", (folder + "/blocker").c_str(), 1);
    start_run();
    context.fightTime = 60;
    std::string printed = frame();
    EXPECT_EQ(printed.rfind("Settings cannot be saved to " + folder + "/blocker/kanvel-boxing/settings.conf (", 0), 0u)
        << printed;
    EXPECT_NE(printed.find("they last until the game closes.\n"), std::string::npos);
    context.difficulty = 2;
    EXPECT_EQ(frame(), "") << "told once only";
    EXPECT_STREQ(settings_get("fight_time"), "60");
    EXPECT_STREQ(settings_get("difficulty"), "hard");
    EXPECT_EQ(context.fightTime, 60);
}

TEST_F(SettingsTest, NoHomeAtAllKeepsTheSettingsInMemory) {
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    std::string printed = start_run();
    setenv("HOME", home.c_str(), 1);
    EXPECT_NE(printed.find("they last until the game closes."), std::string::npos) << printed;
    context.soundOn = 0;
    EXPECT_EQ(frame(), "");
    EXPECT_STREQ(settings_get("sound"), "off");
}

TEST_F(SettingsTest, ANameCutInsideACharacterIsNotWritten) {
    start_run();
    std::snprintf(netInfo.username, sizeof netInfo.username, "%s", "Ann\xc3");
    frame();
    EXPECT_EQ(settings_get("lan_name"), nullptr);
    std::snprintf(netInfo.username, sizeof netInfo.username, "%s", "Anné");
    frame();
    EXPECT_STREQ(settings_get("lan_name"), "Anné");
}

TEST_F(SettingsTest, WindowSizeAndFullscreenComeBackFromTheFile) {
    write_text(file, "window_width = 1024\nwindow_height = 700\nfullscreen = on\n");
    EXPECT_EQ(start_run(), "");
    int32_t width = 0, height = 0;
    int fullscreen = 0;
    settings_window(&width, &height, &fullscreen);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 700);
    EXPECT_EQ(fullscreen, 1);

    write_text(file, "window_width = 1024\n");
    start_run();
    settings_window(&width, &height, &fullscreen);
    EXPECT_EQ(width, 0) << "half a size is no size";
    EXPECT_EQ(height, 0);
    EXPECT_EQ(fullscreen, 0);
}

TEST_F(SettingsTest, PeersNamedOnTheCommandLineAreKeptForLaterRuns) {
    net_clear_peers();
    write_text(file, "peer.1 = 10.2.0.7\npeer.2 = 10.2.0.8\npeer.3 = 10.2.0.9\n");
    start_run();
    settings_peers(0);
    ASSERT_EQ(net_peer_count(), 3) << "a run without --peer takes the kept ones";
    EXPECT_STREQ(net_peer_host(0), "10.2.0.7");
    EXPECT_STREQ(net_peer_host(2), "10.2.0.9");
    EXPECT_FALSE(exists(file + ".damaged"));

    // A run naming two peers, one of them beyond resolving: the one that
    // resolved replaces all three.
    net_clear_peers();
    start_run();
    testing::internal::CaptureStdout();
    net_add_peer("10.3.0.1");
    net_add_peer("10.3");
    testing::internal::GetCapturedStdout();
    settings_peers(2);
    const std::string text = read_text(file);
    EXPECT_NE(text.find("peer.1 = 10.3.0.1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("peer.2"), std::string::npos) << text;
    EXPECT_EQ(text.find("peer.3"), std::string::npos) << text;

    net_clear_peers();
    start_run();
    settings_peers(0);
    ASSERT_EQ(net_peer_count(), 1);
    EXPECT_STREQ(net_peer_host(0), "10.3.0.1");
    net_clear_peers();
}

TEST_F(SettingsTest, APeerThatIsNoHostNameIsADamagedLine) {
    net_clear_peers();
    write_text(file, "peer.1 = 10.2.0.7 10.2.0.8\npeer.2 = box-2.lan\npeer.9 = 10.2.0.1\n");
    std::string printed = start_run();
    EXPECT_NE(printed.find(": line 1 is damaged (value out of range)"), std::string::npos) << printed;
    testing::internal::CaptureStdout();
    settings_peers(0);  // box-2.lan may or may not resolve here
    testing::internal::GetCapturedStdout();
    EXPECT_LE(net_peer_count(), 1) << "neither the damaged line nor peer.9 gives a peer";
    if (net_peer_count() == 1) { EXPECT_STREQ(net_peer_host(0), "box-2.lan"); }
    EXPECT_STREQ(settings_get("peer.2"), "box-2.lan");
    net_clear_peers();
}
