// src/net/messages.hpp — the nine messages of the LAN protocol: building, sending, interpreting.
#pragma once

inline constexpr int MESSAGE_SIZE = 150;

inline constexpr char MSG_GAME_CREATE = 'a';
inline constexpr char MSG_JOINED_GAME = 'b';
inline constexpr char MSG_STARTING_GAME = 'c';
inline constexpr char MSG_STARTING_GAME_ACK = 'd';
inline constexpr char MSG_GAME_STATE = 'e';
inline constexpr char MSG_KEY_PRESS = 'f';
inline constexpr char MSG_KICK_GAME = 'g';
inline constexpr char MSG_CANCEL_GAME = 'h';
inline constexpr char MSG_LEAVE_GAME = 'i';

// Fills `buffer` (MESSAGE_SIZE bytes, zeroed first) with the message of type
// `letter` built from the records it is sent from: netInfo, the Context and, for
// MSG_GAME_STATE and MSG_KEY_PRESS, the fight record of the screen shown.
// Returns 1, or 0 (buffer all zero) for an unknown letter or a fight message
// while no fight is shown.
int messages_encode(char letter, char *buffer);

// Each builder encodes its fields into a 150-byte datagram and sends it to its
// destination; returns 1 when it went out.
int messages_game_create();
int messages_joined_game();
int messages_starting_game();
int messages_starting_game_ack();
int messages_game_state();
int messages_key_press();
int messages_kick_game();
int messages_cancel_game();
int messages_leave_game();

// Applies one received datagram (terminated text) to the network record, the
// room list and the current screen; drops what the current screen, sender or
// room does not allow.
void interpret_message(const char *message, int length);
