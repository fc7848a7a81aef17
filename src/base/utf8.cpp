// src/base/utf8.cpp — whole UTF-8 characters: checking, appending within a field, the last one, safe copies.
#include "base/utf8.hpp"

#include <cstring>

namespace {

constexpr char REPLACEMENT[] = "\xef\xbf\xbd";
constexpr size_t REPLACEMENT_LENGTH = sizeof REPLACEMENT - 1;

int continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

int control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

size_t utf8_char_length(const char *text, size_t length) {
    if (!text || length == 0) return 0;
    const unsigned char *b = reinterpret_cast<const unsigned char *>(text);
    if (b[0] < 0x80) return 1;
    size_t need;
    // The narrowest second byte of each lead keeps out overlong forms, surrogates
    // and values above U+10FFFF, as the standard's table of well-formed sequences does.
    unsigned char low = 0x80, high = 0xBF;
    if (b[0] >= 0xC2 && b[0] <= 0xDF) {
        need = 2;
    } else if (b[0] >= 0xE0 && b[0] <= 0xEF) {
        need = 3;
        if (b[0] == 0xE0) low = 0xA0;
        if (b[0] == 0xED) high = 0x9F;
    } else if (b[0] >= 0xF0 && b[0] <= 0xF4) {
        need = 4;
        if (b[0] == 0xF0) low = 0x90;
        if (b[0] == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (length < need) return 0;
    if (b[1] < low || b[1] > high) return 0;
    for (size_t i = 2; i < need; ++i) {
        if (!continuation(b[i])) return 0;
    }
    return need;
}

size_t utf8_append(char *field, size_t size, const char *text) {
    if (!field || size == 0 || !text) return 0;
    size_t used = strnlen(field, size - 1);
    const size_t start = used;
    const size_t length = std::strlen(text);
    size_t at = 0;
    while (at < length) {
        const size_t count = utf8_char_length(text + at, length - at);
        if (count == 0 || control(static_cast<unsigned char>(text[at]))) {
            at += count ? count : 1;
            continue;
        }
        if (used + count > size - 1) break;
        std::memcpy(field + used, text + at, count);
        used += count;
        at += count;
    }
    field[used] = '\0';
    return used - start;
}

size_t utf8_last_char_start(const char *text, size_t length) {
    if (!text || length == 0) return 0;
    // A character is at most 4 bytes: look back that far for a lead that spans the end exactly.
    for (size_t back = 2; back <= 4 && back <= length; ++back) {
        const size_t start = length - back;
        if (utf8_char_length(text + start, back) == back) return start;
    }
    return length - 1;
}

char *utf8_sanitize(const char *text, char *out, size_t size) {
    if (!out || size == 0) return out;
    size_t used = 0;
    const size_t length = text ? std::strlen(text) : 0;
    size_t at = 0;
    while (at < length) {
        const size_t count = utf8_char_length(text + at, length - at);
        const char *piece = count ? text + at : REPLACEMENT;
        const size_t pieceLength = count ? count : REPLACEMENT_LENGTH;
        if (used + pieceLength > size - 1) break;
        std::memcpy(out + used, piece, pieceLength);
        used += pieceLength;
        at += count ? count : 1;
    }
    out[used] = '\0';
    return out;
}
