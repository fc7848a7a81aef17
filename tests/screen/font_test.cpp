// tests/screen/font_test.cpp — the generated font covers the Latin letters of names, in one line height.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// Ten points: one font pixel is one screen pixel, so glyphs compare cell for cell.
constexpr int POINTS = 10;

std::string utf8(uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

class Font : public ::testing::Test {
  protected:
    TTF_Font *font = nullptr;

    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        font = TTF_OpenFont("assets/8bit_block.ttf", POINTS);
        ASSERT_NE(font, nullptr) << TTF_GetError();
    }
    void TearDown() override {
        if (font) TTF_CloseFont(font);
        TTF_Quit();
    }

    // The lit pixels of a text, one character per pixel, rows joined by '/'; "" when nothing renders.
    std::string bitmap(const std::string &text, int *height = nullptr) {
        SDL_Surface *surface = TTF_RenderUTF8_Solid(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) return "";
        if (height) *height = surface->h;
        std::string out;
        const Uint8 *pixels = static_cast<const Uint8 *>(surface->pixels);
        for (int y = 0; y < surface->h; ++y) {
            for (int x = 0; x < surface->w; ++x) out += pixels[y * surface->pitch + x] ? '#' : '.';
            out += '/';
        }
        SDL_FreeSurface(surface);
        return out;
    }
};

}  // namespace

TEST_F(Font, CoversLatin1AndLatinExtendedAAndTheReplacementCharacter) {
    std::vector<uint32_t> codes;
    for (uint32_t code = 0xA0; code <= 0x17F; ++code) codes.push_back(code);
    codes.push_back(0xFFFD);
    for (uint32_t code : codes) EXPECT_TRUE(TTF_GlyphIsProvided32(font, code)) << std::hex << code;
    EXPECT_FALSE(TTF_GlyphIsProvided32(font, 0x0180));  // the font stops where names of these scripts end
}

TEST_F(Font, EveryAddedGlyphIsItsOwnAndKeepsTheLineHeight) {
    int lineHeight = 0;
    const std::string plain = bitmap("E", &lineHeight);
    ASSERT_EQ(lineHeight, TTF_FontHeight(font));
    std::map<std::string, uint32_t> seen;
    for (uint32_t code = 0xA1; code <= 0x17F; ++code) {
        if (code == 0xAD) continue;  // the soft hyphen, which the renderer leaves out
        int h = 0;
        const std::string drawn = bitmap(utf8(code), &h);
        ASSERT_FALSE(drawn.empty()) << std::hex << code;
        // Marks stay inside the ascent, so a name with accents lines up with any other text.
        EXPECT_EQ(h, lineHeight) << std::hex << code;
        if (code == 0x110) {  // the capital D with stroke is the capital eth in every hand
            EXPECT_EQ(drawn, bitmap(utf8(0xD0)));
            continue;
        }
        auto [where, added] = seen.emplace(drawn, code);
        EXPECT_TRUE(added) << std::hex << code << " looks like " << where->second;
    }
    // No accented letter is drawn as its bare base letter, nor as the box of a missing glyph.
    const char *pairs[][2] = {{"e", "\xc3\xa9"},
                              {"u", "\xc3\xbc"},
                              {"n", "\xc3\xb1"},
                              {"o", "\xc3\xb8"},
                              {"l", "\xc5\x82"},
                              {"o", "\xc5\x91"},
                              {"E", "\xc3\x89"},
                              {"S", "\xc5\xa0"}};
    const std::string missing = bitmap("\xd0\x96");  // a Cyrillic letter the font lacks
    for (const auto &pair : pairs) {
        EXPECT_NE(bitmap(pair[0]), bitmap(pair[1])) << pair[1];
        EXPECT_NE(bitmap(pair[1]), missing) << pair[1];
    }
    EXPECT_NE(bitmap("\xef\xbf\xbd"), missing);
}

TEST_F(Font, AccentsNeverMakeATextTallerAtTheGamesSizes) {
    // The sizes of an 800 x 640 window (12, 25, 42), of 480 and 1080 lines, and a few between.
    const int sizes[] = {9, 12, 19, 21, 25, 32, 42, 43, 51, 72};
    for (int points : sizes) {
        TTF_CloseFont(font);
        font = TTF_OpenFont("assets/8bit_block.ttf", points);
        ASSERT_NE(font, nullptr);
        // A plain text with a descender is as tall as a text of this font gets.
        int plain = 0, withDescender = 0;
        bitmap("Eg", &withDescender);
        bitmap("E", &plain);
        for (uint32_t code = 0xA1; code <= 0x17F; ++code) {
            int h = 0;
            bitmap("Eg" + utf8(code), &h);
            EXPECT_EQ(h, withDescender) << std::hex << code << std::dec << " at " << points << " points";
        }
        const char *marked[] = {"\xc3\x89", "\xc3\xa9", "\xc3\x85", "\xc5\x90", "\xc4\x9e", "\xc5\xa0", "\xef\xbf\xbd"};
        for (const char *text : marked) {
            int h = 0;
            bitmap(std::string("E") + text, &h);
            EXPECT_EQ(h, plain) << text << " at " << points << " points";
        }
    }
}
