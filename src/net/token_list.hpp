// src/net/token_list.hpp — the length-prefixed text fields of a message: the writer and the cursor reader.
#pragma once

#include <cstdint>

// Appends "<length> <source>" to the terminated destination, a message buffer of
// MESSAGE_SIZE bytes; a field that would carry the text past MESSAGE_SIZE - 1
// bytes is left out whole. Returns destination.
char *concat_str_to_buffer(const char *source, int length, char *destination);

// Appends a number field ("%d" cut to 9 characters) to destination, bounded as
// above; returns destination.
char *concat_int_to_buffer(int value, char *destination);

// Reads the fields of one received message in order, straight from its text:
// nothing is copied or allocated but what the caller asks for. Once a field is
// missing or malformed the error stays set and every later read fails too.
struct TokenReader {
    const char *text;  // the message, not owned
    int32_t end;       // bytes of text that may be read: up to its first zero byte
    int32_t at;        // where the next field starts
    int32_t fields;    // fields read so far
    int32_t error;     // 1 once a read failed
};

// Starts reading the fields of `message` (at most `length` bytes, ending at its
// first zero byte) from byte `start`.
void token_reader_init(TokenReader *reader, const char *message, int32_t length, int32_t start);

// Copies the next field, cut to size - 1 bytes and terminated, into destination
// and returns its whole length; on a missing or malformed field, or once the
// error is set, leaves destination empty, sets the error and returns 0.
int32_t token_read_text(TokenReader *reader, char *destination, unsigned size);

// The next field read as a decimal number (an optional minus and digits, no
// other byte), saturating at the 32-bit range; 0 and the error set when the
// field is missing or is no such number.
int32_t token_read_number(TokenReader *reader);
