// src/base/utf8.hpp — whole UTF-8 characters: checking, appending within a field, the last one, safe copies.
#pragma once

#include <cstddef>

// The bytes of the one well-formed UTF-8 character at the start of the `length`
// bytes of `text` (1 to 4), or 0 when they do not begin one: a stray continuation
// byte, a bad lead byte, a cut-off sequence, an overlong form, a surrogate or a
// value above U+10FFFF.
size_t utf8_char_length(const char *text, size_t length);

// Appends the well-formed characters of `text`, in order, to the zero-terminated
// `field` of `size` bytes, and stops before the first one that would not fit with
// the terminator; malformed bytes and control characters (below U+0020, U+007F)
// are left out, since the field holds one line. Returns the bytes appended.
size_t utf8_append(char *field, size_t size, const char *text);

// Where the last character of the `length` bytes of `text` begins: a malformed
// trailing byte counts as a character of its own. 0 for an empty text.
size_t utf8_last_char_start(const char *text, size_t length);

// Copies `text` into `out` of `size` bytes, zero-terminated, with every malformed
// byte replaced by U+FFFD; the copy is cut before the first character that would
// not fit, never inside one. Returns `out`.
char *utf8_sanitize(const char *text, char *out, size_t size);
