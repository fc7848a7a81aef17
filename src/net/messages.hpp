// src/net/messages.hpp — the nine messages of the LAN protocol: their records, encoding, sending, decoding and checks.
#pragma once

#include <cstdint>

#include "net/net.hpp"

inline constexpr char MSG_GAME_CREATE = 'a';
inline constexpr char MSG_JOINED_GAME = 'b';
inline constexpr char MSG_STARTING_GAME = 'c';
inline constexpr char MSG_STARTING_GAME_ACK = 'd';
inline constexpr char MSG_GAME_STATE = 'e';
inline constexpr char MSG_KEY_PRESS = 'f';
inline constexpr char MSG_KICK_GAME = 'g';
inline constexpr char MSG_CANCEL_GAME = 'h';
inline constexpr char MSG_LEAVE_GAME = 'i';

// The pause states of a fight as both machines send them.
inline constexpr int32_t PAUSE_RUNNING = 0;
inline constexpr int32_t PAUSED_HERE = 1;
inline constexpr int32_t PAUSED_BY_OTHER = 2;

// What a peer's boxer may show: its last punch stage, its knock-back frames and
// the flex pose that means none. The fight's own limits are held equal to these.
inline constexpr int32_t MESSAGE_LAST_PUNCH_STAGE = 6;
inline constexpr int32_t MESSAGE_KNOCK_FRAMES = 7;
inline constexpr int32_t MESSAGE_FLEX_NONE = 3;

// One boxer as the host sends it, position in ring units.
struct MessageFighter {
    int32_t unitX;
    int32_t unitY;
    int32_t side;
    int32_t punchStage;
    int32_t punchArm;
    int32_t punchFrames;
    int32_t knockFrames;
    int32_t flexArm;
    int32_t score;
};

// One message of any letter; each letter uses the fields its comment names
// (its field table in messages.cpp says which, in which order, and in which range).
// A decoded message holds its numbers already held to what the game can show.
struct Message {
    char letter;
    char roomId[ROOM_ID_SIZE];      // all letters: field 1, cut to fit
    int32_t roomIdLength;           // field 1's whole length as received
    char name[USERNAME_SIZE];       // 'a': the host's; 'b', 'd', 'g', 'h', 'i': the sender's
    char guestName[USERNAME_SIZE];  // 'a': the host's guest, empty while it has none
    int32_t fightTime;              // 'a': seconds
    uint16_t fighter1Color;         // 'a', 'c': palette indices
    uint16_t fighter2Color;         //
    uint32_t number;                // 'e', 'f': the sender's message count
    MessageFighter fighters[2];     // 'e': boxer1, boxer2
    int32_t remaining;              // 'e': seconds left
    int32_t pauseState;             // 'e', 'f': the sender's own pause state
    int32_t velX;                   // 'f': the guest's velocities; a decoded one keeps only the sign
    int32_t velY;                   //
    int32_t punchStage;             // 'f': 1 when the guest asks for a punch
    int32_t ownRoom;                // set by the check: from the peer and for this player's room
};

// Where a received message is read, and what of it the check needs.
inline constexpr int32_t MESSAGE_IN_LOBBY = 1;
inline constexpr int32_t MESSAGE_IN_FIGHT = 2;

struct MessageSituation {
    int32_t screen;    // MESSAGE_IN_LOBBY or MESSAGE_IN_FIGHT
    int32_t starting;  // lobby: 1 while the host waits for the start acknowledgement
};

// Fills `buffer` (MESSAGE_SIZE bytes, zeroed first) with the text of the
// message, its letter's fields in table order. Returns 1, or 0 (buffer all
// zero) for an unknown letter.
int messages_encode(const Message *message, char *buffer);

// Fills a lobby message of the letter from netInfo (room id, names, colours)
// and the fight time (which only MSG_GAME_CREATE sends); 0 for a fight or unknown letter.
int messages_make(char letter, int32_t fightTime, Message *message);

// Each builder encodes its message into a 150-byte datagram and sends it to
// its destination; returns 1 when it went out.
int messages_game_create(int32_t fightTime);
int messages_joined_game();
int messages_starting_game();
int messages_starting_game_ack();
int messages_game_state(const Message *state);
int messages_key_press(const Message *keys);
int messages_kick_game();
int messages_cancel_game();
int messages_leave_game();

// A message nothing answers (a leave, a cancel) is sent this many times: datagrams may be lost.
inline constexpr int UNANSWERED_MESSAGES = 3;

// Sends MSG_LEAVE_GAME to the peer UNANSWERED_MESSAGES times; returns 1 when any went out.
int messages_leave_game_repeated();

// Sends MSG_CANCEL_GAME UNANSWERED_MESSAGES times, as messages_cancel_game does; returns 1 when any went out.
int messages_cancel_game_repeated();

// Reads the text of a received datagram (at most `length` bytes, ending at its
// first zero byte) into one record, each number held to its field's range.
// Returns 1 when the letter is known and every field it carries could be read;
// 0 otherwise (the record left empty), the message then being dropped whole.
int messages_decode(const char *buffer, int length, Message *message);

// The one place a received message is decided on: decodes it, then tests
// screen, role of the receiver, sender, room and order against the acceptance
// table (recording the number of an accepted fight message). Returns 1 with
// *accepted filled when the caller is to apply it; 0 when it is dropped.
int interpret_message(const char *message, int length, const MessageSituation *situation, Message *accepted);

// The pause rule: this side's pause state after the other side sent `sent`.
int32_t messages_apply_pause(int32_t mine, int32_t sent);
