// tests/fuzz/fuzz_check.hpp — how a fuzz target reports a broken invariant: one line on stderr, then abort.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// stderr, not stdout: the fuzz runs close stdout to keep the game's own lines out of the way.
#define FUZZ_CHECK(condition, what)                                                                             \
    do {                                                                                                        \
        if (!(condition)) {                                                                                     \
            std::fprintf(stderr, "invariant broken at %s:%d: %s (%s)\n", __FILE__, __LINE__, what, #condition); \
            std::abort();                                                                                       \
        }                                                                                                       \
    } while (0)

// 1 when a zero byte stands within the first `size` bytes of a fixed text field.
inline int fuzz_terminated(const char *text, size_t size) { return std::memchr(text, 0, size) != nullptr; }
