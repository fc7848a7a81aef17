// src/net/messages.cpp — the nine LAN messages: encoding and sending, decoding, and the one acceptance check.
#include "net/messages.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "net/net.hpp"
#include "net/token_list.hpp"

namespace {

// A peer's unit position is kept well inside what the pixel arithmetic can hold.
constexpr int32_t UNIT_POSITION_LIMIT = 1000;
constexpr int32_t MAX_PUNCH_FRAMES = 1000;
constexpr int32_t MAX_SCORE = 999;
constexpr int32_t MAX_REMAINING = 24 * 60 * 60;

// --- encoding ----------------------------------------------------------------

void add_space(char *buffer) {
    size_t used = strnlen(buffer, MESSAGE_SIZE);
    if (used + 1 < static_cast<size_t>(MESSAGE_SIZE)) buffer[used] = ' ';
}

void add_text(char *buffer, const char *text) {
    add_space(buffer);
    concat_str_to_buffer(text, static_cast<int>(std::strlen(text)), buffer);
}

void add_number(char *buffer, int32_t value) {
    add_space(buffer);
    concat_int_to_buffer(value, buffer);
}

void add_fighter(char *buffer, const MessageFighter *fighter) {
    const int32_t values[] = {fighter->unitX,
                              fighter->unitY,
                              fighter->side,
                              fighter->punchStage,
                              fighter->punchArm,
                              fighter->punchFrames,
                              fighter->knockFrames,
                              fighter->flexArm,
                              fighter->score};
    for (int32_t value : values) add_number(buffer, value);
}

int encode_body(const Message *message, char *buffer) {
    // Field 1 follows the letter without a separator.
    concat_str_to_buffer(message->roomId, static_cast<int>(strnlen(message->roomId, ROOM_ID_SIZE)), buffer);
    switch (message->letter) {
    case MSG_GAME_CREATE:
        add_text(buffer, message->name);
        add_text(buffer, message->guestName);
        add_number(buffer, message->fightTime);
        add_number(buffer, message->fighter1Color);
        add_number(buffer, message->fighter2Color);
        return 1;
    case MSG_JOINED_GAME:
    case MSG_STARTING_GAME_ACK:
    case MSG_KICK_GAME:
    case MSG_CANCEL_GAME:
    case MSG_LEAVE_GAME: add_text(buffer, message->name); return 1;
    case MSG_STARTING_GAME:
        add_number(buffer, message->fighter1Color);
        add_number(buffer, message->fighter2Color);
        return 1;
    case MSG_GAME_STATE:
        add_number(buffer, static_cast<int32_t>(message->number));
        add_fighter(buffer, &message->fighters[0]);
        add_fighter(buffer, &message->fighters[1]);
        add_number(buffer, message->remaining);
        add_number(buffer, message->pauseState);
        return 1;
    case MSG_KEY_PRESS:
        add_number(buffer, static_cast<int32_t>(message->number));
        add_number(buffer, message->velX);
        add_number(buffer, message->velY);
        add_number(buffer, message->punchStage);
        add_number(buffer, message->pauseState);
        return 1;
    default: return 0;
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

// Nine numbers of a game state: one boxer as the host has it. The fields that
// select sprites are the fight's to hold to their ranges.
void read_fighter(TokenReader *reader, MessageFighter *fighter) {
    fighter->unitX = std::clamp<int32_t>(token_read_number(reader), -UNIT_POSITION_LIMIT, UNIT_POSITION_LIMIT);
    fighter->unitY = std::clamp<int32_t>(token_read_number(reader), -UNIT_POSITION_LIMIT, UNIT_POSITION_LIMIT);
    fighter->side = std::clamp<int32_t>(token_read_number(reader), 0, 1);
    fighter->punchStage = token_read_number(reader);
    fighter->punchArm = std::clamp<int32_t>(token_read_number(reader), 0, 1);
    fighter->punchFrames = std::clamp<int32_t>(token_read_number(reader), 0, MAX_PUNCH_FRAMES);
    fighter->knockFrames = token_read_number(reader);
    fighter->flexArm = token_read_number(reader);
    fighter->score = std::clamp<int32_t>(token_read_number(reader), 0, MAX_SCORE);
}

void decode_body(TokenReader *reader, Message *message) {
    switch (message->letter) {
    case MSG_GAME_CREATE:
        token_read_text(reader, message->name, sizeof message->name);
        token_read_text(reader, message->guestName, sizeof message->guestName);
        message->fightTime = token_read_number(reader);
        message->fighter1Color = static_cast<uint16_t>(token_read_number(reader));
        message->fighter2Color = static_cast<uint16_t>(token_read_number(reader));
        break;
    case MSG_JOINED_GAME:
    case MSG_STARTING_GAME_ACK:
    case MSG_KICK_GAME:
    case MSG_CANCEL_GAME:
    case MSG_LEAVE_GAME: token_read_text(reader, message->name, sizeof message->name); break;
    case MSG_STARTING_GAME:
        message->fighter1Color = static_cast<uint16_t>(token_read_number(reader));
        message->fighter2Color = static_cast<uint16_t>(token_read_number(reader));
        break;
    case MSG_GAME_STATE:
        message->number = static_cast<uint32_t>(token_read_number(reader));
        read_fighter(reader, &message->fighters[0]);
        read_fighter(reader, &message->fighters[1]);
        message->remaining = std::clamp<int32_t>(token_read_number(reader), 0, MAX_REMAINING);
        message->pauseState = token_read_number(reader);
        break;
    case MSG_KEY_PRESS:
        message->number = static_cast<uint32_t>(token_read_number(reader));
        // Only the direction is taken: the step is the host's own, so windows
        // of other sizes walk at the same pace and no peer can move a boxer further.
        message->velX = sign(token_read_number(reader));
        message->velY = sign(token_read_number(reader));
        message->punchStage = token_read_number(reader);
        message->pauseState = token_read_number(reader);
        break;
    default: break;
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
    if (!message) return 0;
    buffer[0] = message->letter;
    if (!encode_body(message, buffer)) {
        std::memset(buffer, 0, MESSAGE_SIZE);
        return 0;
    }
    return 1;
}

int messages_make(char letter, int32_t fightTime, Message *message) {
    *message = Message{};
    message->letter = letter;
    std::snprintf(message->roomId, sizeof message->roomId, "%s", netInfo.roomId);
    std::snprintf(message->name, sizeof message->name, "%s", netInfo.username);
    message->fighter1Color = netInfo.fighter1Color;
    message->fighter2Color = netInfo.fighter2Color;
    switch (letter) {
    case MSG_GAME_CREATE:
        std::snprintf(message->guestName, sizeof message->guestName, "%s", netInfo.peerUsername);
        message->fightTime = fightTime;
        return 1;
    case MSG_JOINED_GAME:
    case MSG_STARTING_GAME:
    case MSG_STARTING_GAME_ACK:
    case MSG_KICK_GAME:
    case MSG_CANCEL_GAME:
    case MSG_LEAVE_GAME: return 1;
    default: *message = Message{}; return 0;
    }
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

int messages_leave_game_repeated() {
    int sent = 0;
    for (int i = 0; i < LEAVE_MESSAGES; ++i) sent |= messages_leave_game();
    return sent;
}

int messages_decode(const char *buffer, int length, Message *message) {
    *message = Message{};
    if (!buffer || length <= 0) return 0;
    const char letter = buffer[0];
    if (letter < MSG_GAME_CREATE || letter > MSG_LEAVE_GAME) return 0;
    message->letter = letter;
    TokenReader reader;
    token_reader_init(&reader, buffer, length < MESSAGE_SIZE ? length : MESSAGE_SIZE, 1);
    message->roomIdLength = token_read_text(&reader, message->roomId, sizeof message->roomId);
    decode_body(&reader, message);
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
