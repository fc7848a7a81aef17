// src/media/settings.cpp
#include "media/settings.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/context.hpp"
#include "base/utf8.hpp"
#include "base/utility.hpp"
#include "media/window.hpp"
#include "net/net.hpp"

namespace {

constexpr int DAMAGED_NAMES = 9;

// The keys the game itself reads, each with the values it accepts.
enum Kind { KIND_SWITCH, KIND_DIFFICULTY, KIND_FIGHT_TIME, KIND_COLOR, KIND_SIZE, KIND_NAME, KIND_HOST };

struct KnownKey {
    const char *key;
    Kind kind;
};

constexpr KnownKey known_keys[] = {
    {"sound", KIND_SWITCH},
    {"difficulty", KIND_DIFFICULTY},
    {"fight_time", KIND_FIGHT_TIME},
    {"fighter1_color", KIND_COLOR},
    {"fighter2_color", KIND_COLOR},
    {"lan_name", KIND_NAME},
    {"fullscreen", KIND_SWITCH},
    {"window_width", KIND_SIZE},
    {"window_height", KIND_SIZE},
    {"peer.1", KIND_HOST},
    {"peer.2", KIND_HOST},
    {"peer.3", KIND_HOST},
    {"peer.4", KIND_HOST},
    {"peer.5", KIND_HOST},
    {"peer.6", KIND_HOST},
    {"peer.7", KIND_HOST},
    {"peer.8", KIND_HOST},
};
static_assert(NET_PEER_MAX == 8, "one peer.N key for each peer");

struct Entry {
    char key[SETTINGS_KEY_SIZE];
    char value[SETTINGS_VALUE_SIZE];
    int line;  // where the file held it; 0 when set during this run
};

// What was last seen of the settings that the game changes in place.
struct Watched {
    uint8_t soundOn;
    int32_t difficulty;
    int32_t fightTime;
    uint16_t fighter1Color;
    uint16_t fighter2Color;
    char username[USERNAME_SIZE];
    int fullscreen;
    int32_t width;  // the window's size as last looked at
    int32_t height;
    uint32_t sizeSince;  // ticks at which it took that size
    int sizePending;     // 1 while that size is not yet kept
};

Entry entries[SETTINGS_MAX_ENTRIES];
int entryCount = 0;
char path[SETTINGS_PATH_SIZE];
int havePath = 0;
int handsOff = 0;     // 1 when a damaged file could not be set aside: it is never overwritten
int toldUnsaved = 0;  // the one line about an unwritable folder has been printed
int watching = 0;
Watched seen;

constexpr const char *switch_text(int on) { return on ? "on" : "off"; }

int valid_utf8(std::string_view text) {
    for (size_t i = 0, step = 0; i < text.size(); i += step) {
        step = utf8_char_length(text.data() + i, text.size() - i);
        if (step == 0) return 0;
    }
    return 1;
}

int has_control(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return 1;
    }
    return 0;
}

int valid_key(std::string_view key) {
    if (key.empty() || key.size() >= SETTINGS_KEY_SIZE) return 0;
    for (char c : key) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.')) return 0;
    }
    return 1;
}

int read_int(std::string_view text, int32_t *value) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
    auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && stop == text.data() + text.size();
}

const KnownKey *known(std::string_view key) {
    for (const KnownKey &k : known_keys) {
        if (key == k.key) return &k;
    }
    return nullptr;
}

int accepted(Kind kind, std::string_view value) {
    int32_t number = 0;
    switch (kind) {
    case KIND_SWITCH: return value == "on" || value == "off";
    case KIND_DIFFICULTY: return value == "easy" || value == "hard";
    case KIND_FIGHT_TIME: return read_int(value, &number) && fight_time_valid(number);
    case KIND_COLOR: return value == "white" || value == "black";
    case KIND_SIZE: return read_int(value, &number) && number >= 1 && number <= WINDOW_SIZE_MAX;
    case KIND_NAME: return value.size() <= static_cast<size_t>(USERNAME_SIZE - 1);
    case KIND_HOST:
        return !value.empty() && value.size() < static_cast<size_t>(NET_PEER_HOST_SIZE) &&
               value.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_") ==
                   std::string_view::npos;
    }
    return 0;
}

Entry *find(std::string_view key) {
    for (int i = 0; i < entryCount; ++i) {
        if (key == entries[i].key) return &entries[i];
    }
    return nullptr;
}

// Keeps a value already checked; 1 when it differs from what was kept.
int keep(std::string_view key, std::string_view value, int line) {
    Entry *entry = find(key);
    if (!entry) {
        if (entryCount == SETTINGS_MAX_ENTRIES) return 0;
        entry = &entries[entryCount++];
        *entry = Entry{};
        std::snprintf(entry->key, sizeof entry->key, "%.*s", static_cast<int>(key.size()), key.data());
    } else if (value == entry->value) {
        return 0;
    }
    std::snprintf(entry->value, sizeof entry->value, "%.*s", static_cast<int>(value.size()), value.data());
    entry->line = line;
    return 1;
}

// Why a value cannot be kept for a key, or null when it can.
const char *refusal(std::string_view key, std::string_view value) {
    if (!valid_key(key)) return "not a key";
    if (value.size() >= SETTINGS_VALUE_SIZE) return "value too long";
    if (!valid_utf8(value)) return "not UTF-8";
    if (has_control(value)) return "control characters";
    const KnownKey *k = known(key);
    if (k && !accepted(k->kind, value)) return "value out of range";
    return nullptr;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A quoted value: "..." with \" and \\ inside. 0 when the quotes do not close it.
int unquote(std::string_view text, std::string *out) {
    if (text.size() < 2 || text.back() != '"') return 0;
    out->clear();
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (c == '"') return 0;
        if (c == '\\') {
            if (i + 2 >= text.size() || (text[i + 1] != '"' && text[i + 1] != '\\')) return 0;
            c = text[++i];
        }
        out->push_back(c);
    }
    return 1;
}

// Reads one line (newline and a final carriage return removed); null when
// it is kept or blank, else why it is damaged.
const char *read_line(std::string_view line, int number) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > static_cast<size_t>(SETTINGS_LINE_MAX)) return "line too long";
    if (!valid_utf8(line)) return "not UTF-8";
    for (char c : line) {
        if (c != '\t' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)) return "not text";
    }
    std::string_view text = trim(line);
    if (text.empty() || text.front() == '#') return nullptr;
    size_t equals = text.find('=');
    if (equals == std::string_view::npos) return "no \"key = value\"";
    std::string_view key = trim(text.substr(0, equals));
    std::string_view value = trim(text.substr(equals + 1));
    std::string unquoted;
    if (!value.empty() && value.front() == '"') {
        if (!unquote(value, &unquoted)) return "unclosed quote";
        value = unquoted;
    }
    const char *why = refusal(key, value);
    if (why) return why;
    if (!find(key) && entryCount == SETTINGS_MAX_ENTRIES) return "too many settings";
    keep(key, value, number);
    return nullptr;
}

void drop(Entry *entry) {
    Entry *end = entries + entryCount;
    for (Entry *next = entry + 1; next < end; ++next) next[-1] = *next;
    --entryCount;
}

// The two boxers always wear different colours: a file that gives both the
// same is damaged at the later of the two lines, and both take their defaults.
int colors_clash() {
    Entry *first = find("fighter1_color");
    Entry *second = find("fighter2_color");
    if (!first || !second || std::strcmp(first->value, second->value) != 0) return 0;
    int line = first->line > second->line ? first->line : second->line;
    drop(first);
    drop(find("fighter2_color"));
    return line;
}

int needs_quotes(const char *value) {
    size_t n = std::strlen(value);
    return n == 0 || value[0] == ' ' || value[0] == '\t' || value[0] == '"' || value[n - 1] == ' ' ||
           value[n - 1] == '\t';
}

std::string file_text() {
    std::string text =
        "# Kanvel Boxing settings, written by the game whenever one changes.\n"
        "# One \"key = value\" per line; kanvel-boxing --help says where this file lives.\n";
    for (int i = 0; i < entryCount; ++i) {
        text += entries[i].key;
        text += " = ";
        const char *value = entries[i].value;
        if (!needs_quotes(value)) {
            text += value;
        } else {
            text += '"';
            for (const char *c = value; *c; ++c) {
                if (*c == '"' || *c == '\\') text += '\\';
                text += *c;
            }
            text += '"';
        }
        text += '\n';
    }
    return text;
}

// Makes the folder that holds the file, and its parent (~/.config) when missing.
int make_folders() {
    char folder[SETTINGS_PATH_SIZE];
    std::snprintf(folder, sizeof folder, "%s", path);
    char *slash = std::strrchr(folder, '/');
    if (!slash) return 1;
    *slash = '\0';
    char *parent = std::strrchr(folder, '/');
    if (parent && parent != folder) {
        *parent = '\0';
        if (mkdir(folder, 0700) != 0 && errno != EEXIST) return 0;
        *parent = '/';
    }
    return mkdir(folder, 0700) == 0 || errno == EEXIST;
}

int write_all(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        done += static_cast<size_t>(n);
    }
    return 1;
}

void tell_unsaved(int error) {
    if (toldUnsaved) return;
    toldUnsaved = 1;
    std::printf("Settings cannot be saved to %s (%s); they last until the game closes.\n", path, std::strerror(error));
}

// Writes the whole file anew beside the old one, then puts it in its place,
// so a crash or a full disk leaves either the old file or the new one.
int save() {
    if (!havePath || handsOff) return 0;
    if (!make_folders()) {
        tell_unsaved(errno);
        return 0;
    }
    char temporary[SETTINGS_PATH_SIZE + 8];
    std::snprintf(temporary, sizeof temporary, "%s.XXXXXX", path);
    int fd = mkstemp(temporary);
    if (fd < 0) {
        tell_unsaved(errno);
        return 0;
    }
    int ok = write_all(fd, file_text()) && fsync(fd) == 0;
    int error = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temporary, path) != 0) {
        error = errno;
        ok = 0;
    }
    if (!ok) {
        unlink(temporary);
        tell_unsaved(error);
        return 0;
    }
    return 1;
}

// Renames the damaged file to the first free name beside it; 0 when it stays.
int set_aside(char *kept, size_t size) {
    for (int n = 1; n <= DAMAGED_NAMES; ++n) {
        if (n == 1) {
            std::snprintf(kept, size, "%s.damaged", path);
        } else {
            std::snprintf(kept, size, "%s.damaged-%d", path, n);
        }
        struct stat info;
        if (lstat(kept, &info) == 0) continue;
        return rename(path, kept) == 0;
    }
    return 0;
}

// Line 0 is the file as a whole, which could not be read.
void report_damage(int line, const char *why) {
    char where[48] = "";
    if (line > 0)
        std::snprintf(where, sizeof where, ": line %d is damaged", line);
    else
        std::snprintf(where, sizeof where, " cannot be read");
    char kept[SETTINGS_PATH_SIZE + 16];
    if (!set_aside(kept, sizeof kept)) {
        handsOff = 1;
        std::printf("Settings file %s%s (%s); it stays as it is and nothing is saved this time.\n", path, where, why);
        return;
    }
    std::printf(
        "Settings file %s%s (%s); what could be read is used, the file is kept as %s.\n", path, where, why, kept);
    save();
}

// The whole file, up to SETTINGS_FILE_MAX bytes and a little more to tell
// that it is longer. Returns 0 or the error that stopped the reading.
int read_file(std::string *text) {
    FILE *file = std::fopen(path, "rb");
    if (!file) return errno;
    char buffer[4096];
    size_t n = 0;
    while (text->size() <= static_cast<size_t>(SETTINGS_FILE_MAX) &&
           (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text->append(buffer, n);
    }
    int error = std::ferror(file) ? (errno ? errno : EIO) : 0;
    std::fclose(file);
    return error;
}

int32_t int_value(const char *key, int32_t fallback) {
    const char *value = settings_get(key);
    int32_t number = 0;
    return value && read_int(value, &number) ? number : fallback;
}

int switch_value(const char *key, int fallback) {
    const char *value = settings_get(key);
    return value ? std::strcmp(value, "on") == 0 : fallback;
}

uint16_t color_value(const char *key, uint16_t fallback) {
    const char *value = settings_get(key);
    if (!value) return fallback;
    return std::strcmp(value, "white") == 0 ? 1 : 2;
}

const char *color_text(uint16_t color) { return color == 1 ? "white" : "black"; }

void look(Watched *now) {
    const Context *ctx = context_get();
    *now = seen;
    now->soundOn = ctx->soundOn;
    now->difficulty = ctx->difficulty;
    now->fightTime = ctx->fightTime;
    now->fighter1Color = ctx->fighter1Color;
    now->fighter2Color = ctx->fighter2Color;
    std::snprintf(now->username, sizeof now->username, "%s", netInfo.username);
    now->fullscreen = window_is_fullscreen();
}

}  // namespace

int settings_path(char *out, size_t size) {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    int n = -1;
    // A relative XDG_CONFIG_HOME is to be ignored, as if it were not set.
    if (config && config[0] == '/') {
        n = std::snprintf(out, size, "%s/%s/%s", config, SETTINGS_FOLDER, SETTINGS_FILE);
    } else if (home && home[0] == '/') {
        n = std::snprintf(out, size, "%s/.config/%s/%s", home, SETTINGS_FOLDER, SETTINGS_FILE);
    }
    return n > 0 && static_cast<size_t>(n) < size;
}

void settings_forget() {
    entryCount = 0;
    havePath = 0;
    handsOff = 0;
    toldUnsaved = 0;
    watching = 0;
    path[0] = '\0';
    seen = Watched{};
}

void settings_load() {
    settings_forget();
    havePath = settings_path(path, sizeof path);
    if (!havePath) {
        std::puts("Settings have no home: neither XDG_CONFIG_HOME nor HOME is set; they last until the game closes.");
        return;
    }
    std::string text;
    errno = 0;
    int error = read_file(&text);
    // No file, or no folder for it (a file stands in the folder's way): nothing to read.
    if (error == ENOENT || error == ENOTDIR) return;
    if (error) {
        report_damage(0, std::strerror(error));
        return;
    }
    int firstBad = 0;
    const char *why = nullptr;
    std::string_view rest = text;
    for (int number = 1; !rest.empty(); ++number) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        const char *problem = nullptr;
        if (end == std::string_view::npos) {
            problem = text.size() > static_cast<size_t>(SETTINGS_FILE_MAX) ? "file too long" : "cut short";
            rest = {};
        } else {
            problem = read_line(line, number);
            rest.remove_prefix(end + 1);
        }
        if (problem && !firstBad) {
            firstBad = number;
            why = problem;
        }
    }
    int clash = colors_clash();
    if (clash && (!firstBad || clash < firstBad)) {
        firstBad = clash;
        why = "both boxers in one colour";
    }
    if (firstBad) report_damage(firstBad, why);
}

const char *settings_get(const char *key) {
    const Entry *entry = find(key);
    return entry ? entry->value : nullptr;
}

int settings_set(const char *key, const char *value) {
    const char *why = refusal(key, value);
    if (!why && !find(key) && entryCount == SETTINGS_MAX_ENTRIES) why = "too many settings";
    if (why) {
        std::printf("Setting %s not kept: %s.\n", key, why);
        return 0;
    }
    if (keep(key, value, 0)) save();
    return 1;
}

void settings_apply() {
    Context *ctx = context_get();
    ctx->soundOn = static_cast<uint8_t>(switch_value("sound", ctx->soundOn));
    const char *difficulty = settings_get("difficulty");
    if (difficulty) ctx->difficulty = std::strcmp(difficulty, "hard") == 0 ? DIFFICULTY_HARD : DIFFICULTY_EASY;
    ctx->fightTime = int_value("fight_time", ctx->fightTime);
    ctx->fighter1Color = color_value("fighter1_color", ctx->fighter1Color);
    ctx->fighter2Color = color_value("fighter2_color", ctx->fighter2Color);
    const char *name = settings_get("lan_name");
    if (name) {
        // The reader has held the name to the field already; appending whole characters keeps it so.
        netInfo.username[0] = '\0';
        utf8_append(netInfo.username, sizeof netInfo.username, name);
    }
}

void settings_window(int32_t *width, int32_t *height, int *fullscreen) {
    *width = int_value("window_width", 0);
    *height = int_value("window_height", 0);
    if (*width == 0 || *height == 0) *width = *height = 0;
    *fullscreen = switch_value("fullscreen", 0);
}

void settings_peers(int given) {
    char key[SETTINGS_KEY_SIZE];
    if (given == 0) {
        for (int n = 1; n <= NET_PEER_MAX; ++n) {
            std::snprintf(key, sizeof key, "peer.%d", n);
            const char *host = settings_get(key);
            if (host) net_add_peer(host);
        }
        return;
    }
    int changed = 0;
    for (int n = 1; n <= NET_PEER_MAX; ++n) {
        std::snprintf(key, sizeof key, "peer.%d", n);
        const char *host = net_peer_host(n - 1);
        Entry *kept = find(key);
        if (host && !refusal(key, host)) {
            changed |= keep(key, host, 0);
        } else if (kept) {
            drop(kept);
            changed = 1;
        }
    }
    if (changed) save();
}

void settings_watch() {
    look(&seen);
    seen.sizePending = 0;
    if (gWindow) SDL_GetWindowSize(gWindow, &seen.width, &seen.height);
    watching = 1;
}

void settings_frame() {
    if (!watching) return;
    Watched now;
    look(&now);
    int changed = 0;
    char number[16];
    if (now.soundOn != seen.soundOn) changed |= keep("sound", switch_text(now.soundOn), 0);
    if (now.difficulty != seen.difficulty)
        changed |= keep("difficulty", now.difficulty == DIFFICULTY_HARD ? "hard" : "easy", 0);
    if (now.fightTime != seen.fightTime) {
        std::snprintf(number, sizeof number, "%d", now.fightTime);
        changed |= keep("fight_time", number, 0);
    }
    if (now.fighter1Color != seen.fighter1Color || now.fighter2Color != seen.fighter2Color) {
        changed |= keep("fighter1_color", color_text(now.fighter1Color), 0);
        changed |= keep("fighter2_color", color_text(now.fighter2Color), 0);
    }
    // A name is only kept whole: one cut inside a character would not read back.
    if (std::strcmp(now.username, seen.username) != 0 && valid_utf8(now.username) && !has_control(now.username)) {
        changed |= keep("lan_name", now.username, 0);
    }
    if (now.fullscreen != seen.fullscreen) changed |= keep("fullscreen", switch_text(now.fullscreen), 0);

    // Only a window's own size counts: fullscreen covers the screen without choosing a size.
    int32_t width = now.width, height = now.height;
    if (gWindow && !now.fullscreen) SDL_GetWindowSize(gWindow, &width, &height);
    uint32_t ticks = SDL_GetTicks();
    if (width != now.width || height != now.height) {
        now.width = width;
        now.height = height;
        now.sizeSince = ticks;
        now.sizePending = 1;
    }
    if (now.sizePending && ticks - now.sizeSince >= SETTINGS_RESIZE_SETTLE_MS) {
        now.sizePending = 0;
        std::snprintf(number, sizeof number, "%d", now.width);
        changed |= keep("window_width", number, 0);
        std::snprintf(number, sizeof number, "%d", now.height);
        changed |= keep("window_height", number, 0);
    }
    seen = now;
    if (changed) save();
}

void settings_flush() {
    if (!watching || !seen.sizePending) return;
    seen.sizeSince = SDL_GetTicks() - SETTINGS_RESIZE_SETTLE_MS;
    settings_frame();
}
