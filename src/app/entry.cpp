// src/app/entry.cpp — the program's entry point; SDL's main shim wraps it where a platform needs one.
#include <SDL.h>

#include <cstdio>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "app/main.hpp"

namespace {

// Messages are read by people and scripts as they happen: standard output is not held back.
void open_output() {
#ifdef _WIN32
    // A Windows program has no console of its own: unless its output was sent
    // somewhere, it writes into the console it was started from, if any. The
    // C runtime there buffers a line-buffered stream fully, so it is unbuffered.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
#else
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
#endif
}

// The game reads its assets relative to the working folder. On Linux the
// launcher starts it in its data folder; on Windows the assets stand beside
// the .exe, which a shortcut or a command prompt elsewhere may not start it in.
void enter_own_folder() {
#ifdef _WIN32
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n == MAX_PATH) return;
    while (n > 0 && path[n - 1] != L'\\' && path[n - 1] != L'/') --n;
    if (n == 0) return;
    path[n] = L'\0';  // the folder with its separator, so a drive's root stays the root
    SetCurrentDirectoryW(path);
#endif
}

}  // namespace

int main(int argc, char *argv[]) {
    open_output();
    enter_own_folder();
    return main_run(argc, argv);
}
