// tests/unit/args_test.cpp — the command line: sizes anywhere among the options, help, version and refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/args.hpp"
#include "net/net.hpp"

namespace {

// Checks the command-line reader by running it in-process on lists of words and comparing its
// outcome, the sizes and flags it fills in and what it prints to stdout. The tests go through one
// helper, which builds an argument vector, captures the output and hands all three results back
// together. Peer hosts do not come back in that record but in a list the net code keeps between
// calls, so the peer test empties it around its cases. The text expected after a refusal is taken
// from a real run of --help, not spelled out here.
struct Parsed {
    int outcome;
    Args args;
    std::string printed;
};

// Takes the words by value because args_parse gets writable char pointers into them. The program
// name goes in first, as argv[0], and before any pointer is taken: inserting later could move the
// strings and leave argv dangling.
Parsed parse(std::vector<std::string> words) {
    words.insert(words.begin(), "kanvel-boxing");
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    Parsed parsed{};
    // GoogleTest allows one stdout capture at a time, so each one has to be ended by
    // GetCapturedStdout before the next parse begins.
    testing::internal::CaptureStdout();
    parsed.outcome = args_parse(static_cast<int>(argv.size()), argv.data(), &parsed.args);
    parsed.printed = testing::internal::GetCapturedStdout();
    return parsed;
}

// Counts newline characters, so text after the last newline is not counted: "a\nb" gives 1.
int lines(const std::string &text) {
    int count = 0;
    for (char c : text) count += c == '\n';
    return count;
}

}  // namespace

TEST(Args, SizesStandBeforeOrAfterTheOptions) {
    struct Case {
        std::vector<std::string> words;
        int32_t width, height;
        int fullscreen;
    };
    // A size that is not given comes back as 0, the same as an explicit 0. Sizes above
    // WINDOW_SIZE_MAX are cut to it instead of refused: 16384 is the limit itself, 16385 is cut,
    // and 4294967296 (2 to the 32nd) must not wrap round to 0.
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{"1024", "768"}, 1024, 768, 0},
        {{"--fullscreen", "1024", "768"}, 1024, 768, 1},
        {{"1024", "--fullscreen", "768"}, 1024, 768, 1},
        {{"1024", "768", "--fullscreen"}, 1024, 768, 1},
        {{"1024"}, 1024, 0, 0},
        {{"0", "0"}, 0, 0, 0},
        {{"007", "16384"}, 7, WINDOW_SIZE_MAX, 0},
        {{"16385", "4294967296"}, WINDOW_SIZE_MAX, WINDOW_SIZE_MAX, 0},
        {{"123456789012345678901234567890", "1"}, WINDOW_SIZE_MAX, 1, 0},
    };
    for (const Case &c : cases) {
        Parsed parsed = parse(c.words);
        std::string words = testing::PrintToString(c.words);
        EXPECT_EQ(parsed.outcome, ARGS_RUN) << words;
        EXPECT_EQ(parsed.args.width, c.width) << words;
        EXPECT_EQ(parsed.args.height, c.height) << words;
        EXPECT_EQ(parsed.args.fullscreen, c.fullscreen) << words;
        // An accepted line prints nothing, even when a size was cut to the limit.
        EXPECT_EQ(parsed.printed, "") << words;
    }
}

TEST(Args, RefusesWhatItCannotReadWithOneLineAndTheUsage) {
    struct Case {
        std::vector<std::string> words;
        const char *line;
    };
    // A leading dash makes a word an option, so -5 is an unknown option while +800 is a bad size.
    // Sizes are digits only, which rules out the empty word too. The last case fails on the count,
    // as 99 alone would be read.
    const Case cases[] = {
        {{"--fulscreen"}, "Unknown option: --fulscreen\n"},
        {{"1024", "-h"}, "Unknown option: -h\n"},
        {{"-5", "480"}, "Unknown option: -5\n"},
        {{"abc"}, "Not a window size: abc\n"},
        {{"1024", "768px"}, "Not a window size: 768px\n"},
        {{"+800"}, "Not a window size: +800\n"},
        {{""}, "Not a window size: \n"},
        {{"1.5"}, "Not a window size: 1.5\n"},
        {{"800", "600", "99"}, "Too many window sizes: 99\n"},
    };
    Parsed help = parse({"--help"});
    for (const Case &c : cases) {
        Parsed parsed = parse(c.words);
        std::string words = testing::PrintToString(c.words);
        EXPECT_EQ(parsed.outcome, ARGS_USAGE) << words;
        // The whole output is compared: the one line of complaint, then exactly what --help
        // prints.
        EXPECT_EQ(parsed.printed, c.line + help.printed) << words;
    }
}

TEST(Args, PeersStandAnywhereAmongTheSizes) {
    struct Case {
        std::vector<std::string> words;
        int32_t width, height;
        std::vector<std::string> peers;
        const char *printed;
    };
    const Case cases[] = {
        {{"1024", "768", "--peer", "10.2.0.7"}, 1024, 768, {"10.2.0.7"}, ""},
        {{"--peer", "10.2.0.7", "1024", "768"}, 1024, 768, {"10.2.0.7"}, ""},
        {{"1024", "--peer", "10.2.0.7", "768"}, 1024, 768, {"10.2.0.7"}, ""},
        {{"--peer", "10.2.0.7", "--peer=localhost", "--fullscreen"}, 0, 0, {"10.2.0.7", "localhost"}, ""},
        // The word after --peer is its host, whatever it looks like; one that is no host is told and left out.
        {{"--peer", "1024"}, 0, 0, {}, "Could not resolve peer 1024: not a dotted IPv4 address\n"},
        {{"--peer", "--help", "800"}, 800, 0, {}, "Could not resolve peer --help: "},
    };
    for (const Case &c : cases) {
        // Hosts added by an earlier case would otherwise still be in the list and spoil the count
        // below.
        net_clear_peers();
        Parsed parsed = parse(c.words);
        std::string words = testing::PrintToString(c.words);
        EXPECT_EQ(parsed.outcome, ARGS_RUN) << words;
        // rfind with position 0 is a starts-with test, used because the end of the resolver's
        // message is not fixed here. An empty expectation matches any output, so the line count
        // below is what catches an unexpected message.
        EXPECT_EQ(parsed.printed.rfind(c.printed, 0), 0u) << words << ": " << parsed.printed;
        EXPECT_EQ(lines(parsed.printed), c.printed[0] ? 1 : 0) << words;
        EXPECT_EQ(parsed.args.width, c.width) << words;
        EXPECT_EQ(parsed.args.height, c.height) << words;
        // Stops the test on a wrong count, because the loop below indexes the list by the expected
        // size.
        ASSERT_EQ(net_peer_count(), static_cast<int>(c.peers.size())) << words;
        for (size_t i = 0; i < c.peers.size(); ++i) EXPECT_EQ(net_peer_host(static_cast<int>(i)), c.peers[i]) << words;
    }

    // An empty host counts as a missing value in both spellings. Option names must match whole, so
    // --peers is not taken for --peer, and --fullscreen accepts no value.
    const Case refused[] = {
        {{"1024", "--peer"}, 0, 0, {}, "Missing value: --peer\n"},
        {{"--peer="}, 0, 0, {}, "Missing value: --peer\n"},
        {{"--peer", ""}, 0, 0, {}, "Missing value: --peer\n"},
        {{"--peers", "10.2.0.7"}, 0, 0, {}, "Unknown option: --peers\n"},
        {{"--fullscreen=1"}, 0, 0, {}, "Unknown option: --fullscreen=1\n"},
    };
    Parsed help = parse({"--help"});
    for (const Case &c : refused) {
        net_clear_peers();
        Parsed parsed = parse(c.words);
        std::string words = testing::PrintToString(c.words);
        EXPECT_EQ(parsed.outcome, ARGS_USAGE) << words;
        EXPECT_EQ(parsed.printed, c.printed + help.printed) << words;
        EXPECT_EQ(net_peer_count(), 0) << words;
    }
    EXPECT_NE(help.printed.find("  --peer HOST     "), std::string::npos) << help.printed;
    net_clear_peers();
}

TEST(Args, HelpAndVersionTellAndEnd) {
    Parsed version = parse({"--version"});
    EXPECT_EQ(version.outcome, ARGS_DONE);
    EXPECT_EQ(version.printed, "Kanvel Boxing 1.0\n");
    // The first of them wins, as it ends the reading.
    EXPECT_EQ(parse({"800", "--version", "--help"}).printed, "Kanvel Boxing 1.0\n");
    // Reading ends at --version, so the unknown option behind it is never reported.
    EXPECT_EQ(parse({"--version", "--bogus"}).outcome, ARGS_DONE);

    // Fixes the folder that the settings path in the help text is built from, so that the path can
    // be checked literally below.
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", "/tmp/kv-args-config", 1), 0);
    Parsed help = parse({"--help"});
    EXPECT_EQ(help.outcome, ARGS_DONE);
    for (const char *part : {"Usage: kanvel-boxing [WIDTH [HEIGHT]]",
                             "800 x 640",
                             "--fullscreen",
                             "--help",
                             "--version",
                             "Space punches",
                             "F11",
                             "Settings are kept in /tmp/kv-args-config/kanvel-boxing/settings.conf"}) {
        EXPECT_NE(help.printed.find(part), std::string::npos) << part << " in:\n" << help.printed;
    }
    // At most 23 lines pass.
    EXPECT_LT(lines(help.printed), 24) << "the usage fits a terminal";
    unsetenv("XDG_CONFIG_HOME");
}
