// src/net/token_list.cpp — writes message fields as "<length> <bytes>" and reads them back into numbered tokens.
#include "net/token_list.hpp"

#include <cstdio>
#include <cstdlib>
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

int is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// atoi over the first `count` bytes only, saturating instead of overflowing.
int32_t parse_int_bounded(const char *text, size_t count) {
    size_t i = 0;
    while (i < count && is_blank(text[i])) ++i;
    int negative = 0;
    if (i < count && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t value = 0;
    for (; i < count && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) value = limit;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

MessageToken *new_token(int32_t number, const char *bytes, int32_t length) {
    MessageToken *token = static_cast<MessageToken *>(std::malloc(sizeof(MessageToken)));
    // An empty field still gets its own block, so a null text always means "freed".
    char *text = static_cast<char *>(std::malloc(length > 0 ? static_cast<size_t>(length) : 1));
    if (!token || !text) {
        std::free(token);
        std::free(text);
        std::puts("Error, not enough memory");
        return nullptr;
    }
    std::memcpy(text, bytes, static_cast<size_t>(length));
    token->number = number;
    token->length = length;
    token->text = text;
    return token;
}

void free_token(MessageToken *token) {
    std::free(token->text);
    std::free(token);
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
    char lengthText[NUMBER_SCRATCH];
    get_string_length_of_token(lengthText, sizeof lengthText, valueText);
    return append_field(destination, lengthText, valueText);
}

char *get_string_length_of_token(char *out, unsigned size, const char *str) {
    if (!out || size == 0) return out;
    std::memset(out, 0, size);
    std::snprintf(out, size, "%zu", str ? std::strlen(str) : 0);
    return out;
}

int find_n_char(const char *str, char ch, unsigned n, unsigned start) {
    if (!str || n == 0 || ch == '\0') return -1;
    size_t length = std::strlen(str);
    unsigned seen = 0;
    for (size_t i = start; i < length; ++i) {
        if (str[i] == ch && ++seen == n) return static_cast<int>(i);
    }
    return -1;
}

int extract_tokens_from_transmission(const char *message, unsigned start, ListNode **list) {
    if (!message || !list) return 0;
    const size_t textLength = std::strlen(message);
    int count = 0;
    int space = find_n_char(message, ' ', 1, start);
    if (space < 0) return 0;
    while (space >= 0) {
        ++count;
        // The length text is exactly the bytes before the space: a blank-skipping
        // reader must not run on into the field itself.
        const size_t spaceAt = static_cast<size_t>(space);
        int32_t length = parse_int_bounded(message + start, spaceAt - start);
        if (length < 0 || length > TOKEN_MAX_LENGTH) return 0;
        const size_t fieldAt = spaceAt + 1;
        if (fieldAt + static_cast<size_t>(length) > textLength) return 0;
        MessageToken *token = new_token(count, message + fieldAt, length);
        if (!token) return 0;
        if (!add_token_to_message_token_list(token, list)) {
            free_token(token);
            return 0;
        }
        size_t next = fieldAt + static_cast<size_t>(length) + 1;
        if (next >= textLength) break;
        start = static_cast<unsigned>(next);
        space = find_n_char(message, ' ', 1, start);
    }
    return count;
}

int add_token_to_message_token_list(MessageToken *token, ListNode **list) { return append(list, token); }

MessageToken *get_token_by_number(int n, const ListNode *list) {
    for (const ListNode *node = list; node; node = node->next) {
        MessageToken *token = static_cast<MessageToken *>(node->data);
        if (token && token->number == n) return token;
    }
    return nullptr;
}

char *get_string_token_by_number(char *destination, unsigned size, int n, const ListNode *list) {
    const MessageToken *token = get_token_by_number(n, list);
    if (!token || !destination) return nullptr;
    if (size == 0) return destination;
    std::memset(destination, 0, size);
    size_t copy = token->length > 0 ? static_cast<size_t>(token->length) : 0;
    if (copy > size - 1) copy = size - 1;
    if (copy > 0 && token->text) std::memcpy(destination, token->text, copy);
    return destination;
}

int get_token_length_by_number(int n, const ListNode *list) {
    const MessageToken *token = get_token_by_number(n, list);
    return token ? token->length : 0;
}

void copy_token_by_number(char *destination, int n, const ListNode *list) {
    const MessageToken *token = get_token_by_number(n, list);
    if (!token || !destination || !token->text || token->length <= 0) return;
    std::memcpy(destination, token->text, static_cast<size_t>(token->length));
}

void free_tokens_from_list(ListNode *list) {
    for (ListNode *node = list; node; node = node->next) {
        MessageToken *token = static_cast<MessageToken *>(node->data);
        if (!token) continue;
        std::free(token->text);
        token->text = nullptr;
    }
}

void delete_token_list(ListNode **list) {
    if (!list) return;
    free_tokens_from_list(*list);
    delete_list(list);
}

void print_message_token_list(const ListNode *list) {
    for (const ListNode *node = list; node; node = node->next) {
        print_message_tokens(static_cast<const MessageToken *>(node->data));
    }
}

void print_message_tokens(const MessageToken *token) {
    if (!token) return;
    std::puts("\r*MessageTokens*");
    std::printf("\rToken number: %d\n", token->number);
    std::printf("\rToken length: %d\n", token->length);
    std::printf("\rToken token: ");
    if (token->text && token->length > 0) std::fwrite(token->text, 1, static_cast<size_t>(token->length), stdout);
    std::printf("\n\r");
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
    const int32_t sign = length > 0 && field[0] == '-' ? 1 : 0;
    int32_t digits = 0;
    for (int32_t i = sign; i < length && field[i] >= '0' && field[i] <= '9'; ++i) ++digits;
    if (digits == 0 || sign + digits != length) {
        reader->error = 1;
        return 0;
    }
    return parse_int_bounded(field, static_cast<size_t>(length));
}

int32_t token_parse_int(const char *text) {
    if (!text) return 0;
    return parse_int_bounded(text, std::strlen(text));
}
