// src/net/messages.cpp — the nine LAN messages: their field tables, encoding and sending, decoding, and the one
// acceptance check.
#include "net/messages.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "net/net.hpp"
#include "net/token_list.hpp"

namespace {

// A peer's unit position is kept well inside what the pixel arithmetic can hold.
constexpr int32_t UNIT_POSITION_LIMIT = 1000;
constexpr int32_t MAX_PUNCH_FRAMES = 1000;
constexpr int32_t MAX_SCORE = 999;
constexpr int32_t MAX_REMAINING = 24 * 60 * 60;

// --- the field tables --------------------------------------------------------

// How a field travels, and what of a peer's value is kept on the way in.
enum FieldKind : int32_t {
    FIELD_ROOM,       // field 1 of every letter: a text whose whole length is kept too
    FIELD_TEXT,       // cut to its record field
    FIELD_NUMBER,     // int32_t, held to [low, high]
    FIELD_DIRECTION,  // int32_t of which only the sign is kept
    FIELD_COLOR,      // uint16_t: the low 16 bits
    FIELD_COUNT,      // uint32_t: the sender's message count
    FIELD_BOXER,      // the nine numbers of boxer_fields
};

struct Field {
    FieldKind kind;
    size_t offset;  // of the record field, in Message (in MessageFighter for boxer_fields)
    size_t size;    // FIELD_ROOM, FIELD_TEXT: bytes of the record field
    int32_t low;    // FIELD_NUMBER: a peer's value is held to [low, high]
    int32_t high;
};

constexpr Field text(size_t offset, size_t size) { return {FIELD_TEXT, offset, size, 0, 0}; }
constexpr Field number(size_t offset, int32_t low = INT32_MIN, int32_t high = INT32_MAX) {
    return {FIELD_NUMBER, offset, 0, low, high};
}
constexpr Field of_kind(FieldKind kind, size_t offset) { return {kind, offset, 0, 0, 0}; }

constexpr Field ROOM = {FIELD_ROOM, offsetof(Message, roomId), sizeof(Message::roomId), 0, 0};
constexpr Field NAME = text(offsetof(Message, name), sizeof(Message::name));
constexpr Field COLOR1 = of_kind(FIELD_COLOR, offsetof(Message, fighter1Color));
constexpr Field COLOR2 = of_kind(FIELD_COLOR, offsetof(Message, fighter2Color));
constexpr Field COUNT = of_kind(FIELD_COUNT, offsetof(Message, number));
constexpr Field PAUSE = number(offsetof(Message, pauseState));

// One boxer as the host has it; the fields that select sprites and rectangles
// are held to their ranges, so a corrupt datagram can only show a wrong pose.
constexpr Field boxer_fields[] = {
    number(offsetof(MessageFighter, unitX), -UNIT_POSITION_LIMIT, UNIT_POSITION_LIMIT),
    number(offsetof(MessageFighter, unitY), -UNIT_POSITION_LIMIT, UNIT_POSITION_LIMIT),
    number(offsetof(MessageFighter, side), 0, 1),
    number(offsetof(MessageFighter, punchStage), 0, MESSAGE_LAST_PUNCH_STAGE),
    number(offsetof(MessageFighter, punchArm), 0, 1),
    number(offsetof(MessageFighter, punchFrames), 0, MAX_PUNCH_FRAMES),
    number(offsetof(MessageFighter, knockFrames), 0, MESSAGE_KNOCK_FRAMES),
    number(offsetof(MessageFighter, flexArm), 0, MESSAGE_FLEX_NONE),
    number(offsetof(MessageFighter, score), 0, MAX_SCORE),
};

constexpr Field create_fields[] = {
    ROOM,
    NAME,
    text(offsetof(Message, guestName), sizeof(Message::guestName)),
    number(offsetof(Message, fightTime)),
    COLOR1,
    COLOR2,
};
constexpr Field name_fields[] = {ROOM, NAME};
constexpr Field start_fields[] = {ROOM, COLOR1, COLOR2};
constexpr Field state_fields[] = {
    ROOM,
    COUNT,
    of_kind(FIELD_BOXER, offsetof(Message, fighters[0])),
    of_kind(FIELD_BOXER, offsetof(Message, fighters[1])),
    number(offsetof(Message, remaining), 0, MAX_REMAINING),
    PAUSE,
};
// Only the direction of a key press is taken: the step is the host's own, so
// windows of other sizes walk at the same pace and no peer can move a boxer further.
constexpr Field keys_fields[] = {
    ROOM,
    COUNT,
    of_kind(FIELD_DIRECTION, offsetof(Message, velX)),
    of_kind(FIELD_DIRECTION, offsetof(Message, velY)),
    number(offsetof(Message, punchStage)),
    PAUSE,
};

// Who makes a message: the lobby from netInfo (messages_make), or the fight.
enum MadeBy : int32_t { MADE_BY_LOBBY, MADE_BY_FIGHT };

struct Layout {
    char letter;
    MadeBy madeBy;
    const Field *fields;
    size_t count;
};

template <size_t N>
constexpr Layout layout(char letter, MadeBy madeBy, const Field (&fields)[N]) {
    return {letter, madeBy, fields, N};
}

// clang-format off
constexpr Layout layouts[] = {
    layout(MSG_GAME_CREATE,       MADE_BY_LOBBY, create_fields),
    layout(MSG_JOINED_GAME,       MADE_BY_LOBBY, name_fields),
    layout(MSG_STARTING_GAME,     MADE_BY_LOBBY, start_fields),
    layout(MSG_STARTING_GAME_ACK, MADE_BY_LOBBY, name_fields),
    layout(MSG_GAME_STATE,        MADE_BY_FIGHT, state_fields),
    layout(MSG_KEY_PRESS,         MADE_BY_FIGHT, keys_fields),
    layout(MSG_KICK_GAME,         MADE_BY_LOBBY, name_fields),
    layout(MSG_CANCEL_GAME,       MADE_BY_LOBBY, name_fields),
    layout(MSG_LEAVE_GAME,        MADE_BY_LOBBY, name_fields),
};
// clang-format on

const Layout *find_layout(char letter) {
    for (const Layout &entry : layouts) {
        if (entry.letter == letter) return &entry;
    }
    return nullptr;
}

template <typename T>
T *field_in(void *record, const Field &field) {
    return reinterpret_cast<T *>(static_cast<char *>(record) + field.offset);
}

template <typename T>
const T *field_in(const void *record, const Field &field) {
    return reinterpret_cast<const T *>(static_cast<const char *>(record) + field.offset);
}

// --- encoding ----------------------------------------------------------------

void add_space(char *buffer) {
    size_t used = strnlen(buffer, MESSAGE_SIZE);
    if (used + 1 < static_cast<size_t>(MESSAGE_SIZE)) buffer[used] = ' ';
}

int32_t number_of(const void *record, const Field &field) {
    switch (field.kind) {
    case FIELD_COLOR: return *field_in<uint16_t>(record, field);
    case FIELD_COUNT: return static_cast<int32_t>(*field_in<uint32_t>(record, field));
    default: return *field_in<int32_t>(record, field);
    }
}

// Field 1 follows the letter without a separator, every later field after one space.
void encode_fields(const Field *fields, size_t count, const void *record, char *buffer) {
    for (size_t i = 0; i < count; ++i) {
        const Field &field = fields[i];
        if (field.kind == FIELD_BOXER) {
            encode_fields(boxer_fields, std::size(boxer_fields), field_in<MessageFighter>(record, field), buffer);
            continue;
        }
        if (field.kind != FIELD_ROOM) add_space(buffer);
        if (field.kind == FIELD_ROOM || field.kind == FIELD_TEXT) {
            const char *value = field_in<char>(record, field);
            concat_str_to_buffer(value, static_cast<int>(strnlen(value, field.size)), buffer);
        } else {
            concat_int_to_buffer(number_of(record, field), buffer);
        }
    }
}

int send_message(const Message *message, char destination) {
    char buffer[MESSAGE_SIZE];
    if (!messages_encode(message, buffer)) return 0;
    return net_send_udp_abstract(destination, buffer, MESSAGE_SIZE);
}

int send_lobby_message(char letter, char destination) {
    Message message;
    if (!messages_make(letter, 0, &message)) return 0;
    return send_message(&message, destination);
}

// A fight message goes out with this player's room and its running count.
int send_fight_message(const Message *fight, char letter) {
    Message message = *fight;
    message.letter = letter;
    std::snprintf(message.roomId, sizeof message.roomId, "%s", netInfo.roomId);
    message.number = netInfo.sentMsgNumber;
    return send_message(&message, DEST_PEER);
}

// --- decoding ----------------------------------------------------------------

int32_t sign(int32_t value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

// Reads the fields in order into the record; a field that cannot be read sets
// the reader's error, and every read after it fails too.
void decode_fields(TokenReader *reader, const Field *fields, size_t count, void *record) {
    for (size_t i = 0; i < count; ++i) {
        const Field &field = fields[i];
        switch (field.kind) {
        case FIELD_ROOM:
            static_cast<Message *>(record)->roomIdLength =
                token_read_text(reader, field_in<char>(record, field), static_cast<unsigned>(field.size));
            break;
        case FIELD_TEXT:
            token_read_text(reader, field_in<char>(record, field), static_cast<unsigned>(field.size));
            break;
        case FIELD_NUMBER:
            *field_in<int32_t>(record, field) = std::clamp(token_read_number(reader), field.low, field.high);
            break;
        case FIELD_DIRECTION: *field_in<int32_t>(record, field) = sign(token_read_number(reader)); break;
        case FIELD_COLOR: *field_in<uint16_t>(record, field) = static_cast<uint16_t>(token_read_number(reader)); break;
        case FIELD_COUNT: *field_in<uint32_t>(record, field) = static_cast<uint32_t>(token_read_number(reader)); break;
        case FIELD_BOXER:
            decode_fields(reader, boxer_fields, std::size(boxer_fields), field_in<MessageFighter>(record, field));
            break;
        }
    }
}

// --- the acceptance table ----------------------------------------------------

enum CheckScreen : int32_t { IN_LOBBY, IN_LOBBY_STARTING, IN_FIGHT, IN_LOBBY_OR_FIGHT };
enum CheckRole : int32_t { ROLE_HOST, ROLE_NOT_HOST, ROLE_ANY };
// A sender or room test: none, always, only for the part that concerns this
// player's own room, or only once the host has a guest.
enum CheckTest : int32_t { TEST_NONE, TEST_ALWAYS, TEST_OWN_ROOM_PART, TEST_ONCE_SEATED };
enum CheckOrder : int32_t { ORDER_NONE, ORDER_NEWER };

struct Acceptance {
    char letter;
    CheckScreen screen;
    CheckRole role;
    CheckTest sender;
    CheckTest room;
    CheckOrder order;
};

// Every letter is taken only in the role that receives it from a peer built
// as this game is: a stranger that took the free seat cannot start, ack, play
// or kick in the other role. Field 1 must always be a real room id.
// clang-format off
constexpr Acceptance acceptance_table[] = {
    // letter               screen              role of the receiver  sender test          room test            order
    {MSG_GAME_CREATE,       IN_LOBBY,           ROLE_NOT_HOST,        TEST_OWN_ROOM_PART,  TEST_OWN_ROOM_PART,  ORDER_NONE},
    {MSG_JOINED_GAME,       IN_LOBBY,           ROLE_HOST,            TEST_ONCE_SEATED,    TEST_ALWAYS,         ORDER_NONE},
    {MSG_STARTING_GAME,     IN_LOBBY,           ROLE_NOT_HOST,        TEST_ALWAYS,         TEST_ALWAYS,         ORDER_NONE},
    {MSG_STARTING_GAME_ACK, IN_LOBBY_STARTING,  ROLE_HOST,            TEST_ALWAYS,         TEST_ALWAYS,         ORDER_NONE},
    {MSG_GAME_STATE,        IN_FIGHT,           ROLE_NOT_HOST,        TEST_ALWAYS,         TEST_ALWAYS,         ORDER_NEWER},
    {MSG_KEY_PRESS,         IN_FIGHT,           ROLE_HOST,            TEST_ALWAYS,         TEST_ALWAYS,         ORDER_NEWER},
    // The guest's keys from the fight stand for an acknowledgement that was lost.
    {MSG_KEY_PRESS,         IN_LOBBY_STARTING,  ROLE_HOST,            TEST_ALWAYS,         TEST_ALWAYS,         ORDER_NONE},
    {MSG_KICK_GAME,         IN_LOBBY,           ROLE_NOT_HOST,        TEST_ALWAYS,         TEST_ALWAYS,         ORDER_NONE},
    {MSG_CANCEL_GAME,       IN_LOBBY,           ROLE_ANY,             TEST_OWN_ROOM_PART,  TEST_OWN_ROOM_PART,  ORDER_NONE},
    {MSG_LEAVE_GAME,        IN_LOBBY_OR_FIGHT,  ROLE_ANY,             TEST_ALWAYS,         TEST_ALWAYS,         ORDER_NONE},
};
// clang-format on

int screen_fits(CheckScreen wanted, const MessageSituation *situation) {
    const int lobby = situation->screen == MESSAGE_IN_LOBBY;
    switch (wanted) {
    case IN_LOBBY: return lobby;
    case IN_LOBBY_STARTING: return lobby && situation->starting;
    case IN_FIGHT: return situation->screen == MESSAGE_IN_FIGHT;
    case IN_LOBBY_OR_FIGHT: return lobby || situation->screen == MESSAGE_IN_FIGHT;
    }
    return 0;
}

// The row for a letter in the situation; a lobby that is starting prefers the
// row made for it.
const Acceptance *find_row(char letter, const MessageSituation *situation) {
    const Acceptance *found = nullptr;
    for (const Acceptance &row : acceptance_table) {
        if (row.letter != letter || !screen_fits(row.screen, situation)) continue;
        if (!found || row.screen == IN_LOBBY_STARTING) found = &row;
    }
    return found;
}

int role_fits(CheckRole role) {
    switch (role) {
    case ROLE_HOST: return netInfo.isHost == 1;
    case ROLE_NOT_HOST: return netInfo.isHost != 1;
    case ROLE_ANY: return 1;
    }
    return 0;
}

int test_passes(CheckTest test, int holds) {
    switch (test) {
    case TEST_NONE:
    case TEST_OWN_ROOM_PART: return 1;
    case TEST_ALWAYS: return holds;
    case TEST_ONCE_SEATED: return netInfo.guestJoined != 1 || holds;
    }
    return 0;
}

}  // namespace

int messages_encode(const Message *message, char *buffer) {
    std::memset(buffer, 0, MESSAGE_SIZE);
    const Layout *found = message ? find_layout(message->letter) : nullptr;
    if (!found) return 0;
    buffer[0] = message->letter;
    encode_fields(found->fields, found->count, message, buffer);
    return 1;
}

int messages_make(char letter, int32_t fightTime, Message *message) {
    *message = Message{};
    const Layout *found = find_layout(letter);
    if (!found || found->madeBy != MADE_BY_LOBBY) return 0;
    // Every lobby field is filled; the letter's table picks the ones it sends.
    message->letter = letter;
    std::snprintf(message->roomId, sizeof message->roomId, "%s", netInfo.roomId);
    std::snprintf(message->name, sizeof message->name, "%s", netInfo.username);
    std::snprintf(message->guestName, sizeof message->guestName, "%s", netInfo.peerUsername);
    message->fightTime = fightTime;
    message->fighter1Color = netInfo.fighter1Color;
    message->fighter2Color = netInfo.fighter2Color;
    return 1;
}

int messages_game_create(int32_t fightTime) {
    Message message;
    messages_make(MSG_GAME_CREATE, fightTime, &message);
    return send_message(&message, DEST_GROUP);
}
int messages_joined_game() { return send_lobby_message(MSG_JOINED_GAME, DEST_PEER); }
int messages_starting_game() { return send_lobby_message(MSG_STARTING_GAME, DEST_PEER); }
int messages_starting_game_ack() { return send_lobby_message(MSG_STARTING_GAME_ACK, DEST_PEER); }
int messages_game_state(const Message *state) { return send_fight_message(state, MSG_GAME_STATE); }
int messages_key_press(const Message *keys) { return send_fight_message(keys, MSG_KEY_PRESS); }
int messages_kick_game() { return send_lobby_message(MSG_KICK_GAME, DEST_PEER); }
int messages_cancel_game() { return send_lobby_message(MSG_CANCEL_GAME, DEST_GROUP); }
int messages_leave_game() { return send_lobby_message(MSG_LEAVE_GAME, DEST_PEER); }

namespace {

int send_repeated(int (*send)()) {
    int sent = 0;
    for (int i = 0; i < UNANSWERED_MESSAGES; ++i) sent |= send();
    return sent;
}

}  // namespace

int messages_leave_game_repeated() { return send_repeated(messages_leave_game); }

int messages_cancel_game_repeated() { return send_repeated(messages_cancel_game); }

int messages_decode(const char *buffer, int length, Message *message) {
    *message = Message{};
    if (!buffer || length <= 0) return 0;
    const Layout *found = find_layout(buffer[0]);
    if (!found) return 0;
    message->letter = buffer[0];
    TokenReader reader;
    token_reader_init(&reader, buffer, length < MESSAGE_SIZE ? length : MESSAGE_SIZE, 1);
    decode_fields(&reader, found->fields, found->count, message);
    if (reader.error) {
        *message = Message{};
        return 0;
    }
    return 1;
}

int interpret_message(const char *message, int length, const MessageSituation *situation, Message *accepted) {
    if (!accepted) return 0;
    if (!situation || !messages_decode(message, length, accepted)) return 0;
    const Acceptance *row = find_row(accepted->letter, situation);
    // Rooms are made with ids of exactly this length; any other names no room,
    // even where its first bytes would.
    if (!row || !role_fits(row->role) || accepted->roomIdLength != ROOM_ID_LENGTH) return 0;
    const int peer = net_sender_is_peer();
    const int ownRoom = net_room_ids_match(netInfo.roomId, accepted->roomId);
    if (!test_passes(row->sender, peer) || !test_passes(row->room, ownRoom)) return 0;
    if (row->order == ORDER_NEWER) {
        if (accepted->number <= netInfo.receivedMsgNumber) return 0;
        netInfo.receivedMsgNumber = accepted->number;
    }
    accepted->ownRoom = peer && ownRoom;
    return 1;
}

int32_t messages_apply_pause(int32_t mine, int32_t sent) {
    // The sender's own pause is, seen from here, a pause by the other player, and the other way round.
    int32_t seen = sent;
    if (sent == PAUSED_HERE) seen = PAUSED_BY_OTHER;
    if (sent == PAUSED_BY_OTHER) seen = PAUSED_HERE;
    if (mine == PAUSE_RUNNING && seen == PAUSED_BY_OTHER) return PAUSED_BY_OTHER;
    if (mine == PAUSED_BY_OTHER && seen == PAUSE_RUNNING) return PAUSE_RUNNING;
    return mine;
}
