// src/net/messages.cpp — the nine LAN messages: their encoding, their sending and what a received one does.
#include "net/messages.hpp"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "fight/fighter.hpp"
#include "fight/game.hpp"
#include "net/net.hpp"
#include "net/peer_list.hpp"
#include "net/token_list.hpp"
#include "screens/lan_menu.hpp"

namespace {

constexpr int ROOM_SCRATCH_WIDE = 20;
constexpr int NUMBER_SCRATCH = 20;
constexpr int ANNOUNCEMENT_FIELDS = 6;

// A peer's unit position is kept well inside what the pixel arithmetic can hold.
constexpr int32_t UNIT_POSITION_LIMIT = 1000;
constexpr int32_t MAX_PUNCH_FRAMES = 1000;
constexpr int32_t MAX_SCORE = 999;
constexpr int32_t MAX_REMAINING = 24 * 60 * 60;

constexpr int32_t PAUSE_RUNNING = 0;
constexpr int32_t PAUSED_HERE = 1;
constexpr int32_t PAUSED_BY_OTHER = 2;

Game *shown_fight() {
    const StateMachine *machine = context_state_machine();
    if (!machine || machine->currentState != STATE_GAME) return nullptr;
    Game *game = static_cast<Game *>(machine->stateObject);
    if (!game || !game->boxer1 || !game->boxer2) return nullptr;
    return game;
}

LanMenuState *shown_lobby() {
    const StateMachine *machine = context_state_machine();
    if (!machine || machine->currentState != STATE_LAN_MENU) return nullptr;
    return static_cast<LanMenuState *>(machine->stateObject);
}

void add_text(char *buffer, const char *text) {
    concat_str_to_buffer(text, static_cast<int>(std::strlen(text)), buffer);
}

void add_space(char *buffer) {
    size_t used = strnlen(buffer, MESSAGE_SIZE);
    if (used + 1 < static_cast<size_t>(MESSAGE_SIZE)) buffer[used] = ' ';
}

void add_fighter(char *buffer, const Fighter *fighter) {
    int32_t unitX = 0;
    int32_t unitY = 0;
    fighter_get_unit_from_pos(&unitX, &unitY, fighter);
    const int32_t values[] = {unitX,
                              unitY,
                              fighter->side,
                              fighter->punchStage,
                              fighter->punchArm,
                              fighter->punchFrames,
                              fighter->knockFrames,
                              fighter->flexArm,
                              fighter->score};
    for (int32_t value : values) {
        add_space(buffer);
        concat_int_to_buffer(value, buffer);
    }
}

// Room id, then the sender's own name: the layout of 'b', 'd', 'g', 'h' and 'i'.
void encode_short(char *buffer) {
    add_text(buffer, netInfo.roomId);
    add_space(buffer);
    add_text(buffer, netInfo.username);
}

int encode_body(char letter, char *buffer) {
    switch (letter) {
    case MSG_GAME_CREATE:
        add_text(buffer, netInfo.roomId);
        add_space(buffer);
        add_text(buffer, netInfo.username);
        add_space(buffer);
        add_text(buffer, netInfo.peerUsername);
        add_space(buffer);
        concat_int_to_buffer(context_get()->fightTime, buffer);
        add_space(buffer);
        concat_int_to_buffer(netInfo.fighter1Color, buffer);
        add_space(buffer);
        concat_int_to_buffer(netInfo.fighter2Color, buffer);
        return 1;
    case MSG_JOINED_GAME:
    case MSG_STARTING_GAME_ACK:
    case MSG_KICK_GAME:
    case MSG_CANCEL_GAME:
    case MSG_LEAVE_GAME: encode_short(buffer); return 1;
    case MSG_STARTING_GAME:
        add_text(buffer, netInfo.roomId);
        add_space(buffer);
        concat_int_to_buffer(netInfo.fighter1Color, buffer);
        add_space(buffer);
        concat_int_to_buffer(netInfo.fighter2Color, buffer);
        return 1;
    case MSG_GAME_STATE: {
        const Game *game = shown_fight();
        if (!game) return 0;
        add_text(buffer, netInfo.roomId);
        add_space(buffer);
        concat_int_to_buffer(static_cast<int>(netInfo.sentMsgNumber), buffer);
        add_fighter(buffer, game->boxer1);
        add_fighter(buffer, game->boxer2);
        add_space(buffer);
        concat_int_to_buffer(game->remaining, buffer);
        add_space(buffer);
        concat_int_to_buffer(game->pauseState, buffer);
        return 1;
    }
    case MSG_KEY_PRESS: {
        const Game *game = shown_fight();
        if (!game) return 0;
        const int32_t values[] = {game->boxer2->velX, game->boxer2->velY, game->boxer2->punchStage, game->pauseState};
        add_text(buffer, netInfo.roomId);
        add_space(buffer);
        concat_int_to_buffer(static_cast<int>(netInfo.sentMsgNumber), buffer);
        for (int32_t value : values) {
            add_space(buffer);
            concat_int_to_buffer(value, buffer);
        }
        return 1;
    }
    default: return 0;
    }
}

int send_message(char letter, char destination) {
    char buffer[MESSAGE_SIZE];
    if (!messages_encode(letter, buffer)) return 0;
    return net_send_udp_abstract(destination, buffer, MESSAGE_SIZE);
}

int32_t clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

int32_t sign(int32_t value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

// The fields of one received message, read by number; numbers share one
// scratch, so a missing field repeats the one read before it.
struct Fields {
    ListNode *tokens = nullptr;
    char number[NUMBER_SCRATCH] = {};

    explicit Fields(const char *message) { extract_tokens_from_transmission(message, 1, &tokens); }
    ~Fields() { delete_token_list(&tokens); }
    Fields(const Fields &) = delete;
    Fields &operator=(const Fields &) = delete;

    void text(char *destination, unsigned size, int n) const {
        get_string_token_by_number(destination, size, n, tokens);
    }

    int32_t integer(int n) {
        get_string_token_by_number(number, sizeof number, n, tokens);
        return token_parse_int(number);
    }

    // Field 1 is a room id as rooms are made: 8 characters, no more, no fewer.
    int names_a_room() const { return get_token_length_by_number(1, tokens) == ROOM_ID_SIZE - 1; }

    // Field 1 names this player's room: the whole field, not a cut copy of it.
    int for_this_room() const {
        char room[ROOM_ID_SIZE] = {};
        text(room, sizeof room, 1);
        return get_token_length_by_number(1, tokens) == ROOM_ID_SIZE - 1 && net_room_ids_match(netInfo.roomId, room);
    }
};

int from_peer() {
    const char *sender = net_get_sender_ip();
    return sender && net_sender_ip_match(sender);
}

void apply_pause(Game *game, int32_t senderValue) {
    // The sender's own pause is, seen from here, a pause by the other player, and the other way round.
    int32_t seen = senderValue;
    if (senderValue == PAUSED_HERE) seen = PAUSED_BY_OTHER;
    if (senderValue == PAUSED_BY_OTHER) seen = PAUSED_HERE;
    if (game->pauseState == PAUSE_RUNNING && seen == PAUSED_BY_OTHER) {
        game->pauseState = PAUSED_BY_OTHER;
    } else if (game->pauseState == PAUSED_BY_OTHER && seen == PAUSE_RUNNING) {
        game->pauseState = PAUSE_RUNNING;
    }
}

// Field 2 of a fight message; 1 (and recorded) when it is above the last one accepted.
int accept_newer(Fields &fields) {
    uint32_t number = static_cast<uint32_t>(fields.integer(2));
    if (number <= netInfo.receivedMsgNumber) return 0;
    netInfo.receivedMsgNumber = number;
    return 1;
}

// Fields first..first+8 of a game state: one boxer as the host has it. The
// indices that select sprites and rectangles are held to their ranges, so a
// corrupt datagram can only show a wrong pose.
void read_fighter(Fields &fields, int first, Fighter *fighter) {
    int32_t unitX = clamp(fields.integer(first), -UNIT_POSITION_LIMIT, UNIT_POSITION_LIMIT);
    int32_t unitY = clamp(fields.integer(first + 1), -UNIT_POSITION_LIMIT, UNIT_POSITION_LIMIT);
    fighter_set_pos_from_unit(unitX, unitY, fighter);
    fighter->side = clamp(fields.integer(first + 2), 0, 1);
    fighter->punchStage = clamp(fields.integer(first + 3), 0, LAST_PUNCH_STAGE);
    fighter->punchArm = clamp(fields.integer(first + 4), 0, 1);
    fighter->punchFrames = clamp(fields.integer(first + 5), 0, MAX_PUNCH_FRAMES);
    fighter->knockFrames = clamp(fields.integer(first + 6), 0, KNOCK_BACK_FRAMES);
    fighter->flexArm = clamp(fields.integer(first + 7), 0, FLEX_NONE);
    fighter->score = clamp(fields.integer(first + 8), 0, MAX_SCORE);
}

void on_game_create(const char *message) {
    if (context_state_machine()->currentState != STATE_LAN_MENU || netInfo.isHost != 0) return;
    Fields fields(message);
    // Anyone can send to the port: a bare letter or a cut announcement would
    // otherwise stand in the room list as a row that no host is behind.
    if (!fields.names_a_room() || count_list(fields.tokens) < ANNOUNCEMENT_FIELDS) return;
    char room[ROOM_SCRATCH_WIDE] = {};
    fields.text(room, sizeof room, 1);
    const char *sender = net_get_sender_ip();
    update_peer_list(message, sender ? sender : "", room, &creatorList);
    update_peer_heartbeat(SDL_GetTicks(), room, creatorList);
    if (!fields.for_this_room() || !from_peer()) return;

    fields.text(netInfo.peerUsername, sizeof netInfo.peerUsername, 2);
    // Until the host has taken our join it announces no guest name; that must
    // not wipe the name this player typed.
    char ownName[USERNAME_SIZE] = {};
    fields.text(ownName, sizeof ownName, 3);
    if (ownName[0] != '\0') std::snprintf(netInfo.username, sizeof netInfo.username, "%s", ownName);
    netInfo.fightTime = fields.integer(4);
    lan_load_time_texture(netInfo.fightTime);
    int32_t color1 = fields.integer(5);
    if (color1 != netInfo.fighter1Color) {
        netInfo.fighter1Color = static_cast<uint16_t>(color1);
        netInfo.fighter2Color = static_cast<uint16_t>(fields.integer(6));
        lan_set_players_color(netInfo.fighter1Color, netInfo.fighter2Color);
    }
    netInfo.heartbeat = SDL_GetTicks();
}

void on_joined_game(const char *message) {
    if (context_state_machine()->currentState != STATE_LAN_MENU || netInfo.isHost != 1) return;
    Fields fields(message);
    if (netInfo.guestJoined != 1) {
        // Only a join for our own room takes the free seat: otherwise any
        // datagram to the game's port could make its sender the guest.
        if (!fields.for_this_room()) return;
        const char *sender = net_get_sender_ip();
        fields.text(netInfo.peerUsername, sizeof netInfo.peerUsername, 2);
        std::memset(netInfo.peerIp, 0, sizeof netInfo.peerIp);
        std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", sender ? sender : "");
        netInfo.heartbeat = SDL_GetTicks();
        netInfo.guestJoined = 1;
        return;
    }
    if (fields.for_this_room() && from_peer()) netInfo.heartbeat = SDL_GetTicks();
}

void on_starting_game(const char *message) {
    StateMachine *machine = context_state_machine();
    if (machine->currentState != STATE_LAN_MENU || !from_peer()) return;
    Fields fields(message);
    if (!fields.for_this_room()) return;
    netInfo.fighter1Color = static_cast<uint16_t>(fields.integer(2));
    netInfo.fighter2Color = static_cast<uint16_t>(fields.integer(3));
    net_setup_p2p_struct();
    messages_starting_game_ack();
    if (machine->currentState != STATE_GAME) machine->nextState = STATE_GAME;
}

void on_starting_game_ack(const char *message) {
    StateMachine *machine = context_state_machine();
    LanMenuState *lobby = shown_lobby();
    if (!lobby || lobby->starting != 1 || !from_peer()) return;
    Fields fields(message);
    if (!fields.for_this_room()) return;
    machine->nextState = STATE_GAME;
    lobby->starting = 0;
}

void on_game_state(const char *message) {
    Game *game = shown_fight();
    if (!game || !from_peer()) return;
    Fields fields(message);
    if (!fields.for_this_room() || !accept_newer(fields)) return;
    read_fighter(fields, 3, game->boxer1);
    read_fighter(fields, 12, game->boxer2);
    game->remaining = clamp(fields.integer(21), 0, MAX_REMAINING);
    apply_pause(game, fields.integer(22));
    netInfo.heartbeat = SDL_GetTicks();
}

void on_key_press(const char *message) {
    // The guest acknowledges the start once, and that datagram can be lost;
    // the key presses it sends from the fight every frame say the same.
    if (shown_lobby()) {
        on_starting_game_ack(message);
        return;
    }
    Game *game = shown_fight();
    if (!game || !from_peer()) return;
    Fields fields(message);
    char room[ROOM_SCRATCH_WIDE] = {};
    fields.text(room, sizeof room, 1);
    if (std::strcmp(room, netInfo.roomId) != 0 || !accept_newer(fields)) return;
    // Only the direction is taken: the step is the host's own, so windows of
    // other sizes walk at the same pace and no peer can move a boxer further.
    Fighter *guest = game->boxer2;
    guest->velX = sign(fields.integer(3)) * guest->speedX;
    guest->velY = sign(fields.integer(4)) * guest->speedY;
    if (guest->punchStage == 0 && fields.integer(5) == 1) guest->punchStage = 1;
    apply_pause(game, fields.integer(6));
    netInfo.heartbeat = SDL_GetTicks();
}

void on_kick_game(const char *message) {
    if (netInfo.isHost != 0 || context_state_machine()->currentState != STATE_LAN_MENU || !from_peer()) return;
    Fields fields(message);
    if (!fields.for_this_room()) return;
    char room[ROOM_ID_SIZE] = {};
    fields.text(room, sizeof room, 1);
    lan_leave_host_room(shown_lobby(), room);
}

void on_cancel_game(const char *message) {
    if (context_state_machine()->currentState != STATE_LAN_MENU) return;
    Fields fields(message);
    // A longer id read into the room-sized scratch would be cut to a listed room's id.
    if (!fields.names_a_room()) return;
    char room[ROOM_ID_SIZE] = {};
    fields.text(room, sizeof room, 1);
    delete_peer_from_list(&creatorList, room);
    if (from_peer() && fields.for_this_room()) lan_leave_host_room(shown_lobby(), room);
}

void on_leave_game(const char *message) {
    StateMachine *machine = context_state_machine();
    int32_t state = machine->currentState;
    if ((state != STATE_LAN_MENU && state != STATE_GAME) || !from_peer()) return;
    Fields fields(message);
    if (!fields.for_this_room()) return;
    net_reset_peer_info();
    Game *game = shown_fight();
    if (context_get()->gameMode == MODE_LAN && game) game_request_end(game);
}

}  // namespace

int messages_encode(char letter, char *buffer) {
    std::memset(buffer, 0, MESSAGE_SIZE);
    buffer[0] = letter;
    if (!encode_body(letter, buffer)) {
        std::memset(buffer, 0, MESSAGE_SIZE);
        return 0;
    }
    return 1;
}

int messages_game_create() { return send_message(MSG_GAME_CREATE, DEST_GROUP); }
int messages_joined_game() { return send_message(MSG_JOINED_GAME, DEST_PEER); }
int messages_starting_game() { return send_message(MSG_STARTING_GAME, DEST_PEER); }
int messages_starting_game_ack() { return send_message(MSG_STARTING_GAME_ACK, DEST_PEER); }
int messages_game_state() { return send_message(MSG_GAME_STATE, DEST_PEER); }
int messages_key_press() { return send_message(MSG_KEY_PRESS, DEST_PEER); }
int messages_kick_game() { return send_message(MSG_KICK_GAME, DEST_PEER); }
int messages_cancel_game() { return send_message(MSG_CANCEL_GAME, DEST_GROUP); }
int messages_leave_game() { return send_message(MSG_LEAVE_GAME, DEST_PEER); }

void interpret_message(const char *message, int) {
    if (!message || !context_state_machine()) return;
    switch (message[0]) {
    case MSG_GAME_CREATE: on_game_create(message); break;
    case MSG_JOINED_GAME: on_joined_game(message); break;
    case MSG_STARTING_GAME: on_starting_game(message); break;
    case MSG_STARTING_GAME_ACK: on_starting_game_ack(message); break;
    case MSG_GAME_STATE: on_game_state(message); break;
    case MSG_KEY_PRESS: on_key_press(message); break;
    case MSG_KICK_GAME: on_kick_game(message); break;
    case MSG_CANCEL_GAME: on_cancel_game(message); break;
    case MSG_LEAVE_GAME: on_leave_game(message); break;
    default: break;
    }
}
