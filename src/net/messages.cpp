// net/messages.cpp — placeholder until the protocol is built.
#include "net/messages.hpp"

int messages_game_create() { return 0; }
int messages_joined_game() { return 0; }
int messages_starting_game() { return 0; }
int messages_starting_game_ack() { return 0; }
int messages_game_state() { return 0; }
int messages_key_press() { return 0; }
int messages_kick_game() { return 0; }
int messages_cancel_game() { return 0; }
int messages_leave_game() { return 0; }
void interpret_message(const char *, int) {}
