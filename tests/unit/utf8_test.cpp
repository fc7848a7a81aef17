// tests/unit/utf8_test.cpp — whole UTF-8 characters: well-formed and malformed sequences, fitting a field, safe copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/utf8.hpp"

namespace {

constexpr char FFFD[] = "\xef\xbf\xbd";

std::string hex(const std::string &bytes) {
    std::string out;
    char piece[4];
    for (unsigned char b : bytes) {
        std::snprintf(piece, sizeof piece, "%02x ", b);
        out += piece;
    }
    return out;
}

}  // namespace

TEST(Utf8, TellsWellFormedCharactersFromMalformedBytes) {
    struct Case {
        const char *bytes;
        size_t length, expected;
    };
    const Case cases[] = {
        {"A", 1, 1},
        {"\x7f", 1, 1},
        {"\xc3\xa9", 2, 2},          // é
        {"\xc5\x82", 2, 2},          // ł
        {"\xe2\x82\xac", 3, 3},      // €
        {"\xef\xbf\xbd", 3, 3},      // U+FFFD itself
        {"\xf0\x9f\xa5\x8a", 4, 4},  // a boxing glove
        {"\xf4\x8f\xbf\xbf", 4, 4},  // U+10FFFF, the last code point
        {"\xc3\xa9xyz", 5, 2},       // only the first character counts
        {"\x80", 1, 0},              // a stray continuation byte
        {"\xbf", 1, 0},
        {"\xc0\xaf", 2, 0},          // overlong '/'
        {"\xc1\xbf", 2, 0},          // overlong
        {"\xe0\x80\xaf", 3, 0},      // overlong '/' in three bytes
        {"\xe0\x9f\xbf", 3, 0},      // overlong
        {"\xf0\x8f\xbf\xbf", 4, 0},  // overlong
        {"\xed\xa0\x80", 3, 0},      // a surrogate
        {"\xed\xbf\xbf", 3, 0},      // a surrogate
        {"\xf4\x90\x80\x80", 4, 0},  // above U+10FFFF
        {"\xf5\x80\x80\x80", 4, 0},  // a lead that no character has
        {"\xff", 1, 0},
        {"\xfe", 1, 0},
        {"\xc3", 1, 0},      // cut off after the lead
        {"\xe2\x82", 2, 0},  // cut off inside
        {"\xf0\x9f\xa5", 3, 0},
        {"\xc3\x41", 2, 0},  // the second byte is no continuation
        {"\xe2\x82\x41", 3, 0},
        {"\xf0\x9f\xa5\xc3", 4, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(utf8_char_length(c.bytes, c.length), c.expected) << hex(std::string(c.bytes, c.length));
    }
    EXPECT_EQ(utf8_char_length("", 0), 0u);
    EXPECT_EQ(utf8_char_length(nullptr, 3), 0u);
}

TEST(Utf8, AppendsWholeCharactersThatFitTheField) {
    struct Case {
        const char *before, *text, *after;
        size_t appended;
    };
    // The field of a user name: 10 bytes and the terminator.
    const Case cases[] = {
        {"", "Jos\xc3\xa9", "Jos\xc3\xa9", 5},
        {"abcdefgh", "\xc3\xa9\xe2\x82\xac", "abcdefgh\xc3\xa9", 2},  // é fits, € would not
        {"abcdefghi", "\xc3\xa9", "abcdefghi", 0},                    // never half a character
        {"abcdefg", "\xf0\x9f\xa5\x8a", "abcdefg", 0},
        {"abcdef", "\xf0\x9f\xa5\x8a", "abcdef\xf0\x9f\xa5\x8a", 4},
        {"", "\xc5\x81ukasz W\xc3\xb3", "\xc5\x81ukasz W", 9},  // stops at the first that does not fit
        {"",
         "a\x80"
         "b\xc3"
         "c\xed\xa0\x80"
         "d",
         "abcd",
         4},  // malformed bytes are left out
        {"", "abcdefghijklmno", "abcdefghij", 10},
        {"abcdefghij", "k", "abcdefghij", 0},
        {"", "champ\n", "champ", 5},  // a pasted line keeps no line break
        {"",
         "a\tb\x7f"
         "c\x1b",
         "abc",
         3},
        {"ab", "", "ab", 0},
    };
    for (const Case &c : cases) {
        char field[11];
        std::snprintf(field, sizeof field, "%s", c.before);
        EXPECT_EQ(utf8_append(field, sizeof field, c.text), c.appended) << c.before << " + " << hex(c.text);
        EXPECT_STREQ(field, c.after) << c.before << " + " << hex(c.text);
    }
    char tiny[1] = {'\0'};
    EXPECT_EQ(utf8_append(tiny, sizeof tiny, "a"), 0u);
    EXPECT_EQ(utf8_append(tiny, sizeof tiny, nullptr), 0u);
}

TEST(Utf8, FindsWhereTheLastCharacterBegins) {
    struct Case {
        const char *text;
        size_t expected;
    };
    const Case cases[] = {
        {"", 0},
        {"a", 0},
        {"abc", 2},
        {"Jos\xc3\xa9", 3},
        {"\xe2\x82\xac", 0},
        {"x\xf0\x9f\xa5\x8a", 1},
        {"\xc3\xa9\x80", 2},  // a stray continuation byte goes alone
        {"ab\xe2\x82", 3},    // so does each byte of a cut-off character
        {"\xc3\xa9"
         "b",
         2},
        {"\xed\xa0\x80", 2},  // a surrogate is three malformed bytes
    };
    for (const Case &c : cases) {
        EXPECT_EQ(utf8_last_char_start(c.text, std::strlen(c.text)), c.expected) << hex(c.text);
    }
}

TEST(Utf8, SanitizedCopiesShowOneReplacementPerMalformedByte) {
    const std::string r = FFFD;
    struct Case {
        std::string text;
        size_t size;
        std::string expected;
    };
    const Case cases[] = {
        {"Jos\xc3\xa9", 64, "Jos\xc3\xa9"},
        {"a\x80"
         "b",
         64,
         "a" + r + "b"},
        {"\xc3", 64, r},
        {"\xe2\x82", 64, r + r},          // a cut-off character: one per byte
        {"\xc0\xaf", 64, r + r},          // overlong
        {"\xed\xa0\x80", 64, r + r + r},  // a surrogate
        {"\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7\xf6", 64, r + r + r + r + r + r + r + r + r + r},
        {"\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7\xf6", 31, r + r + r + r + r + r + r + r + r + r},
        {"\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7\xf6", 30, r + r + r + r + r + r + r + r + r},  // cut between two
        {"abcd\xc3\xa9", 6, "abcd"},  // é does not fit in the last byte left
        {"abcd\xc3\xa9", 7, "abcd\xc3\xa9"},
        {"", 8, ""},
    };
    for (const Case &c : cases) {
        char out[64];
        ASSERT_LE(c.size, sizeof out);
        EXPECT_EQ(utf8_sanitize(c.text.c_str(), out, c.size), out);
        EXPECT_EQ(hex(out), hex(c.expected)) << hex(c.text) << " in " << c.size;
        // Whatever came in, what goes out is well-formed all through.
        const size_t length = std::strlen(out);
        for (size_t at = 0; at < length;) {
            const size_t step = utf8_char_length(out + at, length - at);
            ASSERT_GT(step, 0u) << hex(out);
            at += step;
        }
    }
    char out[4];
    EXPECT_STREQ(utf8_sanitize(nullptr, out, sizeof out), "");
}
