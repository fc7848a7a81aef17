// tests/unit/settings_test.cpp — the settings file: where it lives, what it keeps, when it is written, damaged files.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/context.hpp"
#include "media/settings.hpp"
#include "net/net.hpp"

// Every fsync of this test program passes here, so that a test can see what
// was synced and when; the call itself goes on to the C library.
namespace {
// Empty means nothing is recorded. Otherwise it must be the absolute path exactly as /proc shows
// it, without a trailing slash, because the match in fsync is a plain string comparison.
std::string syncWatched;            // a path whose syncs are noted
std::string syncedFile;             // the file to look at when that path is synced
std::vector<std::string> syncSeen;  // the file's text at each sync of the watched path
// Declared ahead of its definition because fsync below calls it.
std::string read_text(const std::string &file);
}  // namespace

// The snapshot is taken before the call is passed on, so it shows what stood under the file's name
// at the moment of the sync. Syncs of other descriptors, such as one open on a different file, are
// forwarded without being noted.
extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    // RTLD_NEXT finds the definition that comes after this program's own; calling fsync by name
    // here would recurse for ever. The lookup is done once and kept.
    static Fsync next = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    if (!syncWatched.empty()) {
        char target[4096];
        // An fsync caller passes only a descriptor, so its path is recovered from the link in
        // /proc. readlink writes no terminating zero, which is why the string below is built from
        // the returned length n.
        ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == syncWatched)
            syncSeen.push_back(read_text(syncedFile));
    }
    return next ? next(fd) : 0;
}

namespace {

// A file that is missing or cannot be opened reads as an empty string, so a caller that must tell
// it from an empty file needs exists() as well.
std::string read_text(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held and makes its parent folders first. The stream is a temporary that
// closes at the end of the statement, so the text is in the file before the next step of a test
// reads it.
void write_text(const std::string &file, const std::string &text) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// lstat looks at the name itself and not at what a link points to, so even a link leading nowhere
// counts as existing.
bool exists(const std::string &file) {
    struct stat info;
    return lstat(file.c_str(), &info) == 0;
}

// The text without its comment lines.
std::string settings_lines(const std::string &text) {
    std::istringstream in(text);
    std::string kept, line;
    while (std::getline(in, line)) {
        // Empty lines are kept, and every kept line ends in a newline even if the last one in the
        // text had none.
        if (line.empty() || line[0] != '#') kept += line + "\n";
    }
    return kept;
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::string &dir) {
    std::vector<std::string> names;
    // The iterator leaves out "." and ".." and promises no order, hence the sort before comparing.
    // It throws when the folder does not exist.
    for (const auto &entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test a new folder as XDG_CONFIG_HOME and puts the old value back afterwards. The
// environment, context and netInfo belong to the whole process, so these tests cannot run side by
// side in threads.
class SettingsTest : public ::testing::Test {
  protected:
    std::string folder;  // stands for XDG_CONFIG_HOME
    std::string file;    // the settings file in it
    std::string savedXdg;
    bool hadXdg = false;

    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kvSettings.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        file = folder + "/kanvel-boxing/settings.conf";
        const char *xdg = std::getenv("XDG_CONFIG_HOME");
        // Remembered apart from the value, because a variable that is set but empty must not come
        // back as unset.
        hadXdg = xdg != nullptr;
        // Copied, since the setenv below may invalidate the pointer getenv returned, and skipped
        // for null, from which a string cannot be built.
        if (xdg) savedXdg = xdg;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        settings_forget();
        reset_game();
    }

    void TearDown() override {
        settings_forget();
        // With an error code remove_all reports a failure instead of throwing, so the environment
        // below is restored in any case.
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
        // The whole record is replaced first, so that nothing an earlier run applied can pass for
        // a value read from the file.
        context = Context{};
        context.soundOn = 1;
        context.difficulty = 1;
        // Tests that feed in a refused fight time expect to find this 120 again.
        context.fightTime = 120;
        context.fighter1Color = FIGHTER_COLOR_WHITE;
        context.fighter2Color = FIGHTER_COLOR_BLACK;
        netInfo = NetInfo{};
    }

    // A fresh run: the records back to their defaults, then the file read and applied.
    std::string start_run() {
        // Only what settings_load prints is returned; apply and watch run after the capture has
        // ended. Watching comes after applying, and the tests then expect a frame without further
        // changes to write nothing.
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
        // GoogleTest allows one stdout capture at a time, so this must not be called inside
        // another; tests that capture a longer stretch call settings_frame directly.
        testing::internal::CaptureStdout();
        settings_frame();
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace

// Runs without the fixture, because it changes both variables itself and only asks for the path;
// no file is touched.
TEST(SettingsPath, FollowsXdgConfigHomeThenHome) {
    struct Case {
        const char *xdg;
        const char *home;
        const char *path;  // null: no path
    };
    // A relative or empty XDG_CONFIG_HOME counts as unset and the path falls back to .config under
    // HOME. With neither variable there is no path at all.
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/kanvel-boxing/settings.conf"},
        {"relative/cfg", "/home/u", "/home/u/.config/kanvel-boxing/settings.conf"},
        {"", "/home/u", "/home/u/.config/kanvel-boxing/settings.conf"},
        {nullptr, "/home/u", "/home/u/.config/kanvel-boxing/settings.conf"},
        {nullptr, nullptr, nullptr},
    };
    // Both values are copied before the loop, which overwrites the variables that getenv's
    // pointers refer to.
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
        // The comparison is with a bool, so settings_path has to return exactly 1 for a path and 0
        // for none; another nonzero value would fail.
        EXPECT_EQ(found, c.path != nullptr) << (c.xdg ? c.xdg : "(unset)");
        if (found && c.path) { EXPECT_STREQ(path, c.path); }
        // The shortest expected path, the one under /cfg, has 32 characters, so eight bytes are
        // too few in every case, and where there is no path the answer is 0 anyway.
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
    EXPECT_EQ(context.fighter1Color, FIGHTER_COLOR_WHITE);
    EXPECT_EQ(context.fighter2Color, FIGHTER_COLOR_BLACK);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_FALSE(exists(file));
    EXPECT_FALSE(exists(folder + "/kanvel-boxing")) << "not even the folder is made before a change";

    // 75 is a time the settings accept. The times accepted in these tests are 60, 75, 90, 105 and
    // 120, while 9 and 61 are refused as out of range.
    context.fightTime = 75;
    frame();
    EXPECT_TRUE(exists(file));
}

TEST_F(SettingsTest, EveryOptionAndTheNameLastUntilTheNextRun) {
    start_run();
    // Each value differs from the default set in reset_game; one left at its default would pass
    // the check after the second run even if it had never been saved.
    context.soundOn = 0;
    context.difficulty = 2;
    context.fightTime = 90;
    // For a moment both boxers are black, a pair that is refused when it stands in a file. No
    // frame runs between the two assignments, so the settings see only the finished swap.
    context.fighter1Color = FIGHTER_COLOR_BLACK;
    context.fighter2Color = FIGHTER_COLOR_WHITE;
    // Six characters but eight bytes, as ë and Å take two each, so the name also checks that
    // multi-byte text comes through the file unharmed.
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

    // start_run puts the records back to their defaults first, so the values checked below must
    // have come back through load and apply.
    EXPECT_EQ(start_run(), "");
    EXPECT_EQ(context.soundOn, 0);
    EXPECT_EQ(context.difficulty, 2);
    EXPECT_EQ(context.fightTime, 90);
    EXPECT_EQ(context.fighter1Color, FIGHTER_COLOR_BLACK);
    EXPECT_EQ(context.fighter2Color, FIGHTER_COLOR_WHITE);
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
    // Two changes and two saves: the difficulty leaves hard and returns to it, and the second save
    // has to bring hard back into the file.
    context.difficulty = 1;
    frame();
    context.difficulty = 2;
    frame();
    EXPECT_NE(read_text(file).find("difficulty = hard\n"), std::string::npos);

    std::remove(file.c_str());
    // Returns 1 because the value is valid, although nothing is written. The file was removed just
    // before, so any write would show as a new file.
    EXPECT_EQ(settings_set("difficulty", "hard"), 1);
    EXPECT_FALSE(exists(file)) << "a value set to what it was changes nothing";

    // No temporary file is left beside it.
    int others = 0;
    // settings.conf itself has just been removed, so any name found here is a leftover.
    for (const auto &entry : std::filesystem::directory_iterator(folder + "/kanvel-boxing")) {
        others += entry.path().filename() != "settings.conf";
    }
    EXPECT_EQ(others, 0);
}

TEST_F(SettingsTest, OtherModulesKeepNamedValuesOfTheirOwn) {
    start_run();
    // Null means the key has no value, which differs from the empty string that keys.empty gives
    // back further down.
    EXPECT_EQ(settings_get("keys.fighter1.up"), nullptr);
    EXPECT_EQ(settings_set("keys.fighter1.up", "Keypad 8"), 1);
    // Spaces at both ends, quotes and a backslash are what a plain "key = value" line would lose
    // or misread; after the reload the value must be the same to the byte.
    EXPECT_EQ(settings_set("keys.note", " spaced \"quoted\" \\ "), 1);
    EXPECT_EQ(settings_set("keys.empty", ""), 1);

    testing::internal::CaptureStdout();
    // The five refusals are a key with capitals and a space, a number out of range, a control
    // character, a byte that is not UTF-8, and a value of SETTINGS_VALUE_SIZE characters.
    EXPECT_EQ(settings_set("Bad Key", "x"), 0);
    EXPECT_EQ(settings_set("fight_time", "61"), 0);
    EXPECT_EQ(settings_set("keys.bell", "a\x07"), 0);
    EXPECT_EQ(settings_set("keys.bad", "\xff"), 0);
    EXPECT_EQ(settings_set("keys.long", std::string(SETTINGS_VALUE_SIZE, 'a').c_str()), 0);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Setting fight_time not kept: value out of range."), std::string::npos) << printed;
    // The refused 61 must not reach the running game either.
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
        // A std::string and not a char pointer, because the garbage case contains zero bytes that
        // would end a C string early.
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
        {"last line without its newline", good + "fight_time = 9", 2, "value out of range", 1, 120},
        {"file too long", good + "fight_time = 75\n" + std::string(SETTINGS_FILE_MAX, '#'), 3, "file too long", 1, 75},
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
        // Without this the .damaged file of the previous case would still be there, and the next
        // copy would get the name .damaged-2 instead of the one expected below.
        std::filesystem::remove_all(folder + "/kanvel-boxing");
        write_text(file, c.text);
        std::string printed = start_run();
        // Only one line is named however many are bad, and the whole output is compared, so a
        // second message would fail the test too.
        const std::string expected = "Settings file " + file + ": line " + std::to_string(c.line) + " is damaged (" +
                                     c.why + "); what could be read is used, the file is kept as " + file +
                                     ".damaged.\n";
        EXPECT_EQ(printed, expected) << c.what;
        EXPECT_EQ(context.soundOn, c.soundOff ? 0 : 1) << c.what;
        EXPECT_EQ(context.fightTime, c.fightTime) << c.what;
        EXPECT_EQ(context.fighter1Color, FIGHTER_COLOR_WHITE) << c.what;
        EXPECT_EQ(context.fighter2Color, FIGHTER_COLOR_BLACK) << c.what;
        EXPECT_EQ(read_text(file + ".damaged"), c.text) << c.what << ": what the player wrote is kept";
        // The clean file written in its place reads back without a word.
        EXPECT_EQ(start_run(), "") << c.what;
        EXPECT_EQ(context.soundOn, c.soundOff ? 0 : 1) << c.what;
    }
}

TEST_F(SettingsTest, ASecondDamagedFileDoesNotReplaceTheFirst) {
    write_text(file, "sound = maybe\n");
    start_run();
    // This overwrites the clean file that the first run left in place, so the second run finds
    // fresh damage while .damaged is already taken.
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
    // rfind with position 0 matches only at the very start, so this tests the beginning of the
    // message and leaves the reason in the brackets open.
    EXPECT_EQ(printed.rfind("Settings file " + file + " cannot be read (", 0), 0u) << printed;
    EXPECT_TRUE(std::filesystem::is_directory(file + ".damaged"));
    EXPECT_EQ(context.fightTime, 120);
    // Once the folder has been moved aside the name is free again, so an ordinary save has to work
    // in the same run.
    context.fightTime = 60;
    frame();
    EXPECT_NE(read_text(file).find("fight_time = 60\n"), std::string::npos);
}

TEST_F(SettingsTest, UnwritableFolderIsToldOnceAndTheGamePlaysOn) {
    // A plain file in the way of the folder: no one can make it, root included.
    write_text(folder + "/blocker", "");
    // Points the settings below a plain file, in place of the folder SetUp chose; TearDown
    // restores the variable either way.
    setenv("XDG_CONFIG_HOME", (folder + "/blocker").c_str(), 1);
    start_run();
    context.fightTime = 60;
    std::string printed = frame();
    EXPECT_EQ(printed.rfind("Settings cannot be saved to " + folder + "/blocker/kanvel-boxing/settings.conf (", 0), 0u)
        << printed;
    EXPECT_NE(printed.find("they last until the game closes.\n"), std::string::npos);
    // A further change means a further save that cannot succeed, and this one must stay silent.
    context.difficulty = 2;
    EXPECT_EQ(frame(), "") << "told once only";
    // Nothing reached the disk, so these answers come from the values held in memory.
    EXPECT_STREQ(settings_get("fight_time"), "60");
    EXPECT_STREQ(settings_get("difficulty"), "hard");
    EXPECT_EQ(context.fightTime, 60);
}

TEST_F(SettingsTest, NoHomeAtAllKeepsTheSettingsInMemory) {
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    // With no path to try, the message already comes while loading; a folder that cannot be made
    // is reported only at the first save. The change below then adds no second message.
    std::string printed = start_run();
    setenv("HOME", home.c_str(), 1);
    EXPECT_NE(printed.find("they last until the game closes."), std::string::npos) << printed;
    context.soundOn = 0;
    EXPECT_EQ(frame(), "");
    EXPECT_STREQ(settings_get("sound"), "off");
}

TEST_F(SettingsTest, ANameCutInsideACharacterIsNotWritten) {
    start_run();
    // \xc3 opens a two-byte character whose second byte is missing, which is how a name looks when
    // a buffer ends in the middle of é. The value stays unset until the whole character arrives.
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
    // width, height and fullscreen still hold 1024, 700 and 1 from the first call, so the zeros
    // below show that settings_window overwrites them and does not leave them alone.
    start_run();
    settings_window(&width, &height, &fullscreen);
    EXPECT_EQ(width, 0) << "half a size is no size";
    EXPECT_EQ(height, 0);
    EXPECT_EQ(fullscreen, 0);
}

TEST_F(SettingsTest, PeersNamedOnTheCommandLineAreKeptForLaterRuns) {
    // The peer list is emptied by hand before every run here, so that each count below covers one
    // run's peers only.
    net_clear_peers();
    write_text(file, "peer.1 = 10.2.0.7\npeer.2 = 10.2.0.8\npeer.3 = 10.2.0.9\n");
    start_run();
    // The argument is the number of peers named on the command line. 0 takes the ones kept in the
    // file; more than 0 keeps the new ones instead.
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
    // Two were named though only one resolved. The file gets the one that resolved, as peer.1, and
    // the old peer.2 and peer.3 must go, or later runs would mix old and new peers.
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
    // The name stays in the settings even where it does not resolve, so a later run can try it
    // again.
    EXPECT_STREQ(settings_get("peer.2"), "box-2.lan");
    net_clear_peers();
}

TEST_F(SettingsTest, ALastLineWithoutItsNewlineIsALineLikeAnyOther) {
    // The three texts are a last line without a newline, the same with carriage returns, and a
    // file that is nothing but such a line.
    for (const std::string text :
         {"sound = off\nfight_time = 75", "sound = off\r\nfight_time = 75\r", "fight_time = 75"}) {
        settings_forget();
        std::filesystem::remove_all(folder + "/kanvel-boxing");
        write_text(file, text);
        EXPECT_EQ(start_run(), "") << text;
        EXPECT_EQ(context.fightTime, 75) << text;
        EXPECT_FALSE(exists(file + ".damaged")) << text;
        EXPECT_EQ(read_text(file), text) << "a file that reads well is not written again";
        context.difficulty = 2;
        frame();
        // The save has to end the open last line before it adds another. Otherwise the two would
        // run together as "fight_time = 75difficulty = hard"; a carriage return there would break
        // the match as well.
        EXPECT_NE(read_text(file).find("fight_time = 75\ndifficulty = hard\n"), std::string::npos) << text;
    }
}

// What is no plain file (a pipe, a device, a socket) in the file's place is
// never read nor waited on, and stays where and what it is.
TEST_F(SettingsTest, WhatIsNoPlainFileIsLeftAloneWithoutWaiting) {
    struct Case {
        const char *what;
        // Makes the special file at the given path and returns 0 on success. The lambdas capture
        // nothing, which is what lets them convert to a plain function pointer.
        int (*make)(const std::string &at);
    };
    const Case cases[] = {
        {"a named pipe", [](const std::string &at) { return mkfifo(at.c_str(), 0600); }},
        {"a character device", [](const std::string &at) { return symlink("/dev/null", at.c_str()); }},
        {"a socket",
         [](const std::string &at) {
             // A socket of the file system: no network is reached.
             int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un where{};
             where.sun_family = AF_UNIX;
             // sun_path is a short fixed array, about a hundred bytes; the path under /tmp takes
             // 50, so it is not cut.
             std::snprintf(where.sun_path, sizeof where.sun_path, "%s", at.c_str());
             int made = bind(fd, reinterpret_cast<const sockaddr *>(&where), sizeof where);
             // Closing the descriptor does not remove the name that bind created, so the socket
             // file stays for the test to find.
             close(fd);
             return made;
         }},
    };
    for (const Case &c : cases) {
        settings_forget();
        std::filesystem::remove_all(folder + "/kanvel-boxing");
        std::filesystem::create_directories(folder + "/kanvel-boxing");
        ASSERT_EQ(c.make(file), 0) << c.what;
        // lstat records the link itself for the /dev/null case, not the device behind it.
        struct stat before;
        ASSERT_EQ(lstat(file.c_str(), &before), 0);

        // Should the game wait on a pipe, a writer comes after two seconds to let it go.
        std::atomic<bool> started{false};
        // Looks every 10 ms, 200 times, so for two seconds, whether start_run has come back. Until
        // the join no ASSERT may return from the test, because destroying a thread that was not
        // joined ends the program.
        std::thread release([&] {
            for (int i = 0; i < 200 && !started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // O_NONBLOCK makes the open fail at once if nobody reads the pipe, so the helper
            // cannot get stuck itself. Opening and closing it lets a waiting reader go on to the
            // end of the file.
            int fd = started ? -1 : open(file.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
        });
        const auto begin = std::chrono::steady_clock::now();
        std::string printed = start_run();
        // Taken before the join, so the helper's last sleep does not count towards the one second
        // allowed.
        const auto took = std::chrono::steady_clock::now() - begin;
        started = true;
        release.join();
        EXPECT_LT(took, std::chrono::seconds(1)) << c.what;
        EXPECT_EQ(printed,
                  "Settings file " + file + " is " + c.what +
                      ", not a plain file: it is left alone, the defaults are used and nothing is saved.\n");
        EXPECT_EQ(context.fightTime, 120) << c.what;

        context.fightTime = 60;
        EXPECT_EQ(frame(), "") << c.what;
        EXPECT_EQ(settings_set("keys.pause", "P"), 1);
        EXPECT_STREQ(settings_get("fight_time"), "60") << "the run keeps its settings";
        struct stat after;
        ASSERT_EQ(lstat(file.c_str(), &after), 0) << c.what;
        // A save that renamed a new file into place would change the inode, and st_mode holds the
        // file type as well as the permissions, so together they show that the same object is
        // still there.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
        EXPECT_EQ(names_in(folder + "/kanvel-boxing"), std::vector<std::string>{"settings.conf"}) << c.what;
    }
}

// Another game started beside this one, on the same settings folder, is a
// second copy of this process: each keeps its own settings until it saves.
TEST_F(SettingsTest, TwoGamesSharingTheFileKeepEachOthersChanges) {
    write_text(file, "keys.pause = P\nsound = on\n");
    start_run();
    // The child starts with a copy of the settings loaded so far. From here on the two share only
    // the file, and neither sees the other's changes in memory.
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        context.fightTime = 75;
        settings_frame();
        settings_set("keys.pause", "Escape");
        // The child must not return into the test runner, where TearDown would delete the folder
        // under the parent. _exit also skips output buffers inherited from the parent. Status 1
        // means the saved line is missing; failed expectations in the child would not reach the
        // parent.
        _exit(read_text(file).find("fight_time = 75\n") == std::string::npos);
    }
    int status = 0;
    // Waiting here puts the two saves in a fixed order: the child's is complete before the parent
    // makes its change.
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other game did not save";

    context.difficulty = 2;
    frame();
    std::string text = read_text(file);
    // The parent still holds keys.pause = P from its own load but never changed it, so its save
    // must leave the child's Escape in the file.
    for (const char *line : {"keys.pause = Escape\n", "sound = on\n", "fight_time = 75\n", "difficulty = hard\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
    }

    // A later save writes only what changed since this game's last one: the
    // other game's newer difficulty stays, and a key it took out stays out.
    write_text(file, "sound = on\nfight_time = 75\ndifficulty = easy\n");
    context.soundOn = 0;
    frame();
    // The whole text is compared, so the order of the lines counts and a returning keys.pause
    // would fail; only comment lines are left out.
    EXPECT_EQ(settings_lines(read_text(file)), "sound = off\nfight_time = 75\ndifficulty = easy\n");
}

TEST_F(SettingsTest, TheFolderIsSyncedOnceTheNewFileIsInPlace) {
    start_run();
    context.fightTime = 90;
    std::filesystem::create_directories(folder + "/kanvel-boxing");
    syncWatched = folder + "/kanvel-boxing";
    syncedFile = file;
    syncSeen.clear();
    frame();
    // Switched off straight away, so that no later sync in this process is recorded.
    syncWatched.clear();
    // An ASSERT, because the next line reads element 0. Syncs of the new file itself have another
    // path and do not count.
    ASSERT_EQ(syncSeen.size(), 1u) << "the folder is synced once per save";
    // If the folder were synced before the rename, the snapshot would be empty, because no
    // settings file existed before this save.
    EXPECT_NE(syncSeen[0].find("fight_time = 90\n"), std::string::npos) << "synced before the rename";
}

// A damaged file that cannot be moved out of the way is the only copy of
// what the player wrote: nothing the run does writes over it.
TEST_F(SettingsTest, ADamagedFileThatCannotBeSetAsideIsNeverWrittenOver) {
    const std::string damaged = "sound = off\nfight_time = 61\n";
    const std::string dir = folder + "/kanvel-boxing";
    struct Case {
        const char *what;
        int duringTheRun;  // 0: damaged at start-up, 1: damaged by hand while the game runs
        int readOnly;      // 0: every name beside it is taken
    };
    const Case cases[] = {
        {"names taken, at start-up", 0, 0},
        {"names taken, during the run", 1, 0},
        {"read-only folder, at start-up", 0, 1},
    };
    for (const Case &c : cases) {
        settings_forget();
        std::filesystem::remove_all(dir);
        // Permission bits do not hold root back, so the read-only case would prove nothing there.
        if (c.readOnly && geteuid() == 0) {
            std::printf("skipped \"%s\": root may rename in a read-only folder\n", c.what);
            continue;
        }
        write_text(file, c.duringTheRun ? "sound = off\n" : damaged);
        if (!c.readOnly) {
            write_text(file + ".damaged", "first");
            // With .damaged this takes nine names, .damaged-2 up to .damaged-9, so no free one is
            // left for setting the file aside.
            for (int n = 2; n <= 9; ++n) write_text(file + ".damaged-" + std::to_string(n), "older");
        }
        std::string printed = start_run();
        if (c.duringTheRun) {
            EXPECT_EQ(printed, "") << c.what;
            // The run started from a good file without a word, so the damage can only be noticed
            // when a save looks at the file again.
            write_text(file, damaged);
        }
        if (c.readOnly) chmod(dir.c_str(), 0500);
        testing::internal::CaptureStdout();
        context.fightTime = 90;
        settings_frame();
        context.difficulty = 2;
        settings_frame();
        settings_set("keys.pause", "P");
        settings_flush();
        // Added to what start_run printed, because the message comes at start-up or at the first
        // save depending on the case.
        printed += testing::internal::GetCapturedStdout();
        chmod(dir.c_str(), 0700);
        EXPECT_NE(printed.find("Settings file " + file +
                               ": line 2 is damaged (value out of range); it stays as it "
                               "is and nothing is saved this time.\n"),
                  std::string::npos)
            << c.what << ": " << printed;
        EXPECT_EQ(read_text(file), damaged) << c.what;
        EXPECT_EQ(read_text(file + ".damaged"), c.readOnly ? "" : "first") << c.what;
        // Ten names are settings.conf, .damaged and .damaged-2 to .damaged-9; an eleventh would be
        // a temporary file left behind.
        EXPECT_EQ(names_in(dir).size(), c.readOnly ? 1u : 10u) << c.what << ": no temporary file left";
        EXPECT_STREQ(settings_get("difficulty"), "hard") << c.what << ": the run keeps its settings";
    }
}
