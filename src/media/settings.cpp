// src/media/settings.cpp — the settings file: its table, the reader and writer, the merge on save.
#include "media/settings.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/files.hpp"
#include "base/utf8.hpp"
#include "base/utility.hpp"
#include "media/settings_table.hpp"
#include "media/window.hpp"
#include "net/net.hpp"

namespace {

constexpr int DAMAGED_NAMES = 9;
// Another run saving at the same moment holds the folder's lock for a few
// milliseconds; one that holds it longer is stuck, and is not waited for.
constexpr int LOCK_TRIES = 50;
constexpr int LOCK_PAUSE_MS = 2;
// The keys a run can have changed since its last save: every kept key, and
// the peers it may have dropped besides.
constexpr int PENDING_MAX = SETTINGS_MAX_ENTRIES + NET_PEER_MAX;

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

struct Table {
    Entry entries[SETTINGS_MAX_ENTRIES];
    int count;
};

// What reading the file found.
enum Found { FOUND_NOTHING, FOUND_READ, FOUND_DAMAGED, FOUND_FOREIGN };

struct Reading {
    Found found;
    int line;         // FOUND_DAMAGED: the first bad line, 0 for the file as a whole
    const char *why;  // FOUND_DAMAGED: what is wrong; FOUND_FOREIGN: what stands there
};

Table kept;    // this run's settings
Table onDisk;  // the file as a save finds it, which that save writes back with this run's changes
// The keys this run changed (or dropped) since it last saved: only those
// replace what the file holds, so that another game sharing the file keeps its own changes.
char pending[PENDING_MAX][SETTINGS_KEY_SIZE];
int pendingCount = 0;
char path[SETTINGS_PATH_SIZE];
int havePath = 0;
int handsOff = 0;  // 1 when a damaged file could not be set aside, or no plain file stands there: it is never touched
int toldUnsaved = 0;  // the one line about an unwritable folder has been printed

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

Entry *find(Table *table, std::string_view key) {
    for (int i = 0; i < table->count; ++i) {
        if (key == table->entries[i].key) return &table->entries[i];
    }
    return nullptr;
}

// Keeps a value already checked; 1 when it differs from what was kept.
int keep(Table *table, std::string_view key, std::string_view value, int line) {
    Entry *entry = find(table, key);
    if (!entry) {
        if (table->count == SETTINGS_MAX_ENTRIES) return 0;
        entry = &table->entries[table->count++];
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
const char *read_line(Table *table, std::string_view line, int number) {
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
    if (!find(table, key) && table->count == SETTINGS_MAX_ENTRIES) return "too many settings";
    keep(table, key, value, number);
    return nullptr;
}

void drop(Table *table, Entry *entry) {
    Entry *end = table->entries + table->count;
    for (Entry *next = entry + 1; next < end; ++next) next[-1] = *next;
    --table->count;
}

// The two boxers always wear different colours: a file that gives both the
// same is damaged at the later of the two lines, and both take their defaults.
int colors_clash(Table *table) {
    Entry *first = find(table, "fighter1_color");
    Entry *second = find(table, "fighter2_color");
    if (!first || !second || std::strcmp(first->value, second->value) != 0) return 0;
    int line = first->line > second->line ? first->line : second->line;
    drop(table, first);
    drop(table, find(table, "fighter2_color"));
    return line;
}

int needs_quotes(const char *value) {
    size_t n = std::strlen(value);
    return n == 0 || value[0] == ' ' || value[0] == '\t' || value[0] == '"' || value[n - 1] == ' ' ||
           value[n - 1] == '\t';
}

std::string file_text(const Table *table) {
    std::string text =
        "# Kanvel Boxing settings, written by the game whenever one changes.\n"
        "# One \"key = value\" per line; kanvel-boxing --help says where this file lives.\n";
    for (int i = 0; i < table->count; ++i) {
        text += table->entries[i].key;
        text += " = ";
        const char *value = table->entries[i].value;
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

void tell_unsaved(const char *why) {
    if (toldUnsaved) return;
    toldUnsaved = 1;
    std::printf("Settings cannot be saved to %s (%s); they last until the game closes.\n", path, why);
}

// The file's text, up to SETTINGS_FILE_MAX bytes and one more to tell that it
// is longer. Only a plain file is read: a pipe would hold the game until
// someone wrote to it, a device may never end; those are only named. (A
// folder in the file's place fails to read like a damaged file.)
Reading read_text(std::string *text) {
    FilesFound found = files_read(path, static_cast<size_t>(SETTINGS_FILE_MAX), text);
    switch (found.kind) {
    case FILES_MISSING: return {FOUND_NOTHING, 0, nullptr};
    case FILES_FOREIGN: return {FOUND_FOREIGN, 0, found.what};
    case FILES_PLAIN: return {FOUND_READ, 0, nullptr};
    case FILES_FOLDER:
    case FILES_FAILED: break;
    }
    return {FOUND_DAMAGED, 0, found.what ? found.what : "not a file"};
}

// Reads the settings in `text` into `table`; FOUND_DAMAGED names the first bad line.
Reading parse(const std::string &text, Table *table) {
    Reading reading = {FOUND_READ, 0, nullptr};
    const int tooLong = text.size() > static_cast<size_t>(SETTINGS_FILE_MAX);
    std::string_view rest = text;
    for (int number = 1; !rest.empty(); ++number) {
        size_t end = rest.find('\n');
        const char *problem = nullptr;
        if (tooLong && (end == std::string_view::npos || end + 1 == rest.size())) {
            problem = "file too long";
            rest = {};
        } else {
            // Many editors leave the last line without its newline: it is a line like any other.
            problem = read_line(table, rest.substr(0, end), number);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
        if (problem && reading.found != FOUND_DAMAGED) reading = {FOUND_DAMAGED, number, problem};
    }
    int clash = colors_clash(table);
    if (clash && (reading.found != FOUND_DAMAGED || clash < reading.line))
        reading = {FOUND_DAMAGED, clash, "both boxers in one colour"};
    return reading;
}

Reading read_settings(Table *table) {
    std::string text;
    Reading reading = read_text(&text);
    return reading.found == FOUND_READ ? parse(text, table) : reading;
}

// Renames the damaged file to the first free name beside it; 0 when it stays.
int set_aside(char *aside, size_t size) {
    for (int n = 1; n <= DAMAGED_NAMES; ++n) {
        if (n == 1) {
            std::snprintf(aside, size, "%s.damaged", path);
        } else {
            std::snprintf(aside, size, "%s.damaged-%d", path, n);
        }
        if (files_exists(aside)) continue;
        return files_rename(path, aside);
    }
    return 0;
}

// Tells of a damaged file and sets it aside. 0 when it could not be moved: it
// then stays as it is for the rest of the run, never written over.
int set_aside_damaged(const Reading &damage) {
    char where[48] = "";
    if (damage.line > 0)
        std::snprintf(where, sizeof where, ": line %d is damaged", damage.line);
    else
        std::snprintf(where, sizeof where, " cannot be read");
    char aside[SETTINGS_PATH_SIZE + 16];
    if (!set_aside(aside, sizeof aside)) {
        handsOff = 1;
        std::printf(
            "Settings file %s%s (%s); it stays as it is and nothing is saved this time.\n", path, where, damage.why);
        return 0;
    }
    std::printf("Settings file %s%s (%s); what could be read is used, the file is kept as %s.\n",
                path,
                where,
                damage.why,
                aside);
    return 1;
}

// Something that is no plain file stands where the file should: it is
// someone else's, and neither read nor replaced for the rest of the run.
void tell_foreign(const char *kind, int atStart) {
    handsOff = 1;
    if (atStart) {
        std::printf(
            "Settings file %s is %s, not a plain file: it is left alone, the defaults are used and nothing is "
            "saved.\n",
            path,
            kind);
    } else {
        std::printf(
            "Settings file %s became %s, not a plain file: it is left alone and nothing more is saved.\n", path, kind);
    }
}

void mark_pending(std::string_view key) {
    for (int i = 0; i < pendingCount; ++i) {
        if (key == pending[i]) return;
    }
    if (pendingCount == PENDING_MAX) return;
    std::snprintf(pending[pendingCount++], SETTINGS_KEY_SIZE, "%.*s", static_cast<int>(key.size()), key.data());
}

}  // namespace

int settings_path(char *out, size_t size) { return files_config_path(out, size, SETTINGS_FOLDER, SETTINGS_FILE); }

void settings_forget() {
    kept.count = 0;
    pendingCount = 0;
    havePath = 0;
    handsOff = 0;
    toldUnsaved = 0;
    path[0] = '\0';
    settings_unwatch();
}

void settings_load() {
    settings_forget();
    havePath = settings_path(path, sizeof path);
    if (!havePath) {
        std::puts("Settings have no home: neither XDG_CONFIG_HOME nor HOME is set; they last until the game closes.");
        return;
    }
    Reading reading = read_settings(&kept);
    if (reading.found == FOUND_FOREIGN) {
        tell_foreign(reading.why, 1);
        return;
    }
    if (reading.found != FOUND_DAMAGED || !set_aside_damaged(reading)) return;
    // The clean file put in its place holds all that could be read.
    for (int i = 0; i < kept.count; ++i) mark_pending(kept.entries[i].key);
    settings_save();
}

const char *settings_get(const char *key) {
    const Entry *entry = find(&kept, key);
    return entry ? entry->value : nullptr;
}

int settings_set(const char *key, const char *value) {
    const char *why = refusal(key, value);
    if (!why && !find(&kept, key) && kept.count == SETTINGS_MAX_ENTRIES) why = "too many settings";
    if (why) {
        std::printf("Setting %s not kept: %s.\n", key, why);
        return 0;
    }
    if (settings_change(key, value)) settings_save();
    return 1;
}

const char *settings_refusal(const char *key, const char *value) { return refusal(key, value); }

int settings_read_int(const char *text, int32_t *value) { return read_int(text, value); }

int settings_change(const char *key, const char *value) {
    if (!keep(&kept, key, value, 0)) return 0;
    mark_pending(key);
    return 1;
}

int settings_drop(const char *key) {
    Entry *entry = find(&kept, key);
    if (!entry) return 0;
    mark_pending(key);
    drop(&kept, entry);
    return 1;
}

int settings_save() {
    if (!havePath || handsOff) return 0;
    if (!files_make_folders(path)) {
        tell_unsaved(files_error());
        return 0;
    }
    // Two games saving at the same moment take turns, so neither writes over
    // the other's change; a lock not had after a few tries is gone without.
    FilesLock lock = files_lock_folder(path, LOCK_TRIES, LOCK_PAUSE_MS);
    onDisk.count = 0;
    Reading reading = read_settings(&onDisk);
    int ok = 1;
    if (reading.found == FOUND_FOREIGN) {
        tell_foreign(reading.why, 0);
        ok = 0;
    } else if (reading.found == FOUND_DAMAGED) {
        ok = set_aside_damaged(reading);
    }
    if (ok) {
        for (int i = 0; i < pendingCount; ++i) {
            const Entry *mine = find(&kept, pending[i]);
            Entry *theirs = find(&onDisk, pending[i]);
            if (mine) {
                keep(&onDisk, mine->key, mine->value, 0);
            } else if (theirs) {
                drop(&onDisk, theirs);
            }
        }
        // Either the old file or the new one, whatever happens meanwhile.
        ok = files_replace(path, file_text(&onDisk));
        if (ok) pendingCount = 0;
        if (!ok) tell_unsaved(files_error());
    }
    files_unlock(&lock);
    return ok;
}
