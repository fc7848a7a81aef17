// src/media/settings.hpp — the settings kept between runs, one "key = value" per line in one small text file.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int SETTINGS_PATH_SIZE = 512;
inline constexpr int SETTINGS_KEY_SIZE = 32;     // a key and its terminator
inline constexpr int SETTINGS_VALUE_SIZE = 256;  // a value and its terminator
inline constexpr int SETTINGS_LINE_MAX = 320;    // bytes of one line, its newline excluded
inline constexpr int SETTINGS_MAX_ENTRIES = 64;
inline constexpr int SETTINGS_FILE_MAX = SETTINGS_MAX_ENTRIES * (SETTINGS_LINE_MAX + 1);
// A window being dragged to a new size is saved once it has kept the size this long.
inline constexpr uint32_t SETTINGS_RESIZE_SETTLE_MS = 500;
inline constexpr const char *SETTINGS_FOLDER = "kanvel-boxing";
inline constexpr const char *SETTINGS_FILE = "settings.conf";

// The file and its table (settings.cpp).

// The settings file: $XDG_CONFIG_HOME/kanvel-boxing/settings.conf, else
// $HOME/.config/kanvel-boxing/settings.conf; on Windows
// %APPDATA%\kanvel-boxing\settings.conf. Returns 0 when those variables are
// not set (or the path would not fit); the settings then last for the run only.
int settings_path(char *out, size_t size);

// Reads the settings file. A missing file gives the defaults. A file that
// cannot be read or has a damaged line prints one line naming the file and
// the first bad line; every line that could be read is kept, the damaged
// file is renamed beside it (settings.conf.damaged, or .damaged-2 and on)
// and a clean file is written in its place; one that cannot be renamed is
// never written over this run. A pipe, device or socket in the file's place
// is named in one line, never opened to wait on nor replaced: the defaults hold.
void settings_load();

// Forgets every value and the file's path, as before settings_load.
void settings_forget();

// The value kept for `key`, or null. Keys are lower-case letters, digits,
// '_', '-' and '.'; other modules may keep values of their own under their
// own prefix (e.g. "keys.fighter1.up"), which are written back unchanged.
const char *settings_get(const char *key);

// Keeps `value` (UTF-8, one line, shorter than SETTINGS_VALUE_SIZE) for
// `key` and saves it when the value changed. Every save re-reads the file and
// writes back only the keys this run changed since, so another game sharing
// the file keeps its own changes. Returns 1 when kept; 0
// (with one line) for a bad key or value, or a known key's value out of range.
int settings_set(const char *key, const char *value);

// The rest (settings_watch.cpp) ties the table to the game's records.

// Puts the kept sound, difficulty, fight time, colours and LAN name into the
// Context and the network record; what the file does not hold keeps its default.
void settings_apply();

// The window size kept from the last run's resizing (0 x 0 when none) and
// whether it was last in fullscreen.
void settings_window(int32_t *width, int32_t *height, int *fullscreen);

// The LAN peers (`peer.1` to `peer.8`). When the command line named peers
// (`given` > 0), those the network module could resolve replace the ones kept;
// otherwise each kept host is added to the network module's peers.
void settings_peers(int given);

// Starts watching the settings as they stand now (after start-up, so that
// the command line is not written to the file).
void settings_watch();

// Once per frame: saves an option, the LAN name (unless the joined room's host
// gave it), fullscreen or the window's size (once it settles) changed since the last look.
void settings_frame();

// At the end of the run: writes a window size that had not settled yet.
void settings_flush();
