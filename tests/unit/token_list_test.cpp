// tests/unit/token_list_test.cpp — writing and reading message fields, and the generic list under them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/linked_list.hpp"
#include "net/messages.hpp"
#include "net/token_list.hpp"

namespace {

// Builds a message the way the builders do: type letter, then fields with one space between.
struct MessageBuilder {
    char bytes[MESSAGE_SIZE] = {};
    int fields = 0;
    explicit MessageBuilder(char type) { bytes[0] = type; }
    void separate() {
        if (fields++ > 0) bytes[std::strlen(bytes)] = ' ';
    }
    MessageBuilder &text(const char *value) {
        separate();
        concat_str_to_buffer(value, static_cast<int>(std::strlen(value)), bytes);
        return *this;
    }
    MessageBuilder &number(int value) {
        separate();
        concat_int_to_buffer(value, bytes);
        return *this;
    }
};

// Owns a token list read from a message held in a heap block of exactly its
// text and terminator, so the sanitizer sees any read past the end.
struct Reading {
    std::vector<char> storage;
    ListNode *tokens = nullptr;
    int count = 0;
    explicit Reading(const std::string &message) : storage(message.begin(), message.end()) {
        storage.push_back('\0');
        char *exact = static_cast<char *>(std::malloc(storage.size()));
        std::memcpy(exact, storage.data(), storage.size());
        count = extract_tokens_from_transmission(exact, 1, &tokens);
        std::free(exact);
    }
    ~Reading() { delete_token_list(&tokens); }
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;

    std::string field(int n) const {
        const MessageToken *token = get_token_by_number(n, tokens);
        return token ? std::string(token->text, static_cast<size_t>(token->length)) : std::string("<missing>");
    }
};

}  // namespace

TEST(MessageWriting, JoinedGameMatchesTheByteLayout) {
    MessageBuilder m('b');
    m.text("AB12cdEF").text("champ");
    std::string expected = "b8 AB12cdEF 5 champ";
    EXPECT_EQ(std::memcmp(m.bytes, expected.c_str(), expected.size()), 0);
    for (int i = static_cast<int>(expected.size()); i < MESSAGE_SIZE; ++i) EXPECT_EQ(m.bytes[i], '\0') << "byte " << i;
    EXPECT_EQ(m.bytes[1], '8');
    EXPECT_EQ(m.bytes[2], ' ');
    EXPECT_EQ(m.bytes[11], ' ');
    EXPECT_EQ(m.bytes[12], '5');
    EXPECT_EQ(m.bytes[13], ' ');
    EXPECT_EQ(std::string(m.bytes + 14, 5), "champ");
}

TEST(MessageWriting, NumberFieldsAreCutToNineCharacters) {
    struct Case {
        int value;
        const char *field;
    };
    const Case cases[] = {
        {2, "1 2"},
        {0, "1 0"},
        {120, "3 120"},
        {-19, "3 -19"},
        {123456789, "9 123456789"},
        {1234567890, "9 123456789"},
        {INT32_MIN, "9 -21474836"},
        {INT32_MAX, "9 214748364"},
    };
    for (const Case &c : cases) {
        char buffer[MESSAGE_SIZE] = {};
        EXPECT_STREQ(concat_int_to_buffer(c.value, buffer), c.field) << c.value;
    }
}

TEST(MessageWriting, StartingGameText) {
    MessageBuilder m('c');
    m.text("AB12cdEF").number(2).number(1);
    EXPECT_STREQ(m.bytes, "c8 AB12cdEF 1 2 1 1");
}

TEST(MessageWriting, FieldThatWouldOverflowTheMessageIsLeftOut) {
    char buffer[MESSAGE_SIZE] = {};
    std::string filler(140, 'q');
    std::snprintf(buffer, sizeof buffer, "%s", filler.c_str());
    concat_str_to_buffer("0123456789", 10, buffer);  // "10 0123456789" needs 13 more bytes
    EXPECT_EQ(std::string(buffer), filler);
    concat_str_to_buffer("abcde", 5, buffer);  // "5 abcde" makes 147 characters
    EXPECT_EQ(std::string(buffer), filler + "5 abcde");
    concat_int_to_buffer(1, buffer);  // "1 1" would make 150, one past the last text byte
    EXPECT_EQ(std::strlen(buffer), 147u);
    EXPECT_EQ(buffer[MESSAGE_SIZE - 1], '\0');
}

TEST(MessageReading, WorkedExampleReadsBack) {
    MessageBuilder m('b');
    m.text("AB12cdEF").text("champ");
    Reading r(m.bytes);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(count_list(r.tokens), 2);
    const MessageToken *first = get_token_by_number(1, r.tokens);
    const MessageToken *second = get_token_by_number(2, r.tokens);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->length, 8);
    EXPECT_EQ(second->length, 5);
    EXPECT_EQ(r.field(1), "AB12cdEF");
    EXPECT_EQ(r.field(2), "champ");
    EXPECT_EQ(get_token_length_by_number(2, r.tokens), 5);
    EXPECT_EQ(get_token_length_by_number(3, r.tokens), 0);
}

TEST(MessageReading, SpacesEmptyFieldsAndNumbersSurviveTheTrip) {
    MessageBuilder m('a');
    m.text("AB12cdEF").text("big joe").text("").number(-19).number(1234567890);
    EXPECT_STREQ(m.bytes, "a8 AB12cdEF 7 big joe 0  3 -19 9 123456789");
    Reading r(m.bytes);
    EXPECT_EQ(r.count, 5);
    EXPECT_EQ(r.field(2), "big joe");
    EXPECT_EQ(r.field(3), "");
    EXPECT_EQ(get_token_by_number(3, r.tokens)->length, 0);
    EXPECT_EQ(r.field(4), "-19");
    EXPECT_EQ(token_parse_int(r.field(4).c_str()), -19);
    EXPECT_EQ(r.field(5), "123456789");
}

TEST(MessageReading, MalformedFieldsStopTheReading) {
    struct Case {
        std::string message;
        int count;
        int kept;
        const char *why;
    };
    const Case cases[] = {
        {"b", 0, 0, "type letter alone"},
        {"bAB12cdEF", 0, 0, "no space after the letter"},
        {"b-1 x", 0, 0, "negative length"},
        {"b501 " + std::string(501, 'y'), 0, 0, "length above 500"},
        {"b99999999999999999999 x", 0, 0, "length beyond 32 bits"},
        {"b8 AB12", 0, 0, "length past the end"},
        {"b8 AB12cdEF 9 champ", 0, 1, "second field past the end; the first stays"},
        {"b8 AB12cdEF 5 champ -3 abc", 0, 2, "third field negative"},
        {"b5 champ", 1, 1, "field ending at the terminator"},
        {"b500 " + std::string(500, 'y'), 1, 1, "length of exactly 500"},
        {"bx hello", 1, 1, "non-digit length reads as an empty field"},
        {"b5x champ", 1, 1, "digits before other characters give the length"},
        {"b 5 champ", 2, 2, "an empty length text is 0, not the digits after its space"},
    };
    for (const Case &c : cases) {
        Reading r(c.message);
        EXPECT_EQ(r.count, c.count) << c.why;
        EXPECT_EQ(count_list(r.tokens), c.kept) << c.why;
    }
    Reading nonDigit("bx hello");
    EXPECT_EQ(nonDigit.field(1), "");
    Reading emptyLength("b 5 champ");
    EXPECT_EQ(emptyLength.field(1), "");
    EXPECT_EQ(emptyLength.field(2), "");
}

TEST(MessageReading, NeverReadsPastTheEndOfAnyText) {
    // Every cut of a real message, then random texts made of the bytes that
    // matter to the reader; the sanitizer reports any read past the end.
    MessageBuilder m('a');
    m.text("AB12cdEF").text("big joe").text("").number(120).number(1).number(2);
    const std::string whole = m.bytes;
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        Reading r(whole.substr(0, cut));
        for (const ListNode *node = r.tokens; node; node = node->next) {
            const MessageToken *token = static_cast<const MessageToken *>(node->data);
            EXPECT_GE(token->length, 0);
            EXPECT_LE(token->length, static_cast<int>(cut));
        }
    }
    std::mt19937 rng(12345);
    const char alphabet[] = "0123456789  -+x\t";
    for (int round = 0; round < 3000; ++round) {
        std::string text(1, 'a');
        size_t size = rng() % 40;
        for (size_t i = 0; i < size; ++i) text.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
        Reading r(text);
        EXPECT_LE(count_list(r.tokens), static_cast<int>(text.size()));
    }
}

TEST(MessageReading, StringFieldIsCutAndMissingFieldLeavesTheDestination) {
    Reading r("a12 ABCDEFGHIJKL 2 ok");
    char small[9];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(get_string_token_by_number(small, sizeof small, 1, r.tokens), small);
    EXPECT_STREQ(small, "ABCDEFGH");

    char large[20];
    std::memset(large, 'x', sizeof large);
    get_string_token_by_number(large, sizeof large, 2, r.tokens);
    EXPECT_STREQ(large, "ok");
    for (size_t i = 2; i < sizeof large; ++i) EXPECT_EQ(large[i], '\0');

    char kept[20] = "previous";
    EXPECT_EQ(get_string_token_by_number(kept, sizeof kept, 3, r.tokens), nullptr);
    EXPECT_STREQ(kept, "previous");
    EXPECT_EQ(get_string_token_by_number(kept, sizeof kept, 1, nullptr), nullptr);

    char raw[4] = {'-', '-', '-', '-'};
    copy_token_by_number(raw, 2, r.tokens);
    EXPECT_EQ(std::string(raw, 4), "ok--");
    copy_token_by_number(raw, 9, r.tokens);
    EXPECT_EQ(std::string(raw, 4), "ok--");
}

TEST(MessageReading, DeletingTwiceIsHarmless) {
    ListNode *tokens = nullptr;
    EXPECT_EQ(extract_tokens_from_transmission("b8 AB12cdEF 5 champ", 1, &tokens), 2);
    free_tokens_from_list(tokens);
    EXPECT_EQ(static_cast<MessageToken *>(tokens->data)->text, nullptr);
    delete_token_list(&tokens);
    EXPECT_EQ(tokens, nullptr);
    delete_token_list(&tokens);
    EXPECT_EQ(tokens, nullptr);
}

TEST(MessageReading, PrintsATokenRaw) {
    ListNode *tokens = nullptr;
    extract_tokens_from_transmission("b5 ch mp", 1, &tokens);
    testing::internal::CaptureStdout();
    print_message_token_list(tokens);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\r*MessageTokens*\n\rToken number: 1\n\rToken length: 5\n\rToken token: ch mp\n\r");
    delete_token_list(&tokens);
}

TEST(TokenParseInt, ReadsLikeAtoiAndSaturates) {
    struct Case {
        const char *text;
        int32_t value;
    };
    const Case cases[] = {
        {"42", 42},
        {"  -7x", -7},
        {"\t\n+3", 3},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"99999999999999999999999", INT32_MAX},
        {"-99999999999999999999999", INT32_MIN},
        {"0065537", 65537},
    };
    for (const Case &c : cases) EXPECT_EQ(token_parse_int(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(token_parse_int(nullptr), 0);
}

TEST(TokenHelpers, FindsTheNthCharacterWithinTheText) {
    struct Case {
        const char *text;
        char ch;
        unsigned n, start;
        int index;
    };
    const Case cases[] = {
        {"b8 AB 5 x", ' ', 1, 1, 2},
        {"b8 AB 5 x", ' ', 2, 1, 5},
        {"b8 AB 5 x", ' ', 1, 3, 5},
        {"b8 AB 5 x", ' ', 4, 0, -1},
        {"b8 AB 5 x", ' ', 1, 40, -1},  // a start beyond the text reads nothing
        {"", ' ', 1, 0, -1},
        {"abc", 'c', 1, 2, 2},
        {"abc", 'a', 0, 0, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(find_n_char(c.text, c.ch, c.n, c.start), c.index) << '"' << c.text << "\" n=" << c.n;
    }

    char out[4];
    EXPECT_STREQ(get_string_length_of_token(out, sizeof out, "champ"), "5");
    EXPECT_STREQ(get_string_length_of_token(out, sizeof out, std::string(1234, 'a').c_str()), "123");
    EXPECT_STREQ(get_string_length_of_token(out, sizeof out, ""), "0");
}

TEST(LinkedList, AppendInsertCountAndDelete) {
    ListNode *list = nullptr;
    EXPECT_EQ(count_list(list), 0);
    int *first = static_cast<int *>(std::malloc(sizeof(int)));
    *first = 1;
    ASSERT_EQ(append(&list, first), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->data, first);
    EXPECT_EQ(list->next, nullptr);

    int *front = static_cast<int *>(std::malloc(sizeof(int)));
    *front = 0;
    ASSERT_EQ(insert(&list, front), 1);
    int *last = static_cast<int *>(std::malloc(sizeof(int)));
    *last = 3;
    ASSERT_EQ(append(&list, last), 1);
    int *middle = static_cast<int *>(std::malloc(sizeof(int)));
    *middle = 2;
    ASSERT_EQ(insert_after(list->next, middle), 1);

    std::vector<int> order;
    for (const ListNode *node = list; node; node = node->next) order.push_back(*static_cast<int *>(node->data));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(count_list(list), 4);

    testing::internal::CaptureStdout();
    EXPECT_EQ(insert_after(nullptr, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "The given previous node cannot be NULL\n");

    delete_list(&list);
    EXPECT_EQ(list, nullptr);
    delete_list(&list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count_list(list), 0);
}

// ---------------------------------------------------------------- the field reader

namespace {

// A reader over a copy of the text in a block of exactly its bytes, so the
// sanitizer sees any read past `length`.
struct Reader {
    std::vector<char> bytes;
    TokenReader reader{};
    explicit Reader(const std::string &text, int32_t length = -1) : bytes(text.begin(), text.end()) {
        if (bytes.empty()) bytes.push_back('\0');
        token_reader_init(&reader, bytes.data(), length < 0 ? static_cast<int32_t>(text.size()) : length, 1);
    }
    std::string text(unsigned size = 32) {
        char out[64];
        std::memset(out, 'X', sizeof out);
        int32_t whole = token_read_text(&reader, out, size);
        return std::string(out) + "/" + std::to_string(whole);
    }
    int32_t number() { return token_read_number(&reader); }
};

}  // namespace

TEST(FieldReader, ReadsTextFieldsAtTheirBounds) {
    Reader r("a0  1 x 8 AB12cdEF 10 0123456789 11 big joe lee 7 big joe");
    EXPECT_EQ(r.text(), "/0");  // empty: no error
    EXPECT_EQ(r.text(), "x/1");
    EXPECT_EQ(r.text(9), "AB12cdEF/8");
    EXPECT_EQ(r.text(11), "0123456789/10");
    EXPECT_EQ(r.text(11), "big joe le/11") << "cut to the destination, its whole length told";
    EXPECT_EQ(r.text(1), "/7") << "a destination of one byte keeps only the terminator";
    EXPECT_EQ(r.reader.error, 0);
    EXPECT_EQ(r.reader.fields, 6);
}

TEST(FieldReader, ReadsNumberFieldsAtTheirBounds) {
    struct Case {
        const char *field;
        int32_t value;
        int error;
    };
    const Case cases[] = {
        {"1 0", 0, 0},
        {"1 7", 7, 0},
        {"2 -1", -1, 0},
        {"9 123456789", 123456789, 0},
        {"9 -12345678", -12345678, 0},
        {"10 2147483647", INT32_MAX, 0},
        {"11 -2147483648", INT32_MIN, 0},
        {"11 99999999999", INT32_MAX, 0},  // saturates, never wraps
        {"12 -99999999999", INT32_MIN, 0},
        {"0 ", 0, 1},  // no digit
        {"1 -", 0, 1},
        {"2 +1", 0, 1},
        {"2  1", 0, 1},
        {"2 1x", 0, 1},
        {"3 1 2", 0, 1},
        {"1 a", 0, 1},
    };
    for (const Case &c : cases) {
        Reader r(std::string("c") + c.field);
        EXPECT_EQ(r.number(), c.value) << c.field;
        EXPECT_EQ(r.reader.error, c.error) << c.field;
    }
}

TEST(FieldReader, AMissingOrMalformedFieldIsAnErrorThatSticks) {
    struct Case {
        const char *text;
        int goodFields;  // fields read before the error
    };
    const Case cases[] = {
        {"b", 0},                     // nothing after the letter
        {"b8 AB12cdEF", 1},           // the name is missing
        {"b8 AB12cdEF ", 1},          // a separator and then the end
        {"b8 AB12cdEF  5 champ", 1},  // two separators
        {"b8 AB12cdEF5 champ", 1},    // no separator
        {"b8 AB12cdEF 9 champ", 1},   // longer than the text
        {"b8 AB12cdEF -5 champ", 1},  // a sign in the length
        {"b8 AB12cdEF +5 champ", 1},
        {"b8 AB12cdEF 5champ", 1},    // no space after the length
        {"b8 AB12cdEF x champ", 1},   // no length at all
        {"b 8 AB12cdEF 5 champ", 0},  // a blank before the first length
        {"b999999999999 AB", 0},      // a length no text can hold
    };
    for (const Case &c : cases) {
        Reader r(c.text);
        char room[ROOM_ID_SIZE];
        char name[USERNAME_SIZE];
        token_read_text(&r.reader, room, sizeof room);
        token_read_text(&r.reader, name, sizeof name);
        EXPECT_EQ(r.reader.error, 1) << c.text;
        EXPECT_EQ(r.reader.fields, c.goodFields) << c.text;
        EXPECT_STREQ(name, "") << c.text << ": never the field before it";
        // Once set the error stays, even where a well-formed field would follow.
        EXPECT_EQ(r.number(), 0) << c.text;
        EXPECT_EQ(r.text(), "/0") << c.text;
        EXPECT_EQ(r.reader.error, 1) << c.text;
    }
}

TEST(FieldReader, AZeroByteOrTheLengthEndsTheText) {
    // A zero byte where a field should start: the join's name is missing.
    std::string joined = "b8 AB12cdEF 5 champ";
    joined[12] = '\0';
    Reader zero(joined);
    EXPECT_EQ(zero.text(), "AB12cdEF/8");
    EXPECT_EQ(zero.text(), "/0");
    EXPECT_EQ(zero.reader.error, 1);
    // The length handed over bounds the text as a zero byte would.
    Reader cut("b8 AB12cdEF 5 champ", 17);
    EXPECT_EQ(cut.text(), "AB12cdEF/8");
    EXPECT_EQ(cut.text(), "/0");
    EXPECT_EQ(cut.reader.error, 1);
    Reader none("b8 AB12cdEF", 0);
    EXPECT_EQ(none.text(), "/0");
    EXPECT_EQ(none.reader.error, 1);
}

TEST(FieldReader, ReadsWhatTheWriterWrites) {
    MessageBuilder m('a');
    m.text("AB12cdEF").text("big joe").text("").number(-19).number(INT32_MIN).number(120);
    Reader r(m.bytes);
    EXPECT_EQ(r.text(), "AB12cdEF/8");
    EXPECT_EQ(r.text(), "big joe/7");
    EXPECT_EQ(r.text(), "/0");
    EXPECT_EQ(r.number(), -19);
    EXPECT_EQ(r.number(), -21474836) << "written cut to 9 characters";
    EXPECT_EQ(r.number(), 120);
    EXPECT_EQ(r.reader.error, 0);
    EXPECT_EQ(r.number(), 0) << "past the last field";
    EXPECT_EQ(r.reader.error, 1);
}
