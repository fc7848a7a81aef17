// src/base/files.cpp — the settings file's calls on Linux and on Windows; each platform in its own section.
#include "base/files.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>

namespace {

// The code reaches the settings file through one set of calls, written once for Windows and once
// for Linux, with the folder helpers at the end shared by both. Reading asks what stands at a path
// before opening it; saving fills a temporary file beside the target and renames it over the old
// one. Failures leave their text in this static buffer, and a FILES_FAILED result points straight
// into it, so the next failure changes the text an earlier result shows.
char lastError[256];

// Trims the line end and full stop that system messages carry, so "Access is denied.\r\n" is kept
// as "Access is denied" and can sit inside a longer message.
void remember_error(DWORD code) {
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr,
                             code,
                             0,
                             lastError,
                             sizeof lastError,
                             nullptr);
    while (n > 0 && (lastError[n - 1] == '\n' || lastError[n - 1] == '\r' || lastError[n - 1] == '.')) --n;
    if (n == 0) n = static_cast<DWORD>(std::snprintf(lastError, sizeof lastError, "Windows error %lu", code));
    // snprintf returns the length it wanted, not what it wrote, so the index is held inside the
    // buffer.
    lastError[n < sizeof lastError ? n : sizeof lastError - 1] = '\0';
}

// The game keeps paths in UTF-8; Windows takes them wide.
int widen(const char *path, wchar_t *out, int size) {
    // The length -1 converts the terminator too, so `out` needs no separate ending. Malformed
    // UTF-8 or a path longer than `size` fails here instead of naming some other file.
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, out, size) == 0) {
        remember_error(GetLastError());
        return 0;
    }
    return 1;
}

constexpr int WIDE_PATH = 1024;

// Hands the error code back beside the attributes, so files_kind can tell a missing file from a
// failed query.
DWORD attributes_of(const char *path, DWORD *error) {
    wchar_t wide[WIDE_PATH];
    *error = 0;
    if (!widen(path, wide, WIDE_PATH)) {
        *error = ERROR_INVALID_NAME;
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = GetFileAttributesW(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) *error = GetLastError();
    return attributes;
}

int make_folder(const char *path) {
    wchar_t wide[WIDE_PATH];
    if (!widen(path, wide, WIDE_PATH)) return 0;
    // CreateDirectoryW makes one level only, so the parent has to exist by now. A name already
    // present counts as success, which lets every save call this again.
    if (CreateDirectoryW(wide, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return 1;
    remember_error(GetLastError());
    return 0;
}

}  // namespace

int files_config_path(char *out, size_t size, const char *folder, const char *file) {
    const wchar_t *appData = _wgetenv(L"APPDATA");
    if (!appData || appData[0] == L'\0') return 0;
    char base[WIDE_PATH];
    if (WideCharToMultiByte(CP_UTF8, 0, appData, -1, base, sizeof base, nullptr, nullptr) == 0) return 0;
    int n = std::snprintf(out, size, "%s\\%s\\%s", base, folder, file);
    // n is the full length without the terminator: with a size of 10, a path of 9 characters fits
    // and one of 10 is refused.
    return n > 0 && static_cast<size_t>(n) < size;
}

FilesFound files_kind(const char *path) {
    DWORD error = 0;
    DWORD attributes = attributes_of(path, &error);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A missing folder on the way counts the same as a missing file, as on a first run.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {FILES_MISSING, nullptr};
        remember_error(error);
        return {FILES_FAILED, lastError};
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {FILES_FOLDER, nullptr};
    if (attributes & FILE_ATTRIBUTE_DEVICE) return {FILES_FOREIGN, "a device"};
    return {FILES_PLAIN, nullptr};
}

int files_exists(const char *path) {
    DWORD error = 0;
    return attributes_of(path, &error) != INVALID_FILE_ATTRIBUTES;
}

FilesFound files_read(const char *path, size_t max, std::string *text) {
    FilesFound found = files_kind(path);
    if (found.kind != FILES_PLAIN) {
        if (found.kind == FILES_FOLDER) {
            // A folder has no bytes to read, so it is turned into a failure with the system's own
            // wording.
            remember_error(ERROR_DIRECTORY);
            return {FILES_FAILED, lastError};
        }
        return found;
    }
    wchar_t wide[WIDE_PATH];
    if (!widen(path, wide, WIDE_PATH)) return {FILES_FAILED, lastError};
    // Full sharing lets another process write, rename or delete the file while it is being read;
    // OPEN_EXISTING keeps a read from creating it.
    HANDLE file = CreateFileW(wide,
                              GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr,
                              OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // The file can vanish between files_kind and this open, and that is still reported as
        // missing.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {FILES_MISSING, nullptr};
        remember_error(error);
        return {FILES_FAILED, lastError};
    }
    char buffer[4096];
    FilesFound result = {FILES_PLAIN, nullptr};
    while (text->size() <= max) {
        // Leaves room for one byte past the limit. With max 10000 and an empty text, full reads
        // bring 4096, 4096 and then 1809 bytes, and the loop ends at 10001. Bytes already in
        // `text` count towards the limit.
        size_t room = max + 1 - text->size();
        DWORD got = 0;
        if (!ReadFile(file, buffer, static_cast<DWORD>(room < sizeof buffer ? room : sizeof buffer), &got, nullptr)) {
            remember_error(GetLastError());
            result = {FILES_FAILED, lastError};
            break;
        }
        if (got == 0) break;
        text->append(buffer, got);
    }
    CloseHandle(file);
    return result;
}

int files_replace(const char *path, std::string_view text) {
    char temporary[WIDE_PATH];
    // The process id keeps two running games from writing the same temporary file, and staying in
    // the same folder keeps the move on one volume.
    std::snprintf(temporary, sizeof temporary, "%s.%lu.tmp", path, GetCurrentProcessId());
    wchar_t wideTemporary[WIDE_PATH];
    wchar_t widePath[WIDE_PATH];
    if (!widen(temporary, wideTemporary, WIDE_PATH) || !widen(path, widePath, WIDE_PATH)) return 0;
    HANDLE file = CreateFileW(wideTemporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        remember_error(GetLastError());
        return 0;
    }
    DWORD written = 0;
    // The data is flushed before the move, so the final name never stands for contents that are
    // not yet on the disk.
    int ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
             written == text.size() && FlushFileBuffers(file);
    // Taken at once, because closing and deleting below can change the system's last error.
    DWORD error = ok ? 0 : GetLastError();
    // CloseHandle stands first so that it runs even after a failed write. The file was opened
    // without sharing, so neither the move nor the delete would work while the handle is open.
    ok = CloseHandle(file) && ok;
    // Replaces the old file in one step, and returns only once the change is on the disk.
    if (ok && !MoveFileExW(wideTemporary, widePath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
        ok = 0;
    }
    if (!ok) {
        DeleteFileW(wideTemporary);
        remember_error(error);
    }
    return ok;
}

int files_rename(const char *from, const char *to) {
    wchar_t wideFrom[WIDE_PATH];
    wchar_t wideTo[WIDE_PATH];
    if (!widen(from, wideFrom, WIDE_PATH) || !widen(to, wideTo, WIDE_PATH)) return 0;
    // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` already exists.
    if (MoveFileExW(wideFrom, wideTo, MOVEFILE_WRITE_THROUGH)) return 1;
    remember_error(GetLastError());
    return 0;
}

// Windows locks files, not folders: a lock file beside the settings stands for the folder.
FilesLock files_lock_folder(const char *path, int tries, int pause_ms) {
    char folder[WIDE_PATH];
    files_folder_of(path, folder, sizeof folder);
    char lockPath[WIDE_PATH];
    std::snprintf(lockPath, sizeof lockPath, "%s\\.lock", folder);
    wchar_t wide[WIDE_PATH];
    if (!widen(lockPath, wide, WIDE_PATH)) return {-1};
    // Every contender may open or create the file; the exclusion comes from LockFileEx alone. The
    // file stays behind after unlocking, so its presence does not mean the lock is held.
    HANDLE file = CreateFileW(wide,
                              GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr,
                              OPEN_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return {-1};
    for (int i = 0; i < tries; ++i) {
        OVERLAPPED at = {};
        // Locks the single byte at offset 0, which Windows allows even in an empty file. The call
        // returns at once, so the waiting is done by this loop: 5 tries with a pause of 20 ms give
        // up after about 100 ms.
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            return {reinterpret_cast<long long>(file)};
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    }
    CloseHandle(file);
    return {-1};
}

void files_unlock(FilesLock *lock) {
    // A lock that was never taken, or was already let go, passes through here unharmed.
    if (lock->handle == -1) return;
    CloseHandle(reinterpret_cast<HANDLE>(lock->handle));  // closing the handle lets the lock go
    lock->handle = -1;
}

#else

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

char lastError[256];

// The text is copied because a later strerror call may overwrite its own buffer.
void remember_error(int code) { std::snprintf(lastError, sizeof lastError, "%s", std::strerror(code)); }

const char *kind_of(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something else";
}

FilesFound found_of(mode_t mode) {
    if (S_ISREG(mode)) return {FILES_PLAIN, nullptr};
    if (S_ISDIR(mode)) return {FILES_FOLDER, nullptr};
    return {FILES_FOREIGN, kind_of(mode)};
}

int make_folder(const char *path) {
    // Mode 0700 keeps a new folder to its owner; one that already exists keeps the mode it has.
    if (mkdir(path, 0700) == 0 || errno == EEXIST) return 1;
    remember_error(errno);
    return 0;
}

// write may take only part of the data: if 4096 of 10000 bytes go out, the next turn offers the
// remaining 5904. A signal only causes a retry, while a result of 0 counts as failure so the loop
// cannot spin forever.
int write_all(int fd, std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        done += static_cast<size_t>(n);
    }
    return 1;
}

}  // namespace

int files_config_path(char *out, size_t size, const char *folder, const char *file) {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    int n = -1;
    // A relative XDG_CONFIG_HOME is to be ignored, as if it were not set.
    if (config && config[0] == '/') {
        n = std::snprintf(out, size, "%s/%s/%s", config, folder, file);
    } else if (home && home[0] == '/') {
        n = std::snprintf(out, size, "%s/.config/%s/%s", home, folder, file);
    }
    // n is still -1 when neither variable holds an absolute path, so that case fails here together
    // with a path that was cut.
    return n > 0 && static_cast<size_t>(n) < size;
}

FilesFound files_kind(const char *path) {
    struct stat info;
    if (stat(path, &info) != 0) {
        // No file, or no folder for it (a file stands in the folder's way): nothing there.
        if (errno == ENOENT || errno == ENOTDIR) return {FILES_MISSING, nullptr};
        remember_error(errno);
        return {FILES_FAILED, lastError};
    }
    return found_of(info.st_mode);
}

int files_exists(const char *path) {
    struct stat info;
    // lstat looks at the link itself, so a link whose target is gone still counts.
    return lstat(path, &info) == 0;
}

FilesFound files_read(const char *path, size_t max, std::string *text) {
    FilesFound found = files_kind(path);
    // A folder is let through on purpose: it opens, but read then fails on it, and the caller gets
    // FILES_FAILED with the system's reason.
    if (found.kind == FILES_MISSING || found.kind == FILES_FOREIGN || found.kind == FILES_FAILED) return found;
    // Without waiting, should a pipe have taken the file's place since.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {FILES_MISSING, nullptr};
        remember_error(errno);
        return {FILES_FAILED, lastError};
    }
    struct stat info;
    // Asks the open descriptor rather than the path, so the answer is about the very thing that
    // would be read.
    if (fstat(fd, &info) == 0 && found_of(info.st_mode).kind == FILES_FOREIGN) {
        close(fd);
        return found_of(info.st_mode);
    }
    char buffer[4096];
    FilesFound result = {FILES_PLAIN, nullptr};
    // Stops at max + 1 bytes, as in the Windows section.
    while (text->size() <= max) {
        size_t room = max + 1 - text->size();
        ssize_t n = read(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            remember_error(errno);
            result = {FILES_FAILED, lastError};
        }
        if (n <= 0) break;
        text->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return result;
}

int files_replace(const char *path, std::string_view text) {
    char temporary[1024];
    std::snprintf(temporary, sizeof temporary, "%s.XXXXXX", path);
    // mkstemp fills in the X's with a name not yet in use and creates the file for its owner only.
    // Being in the target's folder, it can be renamed over `path` in one step.
    int fd = mkstemp(temporary);
    if (fd < 0) {
        remember_error(errno);
        return 0;
    }
    int ok = write_all(fd, text) && fsync(fd) == 0;
    // Kept now because close and unlink may change errno.
    int error = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temporary, path) != 0) {
        error = errno;
        ok = 0;
    }
    if (!ok) {
        unlink(temporary);
        remember_error(error);
        return 0;
    }
    // The rename itself reaches the disk only with the folder.
    char folder[1024];
    files_folder_of(path, folder, sizeof folder);
    int folderFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a folder that cannot be opened or synced does not turn
    // the save into a failure.
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return 1;
}

int files_rename(const char *from, const char *to) {
    // rename replaces an existing target without a word, so the caller must make sure that `to` is
    // free.
    if (rename(from, to) == 0) return 1;
    remember_error(errno);
    return 0;
}

FilesLock files_lock_folder(const char *path, int tries, int pause_ms) {
    char folder[1024];
    files_folder_of(path, folder, sizeof folder);
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {-1};
    for (int i = 0; i < tries; ++i) {
        // The lock belongs to the open folder, so no lock file is needed, and the system drops it
        // even if the process dies.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return {fd};
        // Only a lock held by someone else is worth waiting for; other errors would just repeat.
        if (errno != EWOULDBLOCK) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    }
    // Whoever holds the lock that long is stuck: the save goes on without it.
    close(fd);
    return {-1};
}

void files_unlock(FilesLock *lock) {
    if (lock->handle < 0) return;
    close(static_cast<int>(lock->handle));  // closing the folder lets the lock go
    lock->handle = -1;
}

#endif

namespace {

int is_separator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

}  // namespace

// Cuts a copy at its last separator: "/home/a/game/settings" gives "/home/a/game", and "/settings"
// gives an empty text. Without a separator the whole path is copied.
void files_folder_of(const char *path, char *out, size_t size) {
    std::snprintf(out, size, "%s", path);
    char *last = nullptr;
    for (char *p = out; *p; ++p) {
        if (is_separator(*p)) last = p;
    }
    if (last) *last = '\0';
}

int files_make_folders(const char *path) {
    char folder[1024];
    files_folder_of(path, folder, sizeof folder);
    char parent[1024];
    files_folder_of(folder, parent, sizeof parent);
    // For "/a/b/c" this makes "/a" and then "/a/b"; levels above those must exist. An empty parent
    // is the root, and a parent equal to the folder means no separator was left, so both are
    // skipped.
    if (parent[0] != '\0' && std::strcmp(parent, folder) != 0 && !make_folder(parent)) return 0;
    return make_folder(folder);
}

// Success does not clear the text, so it means something only right after a failed call.
const char *files_error() { return lastError; }
