// src/net/token_list.cpp — writes message fields as "<length> <bytes>" and reads them back in order with a cursor.
#include "net/token_list.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "net/net.hpp"

namespace {

constexpr unsigned NUMBER_SCRATCH = 10;  // "%d" cut to 9 characters and a terminator
constexpr size_t TEXT_LIMIT = MESSAGE_SIZE - 1;

// Appends "<lengthText> <bytes>" only when the whole field fits in a message
// buffer: a cut field would announce bytes that are not there.
char *append_field(char *destination, const char *lengthText, const char *bytes) {
    if (!destination) return destination;
    if (!bytes) bytes = "";
    size_t used = strnlen(destination, MESSAGE_SIZE);
    size_t needed = std::strlen(lengthText) + 1 + strnlen(bytes, MESSAGE_SIZE);
    if (used + needed > TEXT_LIMIT) return destination;
    std::snprintf(destination + used, MESSAGE_SIZE - used, "%s %s", lengthText, bytes);
    return destination;
}

}  // namespace

char *concat_str_to_buffer(const char *source, int length, char *destination) {
    char lengthText[16];
    std::snprintf(lengthText, sizeof lengthText, "%d", length);
    return append_field(destination, lengthText, source);
}

char *concat_int_to_buffer(int value, char *destination) {
    char valueText[NUMBER_SCRATCH] = {};
    std::snprintf(valueText, sizeof valueText, "%d", value);
    // At most 9 characters: the length is always one digit.
    const char lengthText[] = {static_cast<char>('0' + std::strlen(valueText)), '\0'};
    return append_field(destination, lengthText, valueText);
}

void token_reader_init(TokenReader *reader, const char *message, int32_t length, int32_t start) {
    const int32_t limit = length < 0 ? 0 : length;
    reader->text = message ? message : "";
    reader->end = message ? static_cast<int32_t>(strnlen(message, static_cast<size_t>(limit))) : 0;
    reader->at = start;
    reader->fields = 0;
    reader->error = 0;
}

namespace {

// Finds the next field: its bytes start at *bytes and are *length long. The
// first field starts where the reader was set; every later one after exactly
// one space. The length is digits only, then one space, and the bytes lie
// within the text.
int next_field(TokenReader *reader, int32_t *bytes, int32_t *length) {
    if (reader->error) return 0;
    int32_t at = reader->at;
    if (reader->fields > 0) {
        if (at >= reader->end || reader->text[at] != ' ') return 0;
        ++at;
    }
    int32_t value = 0;
    int32_t digits = 0;
    while (at < reader->end && reader->text[at] >= '0' && reader->text[at] <= '9') {
        value = value * 10 + (reader->text[at] - '0');
        ++digits;
        ++at;
        if (value > reader->end) return 0;  // no field can be longer than the text
    }
    if (digits == 0 || at >= reader->end || reader->text[at] != ' ') return 0;
    ++at;
    if (value > reader->end - at) return 0;
    *bytes = at;
    *length = value;
    reader->at = at + value;
    ++reader->fields;
    return 1;
}

}  // namespace

int32_t token_read_text(TokenReader *reader, char *destination, unsigned size) {
    if (destination && size > 0) destination[0] = '\0';
    int32_t bytes = 0;
    int32_t length = 0;
    if (!next_field(reader, &bytes, &length)) {
        reader->error = 1;
        return 0;
    }
    if (destination && size > 0) {
        const size_t copied = static_cast<size_t>(length) < size - 1 ? static_cast<size_t>(length) : size - 1;
        std::memcpy(destination, reader->text + bytes, copied);
        destination[copied] = '\0';
    }
    return length;
}

int32_t token_read_number(TokenReader *reader) {
    int32_t bytes = 0;
    int32_t length = 0;
    if (!next_field(reader, &bytes, &length)) {
        reader->error = 1;
        return 0;
    }
    const char *field = reader->text + bytes;
    const int negative = length > 0 && field[0] == '-';
    // Saturating: a value past the 32-bit range stays at its end instead of wrapping.
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t value = 0;
    int32_t i = negative;
    for (; i < length && field[i] >= '0' && field[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (field[i] - '0'), limit);
    if (i == negative || i != length) {
        reader->error = 1;
        return 0;
    }
    return static_cast<int32_t>(negative ? -value : value);
}
