// tests/unit/token_list_test.cpp — writing message fields, reading them with the cursor reader, and the generic list.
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
#include "net/net.hpp"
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
        {"2 42", 42, 0},
        {"10 2147483648", INT32_MAX, 0},
        {"11 -2147483649", INT32_MIN, 0},
        {"23 99999999999999999999999", INT32_MAX, 0},
        {"24 -99999999999999999999999", INT32_MIN, 0},
        {"7 0065537", 65537, 0},  // leading zeros are digits like any other
        {"5   -7x", 0, 1},        // what atoi would take: blanks, a plus, trailing text
        {"4 \t\n+3", 0, 1},
        {"3 - 5", 0, 1},
        {"3 abc", 0, 1},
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

TEST(FieldReader, WorkedExampleAndFieldsWithSpacesOrNothing) {
    MessageBuilder joined('b');
    joined.text("AB12cdEF").text("champ");
    Reader r(joined.bytes);
    EXPECT_EQ(r.text(), "AB12cdEF/8");
    EXPECT_EQ(r.text(), "champ/5");
    EXPECT_EQ(r.reader.fields, 2);
    EXPECT_EQ(r.reader.at, r.reader.end) << "the last field ends at the text's end";
    EXPECT_EQ(r.text(), "/0") << "there is no third field";
    EXPECT_EQ(r.reader.error, 1);

    MessageBuilder m('a');
    m.text("AB12cdEF").text("big joe").text("").number(-19).number(1234567890);
    EXPECT_STREQ(m.bytes, "a8 AB12cdEF 7 big joe 0  3 -19 9 123456789");
    Reader a(m.bytes);
    EXPECT_EQ(a.text(), "AB12cdEF/8");
    EXPECT_EQ(a.text(), "big joe/7");
    EXPECT_EQ(a.text(), "/0");
    EXPECT_EQ(a.number(), -19);
    EXPECT_EQ(a.number(), 123456789);
    EXPECT_EQ(a.reader.error, 0);
}

TEST(FieldReader, MalformedFieldsStopTheReading) {
    struct Case {
        std::string message;
        int32_t length;  // handed to the reader; -1 for the whole text
        int fields;      // read before the first failing read
        bool atEnd;      // the failing read found the text used up, not a broken field
        const char *why;
    };
    const Case cases[] = {
        {"b", -1, 0, true, "type letter alone"},
        {"bAB12cdEF", -1, 0, false, "no space after the letter"},
        {"b-1 x", -1, 0, false, "negative length"},
        {"b501 " + std::string(501, 'y'), MESSAGE_SIZE, 0, false, "longer than any datagram"},
        {"b99999999999999999999 x", -1, 0, false, "length beyond 32 bits"},
        {"b8 AB12", -1, 0, false, "length past the end"},
        {"b8 AB12cdEF 9 champ", -1, 1, false, "second field past the end; the first was read"},
        {"b8 AB12cdEF 5 champ -3 abc", -1, 2, false, "third field negative"},
        {"b5 champ", -1, 1, true, "field ending at the terminator"},
        {"b145 " + std::string(145, 'y'), MESSAGE_SIZE, 1, true, "one field filling the datagram"},
        {"bx hello", -1, 0, false, "a non-digit length is no length"},
        {"b5x champ", -1, 0, false, "digits followed by other bytes are no length"},
        {"b 5 champ", -1, 0, false, "an empty length text is no length either"},
    };
    for (const Case &c : cases) {
        Reader r(c.message, c.length);
        int32_t at = r.reader.at;
        for (int i = 0; i < 4 && !r.reader.error; ++i) {
            at = r.reader.at;
            token_read_text(&r.reader, nullptr, 0);
        }
        EXPECT_EQ(r.reader.error, 1) << c.why;
        EXPECT_EQ(r.reader.fields, c.fields) << c.why;
        EXPECT_EQ(at == r.reader.end, c.atEnd) << c.why;
    }
}

TEST(FieldReader, NeverReadsPastTheEndOfAnyText) {
    // Every cut of a real message, then random texts made of the bytes that
    // matter to the reader; each sits in a block of exactly its bytes, so the
    // sanitizer reports any read past the end.
    MessageBuilder m('a');
    m.text("AB12cdEF").text("big joe").text("").number(120).number(1).number(2);
    const std::string whole = m.bytes;
    const bool isNumber[] = {false, false, false, true, true, true};
    for (size_t cut = 1; cut <= whole.size(); ++cut) {
        Reader r(whole.substr(0, cut));
        for (bool number : isNumber) {
            if (number) r.number();
            if (!number) token_read_text(&r.reader, nullptr, 0);
        }
        EXPECT_LE(r.reader.at, static_cast<int32_t>(cut));
        EXPECT_EQ(r.reader.error, cut < whole.size() ? 1 : 0) << cut;
    }
    std::mt19937 rng(12345);
    const char alphabet[] = "0123456789  -+x\t";
    for (int round = 0; round < 3000; ++round) {
        std::string text(1, 'a');
        size_t size = rng() % 40;
        for (size_t i = 0; i < size; ++i) text.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
        Reader r(text);
        for (int i = 0; i < 8; ++i) {
            if (round % 2) r.number();
            if (round % 2 == 0) token_read_text(&r.reader, nullptr, 0);
        }
        EXPECT_LE(r.reader.at, static_cast<int32_t>(text.size()));
        EXPECT_LE(r.reader.fields, static_cast<int32_t>(text.size()));
    }
}

TEST(FieldReader, ATextIsCutToItsDestinationAndAMissingOneLeavesItEmpty) {
    Reader r("a12 ABCDEFGHIJKL 2 ok");
    EXPECT_EQ(r.text(9), "ABCDEFGH/12");
    EXPECT_EQ(r.text(20), "ok/2");
    char kept[20] = "previous";
    EXPECT_EQ(token_read_text(&r.reader, kept, sizeof kept), 0);
    EXPECT_STREQ(kept, "") << "never a field read before it";
    EXPECT_EQ(r.reader.error, 1);
}

namespace {

// A message of `total` bytes: `head` (the letter and the fields before the
// last, each with its separator), then one last field that claims
// exactly the bytes left (over = 0) or one more (over = 1). The bytes after
// `total` are not zero, so only the length handed to the reader ends the text.
struct EdgeMessage {
    char bytes[MESSAGE_SIZE + 16];
};

EdgeMessage edge_message(const std::string &head, int total, int over, char filler) {
    EdgeMessage m;
    std::memset(m.bytes, filler, sizeof m.bytes);
    for (int body = 0; body < total; ++body) {
        const std::string field = std::to_string(body + over) + " " + std::string(static_cast<size_t>(body), filler);
        if (static_cast<int>(head.size() + field.size()) != total) continue;
        std::memcpy(m.bytes, (head + field).data(), head.size() + field.size());
        return m;
    }
    ADD_FAILURE() << "no field fills " << total << " bytes";
    return m;
}

}  // namespace

TEST(FieldReader, AFieldOneBytePastWhatArrivedIsRefused) {
    // At the datagram's full length and shorter, for text and number fields:
    // the field that ends on the last byte is read, one byte more is refused.
    const int totals[] = {MESSAGE_SIZE, MESSAGE_SIZE - 1, 100, 25, 15};
    for (int total : totals) {
        for (int asNumber = 0; asNumber <= 1; ++asNumber) {
            for (int over = 0; over <= 1; ++over) {
                SCOPED_TRACE(std::to_string(total) + (asNumber ? " number" : " text") + (over ? " over" : " exact"));
                EdgeMessage m =
                    edge_message(asNumber ? "c8 AB12cdEF " : "b8 AB12cdEF ", total, over, asNumber ? '7' : 'y');
                TokenReader reader;
                token_reader_init(&reader, m.bytes, total, 1);
                char room[ROOM_ID_SIZE];
                token_read_text(&reader, room, sizeof room);
                char name[MESSAGE_SIZE];
                const int32_t read =
                    asNumber ? token_read_number(&reader) : token_read_text(&reader, name, sizeof name);
                EXPECT_EQ(reader.error, over);
                EXPECT_EQ(reader.fields, over ? 1 : 2);
                if (over) {
                    EXPECT_EQ(read, 0);
                } else {
                    EXPECT_EQ(reader.at, total);
                }
            }
        }
    }
}

TEST(MessageDecodingEdge, AFieldOneBytePastTheDatagramDropsTheMessage) {
    // The decoder hands the reader the received length, never the buffer's:
    // a name or a colour claiming one byte more than arrived is no message.
    const int totals[] = {MESSAGE_SIZE, 40};
    for (int total : totals) {
        for (int over = 0; over <= 1; ++over) {
            SCOPED_TRACE(std::to_string(total) + (over ? " over" : " exact"));
            Message decoded;
            EdgeMessage leave = edge_message("i8 AB12cdEF ", total, over, 'y');
            EXPECT_EQ(messages_decode(leave.bytes, total, &decoded), 1 - over);
            EdgeMessage start = edge_message("c8 AB12cdEF 1 2 ", total, over, '7');
            EXPECT_EQ(messages_decode(start.bytes, total, &decoded), 1 - over);
            if (!over) { EXPECT_EQ(decoded.fighter1Color, 2); }
        }
    }
}

TEST(LinkedList, InsertCountAndDelete) {
    ListNode *list = nullptr;
    EXPECT_EQ(count_list(list), 0);
    for (int value = 3; value >= 0; --value) {
        int *data = static_cast<int *>(std::malloc(sizeof(int)));
        *data = value;
        ASSERT_EQ(insert(&list, data), 1);
        EXPECT_EQ(list->data, data) << "the newest stands first";
    }
    std::vector<int> order;
    for (const ListNode *node = list; node; node = node->next) order.push_back(*static_cast<int *>(node->data));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(count_list(list), 4);
    EXPECT_EQ(insert(nullptr, nullptr), 0);

    delete_list(&list);
    EXPECT_EQ(list, nullptr);
    delete_list(&list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count_list(list), 0);
}
