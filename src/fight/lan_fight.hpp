// src/fight/lan_fight.hpp — the fight's LAN roles: its read windows, and what it sends and takes from the other
// machine.
#pragma once

#include <cstdint>

#include "fight/fighter.hpp"
#include "fight/game_record.hpp"
#include "net/messages.hpp"

// How many key messages tell a punch the guest pressed, at most: fewer once
// the host's state shows its boxer punching. The host starts no other punch
// of that boxer while one lasts, and the shortest, a hit at half reach that
// skips the third stage and the hold, lasts a frame per other stage
// (LAST_PUNCH_STAGE - 1). Told in a message fewer than that, a press has its
// last report arrive a frame before the punch its first report started can
// have ended, whatever the delay of the network: one press never starts two
// punches. It still starts one when all its reports but the last two are
// lost: the last may be one of two the host reads in a frame, not the one it
// keeps.
inline constexpr int32_t LAN_PUNCH_REPORT_FRAMES = LAST_PUNCH_STAGE - 2;

// Microseconds the guest's read window may wait `elapsed` ms into the frame.
uint32_t lan_fight_guest_wait_us(uint32_t elapsed);

// One read window of a network fight: hands every datagram it reads to the
// interpreter until two were accepted (or a leave was) and applies the last
// one accepted. The guest's window (guest 1) waits within the frame budget;
// the host's only polls.
void lan_fight_read_window(Game *game, int guest);

// Hands one datagram read in the fight to the interpreter and applies what it
// accepts: the host's state on the guest, the guest's keys on the host, a leave.
void lan_fight_interpret(Game *game, const char *datagram, int length);

// The host's whole fight state as it goes out.
void lan_fight_state_message(const Game *game, Message *state);

// The guest's keys as they go out: its boxer's velocities, the punch it asks
// for (only while a press is being told), its pause state.
void lan_fight_keys_message(const Game *game, Message *keys);

// Sends the host's state at the end of its update.
void lan_fight_send_state(const Game *game);

// Sends the guest's keys at the end of its input step; a punch pressed is
// reported for at most LAN_PUNCH_REPORT_FRAMES frames.
void lan_fight_send_keys(Game *game);
