// tests/fuzz/fuzz_tokens.cpp — fuzz target for the field writer and the cursor reader of message texts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_check.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"
#include "net/token_list.hpp"

namespace {

constexpr int32_t FIRST_FIELD_AT = 1;  // byte 0 is the type letter
constexpr int LAST_FIELD_ASKED = 25;
constexpr size_t GUARD = 8;
constexpr unsigned char GUARD_BYTE = 0xA5;
constexpr size_t MAX_ROUND_TRIP_FIELDS = 40;
constexpr size_t MAX_ROUND_TRIP_FIELD = 200;  // longer than any message, so some fields cannot fit
constexpr size_t NUMBER_TEXT_KEPT = 9;
constexpr char FIELD_BREAK = '\n';
constexpr char NUMBER_MARK = '#';

// One library call instead of a byte loop: every compare in this file is
// instrumented for the fuzzer, and a loop here would be most of the run time.
int all_bytes_are(const unsigned char *bytes, size_t count, unsigned char value) {
    if (count == 0) return 1;
    return bytes[0] == value && std::memcmp(bytes, bytes + 1, count - 1) == 0;
}

int is_digit(char c) { return c >= '0' && c <= '9'; }

// What a field read from `start` must have been: its length digits, one space
// and its bytes, all within the text. Returns the field's length, or -1.
int32_t field_ending_at(const char *text, int32_t start, int32_t end) {
    int32_t at = start;
    int64_t length = 0;
    while (at < end && is_digit(text[at])) length = std::min<int64_t>(length * 10 + (text[at++] - '0'), end);
    if (at == start || at >= end || text[at] != ' ' || length > end - at - 1) return -1;
    return static_cast<int32_t>(length);
}

// A read that succeeded took exactly the next field of the text: after one
// space (but for the first), its length, one space, then its bytes up to
// where the reader now stands.
void check_field_read(const char *text, const TokenReader *reader, int32_t before, int n, int32_t *length) {
    const int32_t start = n == 1 ? before : before + 1;
    if (n > 1) FUZZ_CHECK(text[before] == ' ', "a field read without its separator");
    *length = field_ending_at(text, start, reader->end);
    FUZZ_CHECK(*length >= 0, "the reader took a field the text does not hold");
    FUZZ_CHECK(reader->at <= reader->end && reader->at - *length >= start, "the reader went past its field");
    FUZZ_CHECK(text[reader->at - *length - 1] == ' ', "a field's bytes do not follow its length");
}

// A number the reader took is the field's bytes: an optional minus and digits, saturating.
void check_number_read(const char *text, const TokenReader *reader, int32_t length, int32_t value) {
    const char *field = text + reader->at - length;
    const int negative = length > 0 && field[0] == '-';
    FUZZ_CHECK(length > negative, "a number field without digits was read");
    int64_t expected = 0;
    for (int32_t i = negative; i < length; ++i) {
        FUZZ_CHECK(is_digit(field[i]), "a number field with other bytes was read");
        expected = std::min<int64_t>(expected * 10 + (field[i] - '0'), static_cast<int64_t>(INT32_MAX) + 1);
    }
    expected = negative ? std::max<int64_t>(-expected, INT32_MIN) : std::min<int64_t>(expected, INT32_MAX);
    FUZZ_CHECK(value == expected, "a number read differs from its field");
}

// Reads one field as text or as a number and checks what it left in its
// destination; returns the length the read told (texts only).
int32_t read_and_check_destination(TokenReader *reader, int asNumber, int32_t *value) {
    char out[USERNAME_SIZE + GUARD];
    std::memset(out, GUARD_BYTE, sizeof out);
    if (asNumber) {
        *value = token_read_number(reader);
        if (reader->error) FUZZ_CHECK(*value == 0, "a failed number read is not 0");
        return 0;
    }
    const int32_t whole = token_read_text(reader, out, USERNAME_SIZE);
    FUZZ_CHECK(fuzz_terminated(out, USERNAME_SIZE), "text read not terminated within its destination");
    FUZZ_CHECK(all_bytes_are(reinterpret_cast<unsigned char *>(out) + USERNAME_SIZE, GUARD, GUARD_BYTE),
               "text read past its destination");
    FUZZ_CHECK(std::strlen(out) == static_cast<size_t>(whole < USERNAME_SIZE - 1 ? whole : USERNAME_SIZE - 1),
               "text read not cut to its field");
    if (reader->error) FUZZ_CHECK(out[0] == 0 && whole == 0, "a failed text read left text behind");
    return whole;
}

// The reader over a text: it stays within the length it is given, every text
// it returns is terminated and cut to fit, its error once set stays, and every
// field it reads without error is the next field of the text.
void check_reader(const char *text, int32_t length, unsigned pattern) {
    TokenReader reader;
    token_reader_init(&reader, text, length, FIRST_FIELD_AT);
    FUZZ_CHECK(reader.end >= 0 && reader.end <= length, "reader bound outside the length given");
    int wasError = 0;
    for (int n = 1; n <= LAST_FIELD_ASKED; ++n) {
        const int32_t before = reader.at;
        const int asNumber = (pattern >> (n % 16)) & 1;
        int32_t value = 0;
        const int32_t whole = read_and_check_destination(&reader, asNumber, &value);
        // (An empty text leaves the reader where it was set, one byte after it.)
        FUZZ_CHECK(reader.at <= reader.end || reader.at == FIRST_FIELD_AT, "reader went past the text");
        if (wasError) {
            FUZZ_CHECK(reader.error == 1 && reader.at == before, "the reader's error did not stay");
            continue;
        }
        if (reader.error) {
            wasError = 1;
            continue;
        }
        FUZZ_CHECK(reader.fields == n, "fields counted wrongly");
        int32_t fieldLength = 0;
        check_field_read(text, &reader, before, n, &fieldLength);
        if (asNumber) check_number_read(text, &reader, fieldLength, value);
        if (!asNumber) FUZZ_CHECK(whole == fieldLength, "text field told with another length");
    }
}

struct RoundTripField {
    char text[MAX_ROUND_TRIP_FIELD + 1];  // as it must read back
    int isNumber;
    int32_t value;
};

// The fuzz text of a number field as a 32-bit value, held to the range.
int32_t number_from(const char *text) {
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// Appends one field, or nothing at all when it does not fit: a message must
// never announce bytes it does not carry.
int append_and_check(char *message, const char *fieldText, int isNumber, RoundTripField *expected) {
    size_t before = std::strlen(message);
    char wanted[MESSAGE_SIZE + MAX_ROUND_TRIP_FIELD + 16];
    expected->isNumber = isNumber;
    if (isNumber) {
        char digits[NUMBER_TEXT_KEPT + 1];
        std::snprintf(digits, sizeof digits, "%d", number_from(fieldText));
        std::snprintf(expected->text, sizeof expected->text, "%s", digits);
        concat_int_to_buffer(number_from(fieldText), message);
        expected->value = number_from(digits);
    } else {
        std::snprintf(expected->text, sizeof expected->text, "%s", fieldText);
        concat_str_to_buffer(fieldText, static_cast<int>(std::strlen(fieldText)), message);
    }
    std::snprintf(wanted, sizeof wanted, "%zu %s", std::strlen(expected->text), expected->text);
    size_t after = std::strlen(message);
    FUZZ_CHECK(after <= MESSAGE_SIZE - 1, "message text grew past its datagram");
    if (after == before) {
        FUZZ_CHECK(before + std::strlen(wanted) > MESSAGE_SIZE - 1, "a field that fits was left out");
        return 0;
    }
    FUZZ_CHECK(after == before + std::strlen(wanted), "field written with the wrong size");
    FUZZ_CHECK(std::memcmp(message + before, wanted, after - before) == 0, "field written wrongly");
    return 1;
}

// Every field written reads back the same, and the text ends right after the last.
void check_read_back(const char *message, const RoundTripField *expected, size_t written) {
    TokenReader reader;
    token_reader_init(&reader, message, MESSAGE_SIZE, FIRST_FIELD_AT);
    for (size_t i = 0; i < written; ++i) {
        if (expected[i].isNumber) {
            FUZZ_CHECK(token_read_number(&reader) == expected[i].value, "number field reads back changed");
            continue;
        }
        char out[MESSAGE_SIZE];
        const int32_t whole = token_read_text(&reader, out, sizeof out);
        FUZZ_CHECK(static_cast<size_t>(whole) == std::strlen(expected[i].text), "field reads back with another length");
        FUZZ_CHECK(std::strcmp(out, expected[i].text) == 0, "field reads back changed");
    }
    FUZZ_CHECK(reader.error == 0, "written fields do not all read back");
    FUZZ_CHECK(written == 0 || reader.at == reader.end, "text left after the last field");
}

// Fields cut from the input at line breaks ('#' first marks a number) are
// written as a builder writes them and must read back the same.
void check_round_trip(const uint8_t *data, size_t size) {
    char message[MESSAGE_SIZE] = {};
    message[0] = MSG_GAME_STATE;
    RoundTripField expected[MAX_ROUND_TRIP_FIELDS];
    size_t written = 0;
    size_t at = 0;
    for (size_t field = 0; field < MAX_ROUND_TRIP_FIELDS && at < size; ++field) {
        char text[MAX_ROUND_TRIP_FIELD + 1] = {};
        size_t kept = 0;
        for (; at < size && data[at] != FIELD_BREAK; ++at) {
            if (data[at] != 0 && kept < MAX_ROUND_TRIP_FIELD) text[kept++] = static_cast<char>(data[at]);
        }
        ++at;
        int isNumber = kept > 0 && text[0] == NUMBER_MARK;
        size_t before = std::strlen(message);
        if (written > 0) {
            if (before + 1 >= MESSAGE_SIZE - 1) break;
            message[before] = ' ';
        }
        if (append_and_check(message, isNumber ? text + 1 : text, isNumber, &expected[written])) {
            ++written;
        } else {
            message[before] = 0;
        }
    }
    check_read_back(message, expected, written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // As the receive hands it over: at most one datagram and a terminator.
    char datagram[NET_RECEIVE_BUFFER] = {};
    std::memcpy(datagram, data, size < MESSAGE_SIZE ? size : MESSAGE_SIZE);

    // Whole and exactly sized, so a read past the length given is caught.
    char *raw = static_cast<char *>(std::malloc(size + 1));
    if (!raw) return 0;
    if (size > 0) std::memcpy(raw, data, size);
    raw[size] = 0;
    const unsigned pattern = size > 1 ? static_cast<unsigned>(data[size - 1]) << 8 | data[size - 2] : 0;
    check_reader(raw, static_cast<int32_t>(size), pattern);
    check_reader(datagram, MESSAGE_SIZE, pattern);
    std::free(raw);

    check_round_trip(data, size);
    return 0;
}
