// src/net/token_list.hpp — the length-prefixed text fields of a message: writing and reading.
#pragma once

#include <cstdint>

#include "net/linked_list.hpp"

inline constexpr int TOKEN_MAX_LENGTH = 500;

struct MessageToken {
    int32_t number;  // position in the message, 1 for the field after the type letter
    int32_t length;  // byte count
    char *text;      // heap block of exactly `length` bytes, not terminated
};

// Appends "<length> <source>" to the terminated destination, a message buffer of
// MESSAGE_SIZE bytes; a field that would carry the text past MESSAGE_SIZE - 1
// bytes is left out whole. Returns destination.
char *concat_str_to_buffer(const char *source, int length, char *destination);

// Appends a number field ("%d" cut to 9 characters) to destination, bounded as
// above; returns destination.
char *concat_int_to_buffer(int value, char *destination);

// Writes the decimal length of str into `out` (size bytes, zero-filled, cut to fit); returns out.
char *get_string_length_of_token(char *out, unsigned size, const char *str);

// Index of the n-th `ch` at or after `start` within the terminated str, or -1.
int find_n_char(const char *str, char ch, unsigned n, unsigned start);

// Splits a terminated message into numbered fields appended to *list, starting at
// byte `start`. Returns the number of fields read, 0 on a malformed field (fields
// read before it stay in the list).
int extract_tokens_from_transmission(const char *message, unsigned start, ListNode **list);

// Appends a token at the end of the list; 1 on success, 0 (token still the
// caller's) on allocation failure.
int add_token_to_message_token_list(MessageToken *token, ListNode **list);

// The first token numbered n, or null.
MessageToken *get_token_by_number(int n, const ListNode *list);

// Copies field n, cut to size - 1 bytes and terminated, into destination (zero-filled
// first); returns destination, or null (destination untouched) when there is no field n.
char *get_string_token_by_number(char *destination, unsigned size, int n, const ListNode *list);

// Length of field n, or 0 when there is none.
int get_token_length_by_number(int n, const ListNode *list);

// Copies field n's bytes, unterminated, into a destination large enough for them.
void copy_token_by_number(char *destination, int n, const ListNode *list);

// Frees every token's text block.
void free_tokens_from_list(ListNode *list);

// Frees the tokens, their texts and the nodes; the head becomes null.
void delete_token_list(ListNode **list);

// Debug output of every token.
void print_message_token_list(const ListNode *list);

// Debug output of one token.
void print_message_tokens(const MessageToken *token);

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

// Reads a decimal number as atoi does (blanks, optional sign, digits), saturating
// at the 32-bit range instead of overflowing; 0 when there is no digit.
int32_t token_parse_int(const char *text);
