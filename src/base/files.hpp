// src/base/files.hpp — the few file calls that differ between Linux and Windows, on UTF-8 paths.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What stands at a path.
enum FilesKind { FILES_MISSING, FILES_PLAIN, FILES_FOLDER, FILES_FOREIGN, FILES_FAILED };

struct FilesFound {
    FilesKind kind;
    const char *what;  // FILES_FOREIGN: what stands there ("a named pipe"); FILES_FAILED: why; else null
};

// Held while a save reads and replaces a file; `handle` is the platform's, -1 for none.
struct FilesLock {
    long long handle;
};

// The path of `file` in the game's own settings folder `folder`: on Linux
// $XDG_CONFIG_HOME/folder/file (an absolute XDG_CONFIG_HOME only), else
// $HOME/.config/folder/file; on Windows %APPDATA%\folder\file. 0 when the
// variables are missing or the path would not fit.
int files_config_path(char *out, size_t size, const char *folder, const char *file);

// Copies the folder part of `path` (everything before its last separator) to `out`.
void files_folder_of(const char *path, char *out, size_t size);

// What stands at `path`, following links.
FilesFound files_kind(const char *path);

// 1 when anything at all stands at `path`, a dangling link included.
int files_exists(const char *path);

// Appends up to `max` + 1 bytes of the plain file (or folder) at `path` to
// `text`, so a caller can tell a file longer than `max`. Never waits on a pipe
// or device: those are FILES_FOREIGN, named and left unopened or closed at once.
// FILES_PLAIN when read; FILES_FOLDER, FILES_MISSING or FILES_FAILED otherwise.
FilesFound files_read(const char *path, size_t max, std::string *text);

// Makes the folder that holds `path`, and its parent when missing. 0 on failure (see files_error).
int files_make_folders(const char *path);

// Writes `text` beside `path`, syncs it, then puts it in place of `path` in one
// step and syncs the folder, so a crash leaves either the old file or the new one.
// 0 on failure (see files_error); nothing is left behind then.
int files_replace(const char *path, std::string_view text);

// Renames `from` to `to`, which must not exist. 0 on failure.
int files_rename(const char *from, const char *to);

// Takes the lock of the folder that holds `path`, trying `tries` times `pause_ms`
// apart; a lock held longer than that is gone without (handle -1).
FilesLock files_lock_folder(const char *path, int tries, int pause_ms);

// Lets go of a lock taken by files_lock_folder.
void files_unlock(FilesLock *lock);

// Why the last failed call of this module failed, as the system says it.
const char *files_error();
