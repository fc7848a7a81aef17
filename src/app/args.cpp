// src/app/args.cpp
#include "app/args.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "media/settings.hpp"
#include "net/net.hpp"
#include "screens/main_menu.hpp"

namespace {

// Turns argv into an Args record through one table of options, which serves both the parser and
// the help text. Arguments starting with '-' are looked up in the table and handled by their apply
// function; the others are read as window sizes, width first. ARGS_RUN keeps the loop going, while
// any other outcome ends it at once and goes back to the caller as the exit status.
constexpr int POSITIONAL_SIZES = 2;

// A non-null value makes the parser require a value and the help show its name, so a new table
// entry needs no change in either place.
struct Option {
    const char *name;
    const char *value;  // what the option takes, as the help names it; null for none
    const char *help;
    int (*apply)(Args *args, const char *value);  // ARGS_RUN to go on reading, else the outcome
};

int apply_fullscreen(Args *args, const char *) {
    args->fullscreen = 1;
    return ARGS_RUN;
}

int apply_help(Args *, const char *) {
    args_print_usage();
    return ARGS_DONE;
}

int apply_version(Args *, const char *) {
    std::printf("Kanvel Boxing %d.%d\n", VERSION_MAJOR, VERSION_MINOR);
    return ARGS_DONE;
}

// A host that cannot be resolved is told and left out; the game starts all the same.
int apply_peer(Args *args, const char *host) {
    // Counted before the host is looked up, so the total covers unresolved hosts too. main_run
    // parses the arguments before context_init calls net_init, so net_add_peer runs ahead of it.
    ++args->peers;
    net_add_peer(host);
    return ARGS_RUN;
}

constexpr Option options[] = {
    {"--fullscreen", nullptr, "start in fullscreen (F11 or Alt+Return switches at any time)", apply_fullscreen},
    {"--peer", "HOST", "also announce rooms to HOST (up to 8; kept for later runs)", apply_peer},
    {"--help", nullptr, "print this help and exit", apply_help},
    {"--version", nullptr, "print the version and exit", apply_version},
};

// The option named by `argument` up to its '=' if it has one.
const Option *find_option(const char *argument) {
    // Without '=' this is the whole length. Comparing lengths first rules out prefixes:
    // "--peer=box" gives 6 and matches "--peer", while "--peers" gives 7 and matches nothing.
    const size_t length = std::strcspn(argument, "=");
    for (const Option &option : options) {
        if (std::strlen(option.name) == length && std::strncmp(option.name, argument, length) == 0) return &option;
    }
    return nullptr;
}

int refuse(const char *what, const char *argument) {
    std::printf("%s: %s\n", what, argument);
    args_print_usage();
    return ARGS_USAGE;
}

}  // namespace

int args_read_size(const char *text, int32_t *size) {
    const char *end = text + std::strlen(text);
    // from_chars would accept a leading minus, so the first character must be a digit.
    if (text == end || *text < '0' || *text > '9') return 0;
    int64_t value = 0;
    auto [stop, error] = std::from_chars(text, end, value);
    // On overflow from_chars still stops after the last digit, so this refuses "800x" but lets an
    // overlong number through to the clamp.
    if (stop != end) return 0;
    // Too many digits for any integer is still a number: the largest size.
    if (error == std::errc::result_out_of_range || value > WINDOW_SIZE_MAX) value = WINDOW_SIZE_MAX;
    *size = static_cast<int32_t>(value);
    return 1;
}

int args_parse(int argc, char *argv[], Args *args) {
    *args = Args{};
    int sizes = 0;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (argument[0] == '-') {
            const Option *option = find_option(argument);
            const char *equals = std::strchr(argument, '=');
            // A flag given a value is refused here too, as in "--fullscreen=1".
            if (!option || (equals && !option->value)) return refuse("Unknown option", argument);
            const char *value = nullptr;
            if (option->value) {
                // "--peer HOST" or "--peer=HOST"
                value = equals ? equals + 1 : (i + 1 < argc ? argv[++i] : nullptr);
                if (!value || value[0] == '\0') return refuse("Missing value", option->name);
            }
            // Options take effect in order: "--help --bogus" prints the help and never reaches the
            // bad option.
            int outcome = option->apply(args, value);
            if (outcome != ARGS_RUN) return outcome;
            continue;
        }
        if (sizes == POSITIONAL_SIZES) return refuse("Too many window sizes", argument);
        // For "800 --fullscreen 600", sizes is 0 at 800 and 1 at 600, as options do not advance
        // it.
        int32_t *size = sizes == 0 ? &args->width : &args->height;
        if (!args_read_size(argument, size)) return refuse("Not a window size", argument);
        ++sizes;
    }
    return ARGS_RUN;
}

void args_print_usage() {
    std::printf(
        "Usage: kanvel-boxing [WIDTH [HEIGHT]] [OPTION...]\n"
        "A top-down boxing game for one or two players: against the computer, two on one\n"
        "keyboard, or two machines on the local network.\n\n"
        "  WIDTH HEIGHT    window size in pixels, %d x %d if missing or 0, up to %d\n",
        ARGS_DEFAULT_WIDTH,
        ARGS_DEFAULT_HEIGHT,
        WINDOW_SIZE_MAX);
    for (const Option &option : options) {
        char column[32];
        std::snprintf(
            column, sizeof column, "%s%s%s", option.name, option.value ? " " : "", option.value ? option.value : "");
        // Two spaces, 15 columns and one space put the help text at column 18, in line with the
        // WIDTH HEIGHT row.
        std::printf("  %-15s %s\n", column, option.help);
    }
    std::printf(
        "\nKeys: in menus Up and Down choose, Return takes, Escape goes back. In a bout the\n"
        "arrow keys walk and Space punches (fighter 2 of \"2 Player\": W A S D and Tab),\n"
        "Escape pauses; Options > Controls changes these keys. F11 or Alt+Return toggles\n"
        "fullscreen; the window can be resized.\n\n");
    char path[SETTINGS_PATH_SIZE];
    if (settings_path(path, sizeof path)) {
        std::printf("Settings are kept in %s\n", path);
    } else {
        std::printf(
            "Settings are kept in $XDG_CONFIG_HOME/kanvel-boxing/ or ~/.config/kanvel-boxing/;\n"
            "neither is set here, so they last until the game closes.\n");
    }
}
