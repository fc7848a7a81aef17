// tests/fuzz/fuzz_tokens.cpp — fuzz target for the field reader and writer of message texts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_check.hpp"
#include "net/linked_list.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"
#include "net/token_list.hpp"

namespace {

constexpr unsigned FIRST_FIELD_AT = 1;  // byte 0 is the type letter
constexpr int LAST_FIELD_ASKED = 25;
constexpr size_t GUARD = 8;
constexpr unsigned char GUARD_BYTE = 0xA5;
constexpr unsigned DESTINATION_SIZES[] = {0, 1, 2, 5, ROOM_ID_SIZE, USERNAME_SIZE, IP_TEXT_SIZE, 20, MESSAGE_SIZE};
constexpr size_t LARGEST_DESTINATION = MESSAGE_SIZE;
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

// Every field is a verbatim slice of the text, right after the space that ends
// its length, and each one starts where the one before it left off.
void check_tokens_are_slices(const char *text, const ListNode *tokens) {
    size_t textLength = std::strlen(text);
    size_t start = FIRST_FIELD_AT;
    size_t bytesAfterLetter = textLength > FIRST_FIELD_AT ? textLength - FIRST_FIELD_AT : 0;
    size_t used = 0;
    int expectedNumber = 1;
    for (const ListNode *node = tokens; node; node = node->next) {
        const MessageToken *token = static_cast<const MessageToken *>(node->data);
        FUZZ_CHECK(token != nullptr, "list node without a token");
        FUZZ_CHECK(token->number == expectedNumber, "token numbers not consecutive from 1");
        FUZZ_CHECK(token->length >= 0 && token->length <= TOKEN_MAX_LENGTH, "token length out of range");
        FUZZ_CHECK(token->text != nullptr, "token without its bytes");
        size_t length = static_cast<size_t>(token->length);
        // Reading every byte also proves the block holds `length` bytes.
        FUZZ_CHECK(std::memchr(token->text, 0, length) == nullptr, "zero byte inside a field");
        used += length + 1;
        FUZZ_CHECK(used <= bytesAfterLetter, "fields hold more bytes than the text");

        int space = find_n_char(text, ' ', 1, static_cast<unsigned>(start));
        FUZZ_CHECK(space >= 0, "field without the space that ends its length");
        size_t fieldAt = static_cast<size_t>(space) + 1;
        FUZZ_CHECK(fieldAt + length <= textLength, "field runs past the text");
        FUZZ_CHECK(std::memcmp(token->text, text + fieldAt, length) == 0, "field is not a copy of the text");
        start = fieldAt + length + 1;
        ++expectedNumber;
    }
}

void check_find_n_char(const char *text) {
    size_t textLength = std::strlen(text);
    for (unsigned n = 1; n <= 3; ++n) {
        for (unsigned start = 0; start <= textLength + 1; start += 1 + textLength / 4) {
            int found = find_n_char(text, ' ', n, start);
            if (found < 0) continue;
            FUZZ_CHECK(static_cast<size_t>(found) >= start && static_cast<size_t>(found) < textLength,
                       "occurrence outside the searched text");
            FUZZ_CHECK(text[found] == ' ', "occurrence is not the character asked for");
        }
    }
}

void check_lookup(const ListNode *tokens, int listed) {
    const ListNode *node = tokens;
    for (int n = -1; n <= listed + 2; ++n) {
        const MessageToken *found = get_token_by_number(n, tokens);
        if (n >= 1 && n <= listed) {
            FUZZ_CHECK(found == node->data, "get_token_by_number missed its token");
            FUZZ_CHECK(get_token_length_by_number(n, tokens) == found->length, "length lookup disagrees");
            node = node->next;
        } else {
            FUZZ_CHECK(found == nullptr, "a token for a number that is not listed");
            FUZZ_CHECK(get_token_length_by_number(n, tokens) == 0, "a length for a number that is not listed");
        }
    }
}

// A copy cut to the destination's size, terminated, with every byte past it
// zero and nothing written outside; no field leaves the destination untouched.
void check_string_copies(const ListNode *tokens) {
    unsigned char buffer[GUARD + LARGEST_DESTINATION + GUARD];
    for (int n = 1; n <= LAST_FIELD_ASKED; ++n) {
        const MessageToken *token = get_token_by_number(n, tokens);
        for (unsigned size : DESTINATION_SIZES) {
            std::memset(buffer, GUARD_BYTE, sizeof buffer);
            char *destination = reinterpret_cast<char *>(buffer + GUARD);
            char *result = get_string_token_by_number(destination, size, n, tokens);
            FUZZ_CHECK(all_bytes_are(buffer, GUARD, GUARD_BYTE), "written before the destination");
            FUZZ_CHECK(all_bytes_are(buffer + GUARD + size, sizeof buffer - GUARD - size, GUARD_BYTE),
                       "written past the destination's size");
            if (!token) {
                FUZZ_CHECK(result == nullptr, "a copy of a field that does not exist");
                FUZZ_CHECK(all_bytes_are(buffer, sizeof buffer, GUARD_BYTE), "missing field changed the destination");
                continue;
            }
            FUZZ_CHECK(result == destination, "copy of an existing field returned no destination");
            if (size == 0) continue;
            FUZZ_CHECK(fuzz_terminated(destination, size), "copy not terminated within its size");
            size_t kept = static_cast<size_t>(token->length) < size - 1 ? static_cast<size_t>(token->length) : size - 1;
            FUZZ_CHECK(std::memcmp(destination, token->text, kept) == 0, "copy differs from the field");
            FUZZ_CHECK(all_bytes_are(buffer + GUARD + kept, size - kept, 0), "copy leaves stale bytes");
            // The number reader must take any field text without overflowing.
            token_parse_int(destination);
        }
    }
}

void check_raw_copies(const ListNode *tokens, int listed) {
    unsigned char buffer[GUARD + TOKEN_MAX_LENGTH + GUARD];
    for (int n = 0; n <= listed + 1; ++n) {
        const MessageToken *token = get_token_by_number(n, tokens);
        std::memset(buffer, GUARD_BYTE, sizeof buffer);
        copy_token_by_number(reinterpret_cast<char *>(buffer + GUARD), n, tokens);
        size_t copied = token ? static_cast<size_t>(token->length) : 0;
        FUZZ_CHECK(all_bytes_are(buffer, GUARD, GUARD_BYTE), "raw copy wrote before its destination");
        FUZZ_CHECK(all_bytes_are(buffer + GUARD + copied, sizeof buffer - GUARD - copied, GUARD_BYTE),
                   "raw copy wrote more than the field");
        if (token) FUZZ_CHECK(std::memcmp(buffer + GUARD, token->text, copied) == 0, "raw copy differs");
    }
}

void check_reading(const char *text) {
    ListNode *tokens = nullptr;
    int count = extract_tokens_from_transmission(text, FIRST_FIELD_AT, &tokens);
    int listed = count_list(tokens);
    FUZZ_CHECK(count >= 0, "negative field count");
    // A failed read may keep the fields before the bad one, so the list only has to agree on success.
    if (count > 0) FUZZ_CHECK(count == listed, "field count disagrees with the list");
    check_tokens_are_slices(text, tokens);
    check_find_n_char(text);
    check_lookup(tokens, listed);
    check_string_copies(tokens);
    check_raw_copies(tokens, listed);
    delete_token_list(&tokens);
    FUZZ_CHECK(tokens == nullptr, "deleted list keeps its head");
    delete_token_list(&tokens);
}

struct RoundTripField {
    char text[MAX_ROUND_TRIP_FIELD + 1];  // as it must read back
};

// Appends one field, or nothing at all when it does not fit: a message must
// never announce bytes it does not carry.
int append_and_check(char *message, const char *fieldText, int isNumber, RoundTripField *expected) {
    size_t before = std::strlen(message);
    char wanted[MESSAGE_SIZE + MAX_ROUND_TRIP_FIELD + 16];
    if (isNumber) {
        int value = token_parse_int(fieldText);
        char digits[NUMBER_TEXT_KEPT + 1];
        std::snprintf(digits, sizeof digits, "%d", value);
        std::snprintf(expected->text, sizeof expected->text, "%s", digits);
        concat_int_to_buffer(value, message);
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

    ListNode *tokens = nullptr;
    int count = extract_tokens_from_transmission(message, FIRST_FIELD_AT, &tokens);
    FUZZ_CHECK(static_cast<size_t>(count) == written, "written fields do not all read back");
    size_t index = 0;
    for (const ListNode *node = tokens; node; node = node->next, ++index) {
        const MessageToken *token = static_cast<const MessageToken *>(node->data);
        size_t length = std::strlen(expected[index].text);
        FUZZ_CHECK(static_cast<size_t>(token->length) == length, "field reads back with another length");
        FUZZ_CHECK(std::memcmp(token->text, expected[index].text, length) == 0, "field reads back changed");
    }
    delete_token_list(&tokens);
}

// The field reader over the same text: it stays within the length it is
// given, every text it returns is terminated and cut to fit, its error once
// set stays, and every field it reads without error is the field the token
// list reads at that place (the reader is the stricter of the two).
void check_reader(const char *text, int32_t length, unsigned pattern) {
    TokenReader reader;
    token_reader_init(&reader, text, length, FIRST_FIELD_AT);
    FUZZ_CHECK(reader.end >= 0 && reader.end <= length, "reader bound outside the length given");
    ListNode *tokens = nullptr;
    extract_tokens_from_transmission(text, FIRST_FIELD_AT, &tokens);
    int wasError = 0;
    for (int n = 1; n <= LAST_FIELD_ASKED; ++n) {
        const int before = reader.at;
        char out[USERNAME_SIZE + GUARD];
        std::memset(out, GUARD_BYTE, sizeof out);
        const int asNumber = (pattern >> (n % 16)) & 1;
        int32_t whole = 0;
        if (asNumber) {
            int32_t value = token_read_number(&reader);
            if (reader.error) FUZZ_CHECK(value == 0, "a failed number read is not 0");
        } else {
            whole = token_read_text(&reader, out, USERNAME_SIZE);
            FUZZ_CHECK(fuzz_terminated(out, USERNAME_SIZE), "text read not terminated within its destination");
            FUZZ_CHECK(all_bytes_are(reinterpret_cast<unsigned char *>(out) + USERNAME_SIZE, GUARD, GUARD_BYTE),
                       "text read past its destination");
            FUZZ_CHECK(std::strlen(out) == static_cast<size_t>(whole < USERNAME_SIZE - 1 ? whole : USERNAME_SIZE - 1),
                       "text read not cut to its field");
        }
        // (An empty text leaves the reader where it was set, one byte after it.)
        FUZZ_CHECK(reader.at <= reader.end || reader.at == static_cast<int32_t>(FIRST_FIELD_AT),
                   "reader went past the text");
        if (wasError) {
            FUZZ_CHECK(reader.error == 1 && reader.at == before, "the reader's error did not stay");
            continue;
        }
        if (reader.error) {
            wasError = 1;
            if (!asNumber) FUZZ_CHECK(out[0] == 0 && whole == 0, "a failed text read left text behind");
            continue;
        }
        FUZZ_CHECK(reader.fields == n, "fields counted wrongly");
        const MessageToken *token = get_token_by_number(n, tokens);
        FUZZ_CHECK(token != nullptr, "the reader found a field the token list does not have");
        const int32_t bytes = reader.at - token->length;
        FUZZ_CHECK(bytes >= 0 && std::memcmp(text + bytes, token->text, static_cast<size_t>(token->length)) == 0,
                   "the reader and the token list read different fields");
        if (!asNumber) FUZZ_CHECK(whole == token->length, "text field of another length than the token list's");
    }
    delete_token_list(&tokens);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // As the receive hands it over: at most one datagram and a terminator.
    char datagram[NET_RECEIVE_BUFFER] = {};
    std::memcpy(datagram, data, size < MESSAGE_SIZE ? size : MESSAGE_SIZE);
    check_reading(datagram);

    // Whole and exactly sized, so a read past the terminator is caught.
    char *raw = static_cast<char *>(std::malloc(size + 1));
    if (!raw) return 0;
    if (size > 0) std::memcpy(raw, data, size);
    raw[size] = 0;
    check_reading(raw);
    const unsigned pattern = size > 1 ? static_cast<unsigned>(data[size - 1]) << 8 | data[size - 2] : 0;
    check_reader(raw, static_cast<int32_t>(size), pattern);
    check_reader(datagram, MESSAGE_SIZE, pattern);
    std::free(raw);

    check_round_trip(data, size);
    return 0;
}
