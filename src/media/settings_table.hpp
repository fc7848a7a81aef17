// src/media/settings_table.hpp — the table's calls the watcher (settings_watch.cpp) needs; for no other file.
#pragma once

#include <cstdint>

// Why `value` cannot be kept for `key` (not a key; not one line of UTF-8
// text that fits; a known key's value out of range), or null when it can.
const char *settings_refusal(const char *key, const char *value);

// Reads a whole decimal number of the table: digits only, in range; 1 when it is one.
int settings_read_int(const char *text, int32_t *value);

// Keeps a value this run chose, one settings_refusal takes, for the next
// settings_save to write. 1 when it differs from what was kept; 0 when it was
// kept already, or when the table is full.
int settings_change(const char *key, const char *value);

// Forgets the value kept for `key`, for the next settings_save to drop from
// the file. 1 when one was kept.
int settings_drop(const char *key);

// Writes this run's changes into the file as it stands now, keeping what
// another game sharing it saved meanwhile. 1 when written; 0 when there is no
// path, the file is left alone this run, or (with one line, once a run) it
// cannot be written.
int settings_save();

// Stops watching, as before settings_watch (settings_watch.cpp); settings_forget calls it.
void settings_unwatch();
