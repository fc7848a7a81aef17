// src/fight/lan_fight.cpp — the fight's LAN roles: read windows, the host's state and the guest's keys on the wire.
#include "fight/lan_fight.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "base/timer.hpp"
#include "fight/fighter.hpp"
#include "net/net.hpp"

namespace {

constexpr uint32_t GUEST_WINDOW_MARGIN_MS = 10;
constexpr int READ_WINDOW_MAX_EXPECTED = 2;
// More than a full socket of datagrams: a flood cannot hold the frame in the window.
constexpr int READ_WINDOW_MAX_READS = 512;

void to_message(const Fighter *fighter, MessageFighter *sent) {
    fighter_get_unit_from_pos(&sent->unitX, &sent->unitY, fighter);
    sent->side = fighter->side;
    sent->punchStage = fighter->punchStage;
    sent->punchArm = fighter->punchArm;
    sent->punchFrames = fighter->punchFrames;
    sent->knockFrames = fighter->knockFrames;
    sent->flexArm = fighter->flexArm;
    sent->score = fighter->score;
}

// The decoder holds a peer's boxer to the ranges the messages declare; they must be the fight's own.
static_assert(MESSAGE_LAST_PUNCH_STAGE == LAST_PUNCH_STAGE && MESSAGE_KNOCK_FRAMES == KNOCK_BACK_FRAMES &&
              MESSAGE_FLEX_NONE == FLEX_NONE);

void from_message(const MessageFighter *sent, Fighter *fighter) {
    fighter_set_pos_from_unit(sent->unitX, sent->unitY, fighter);
    fighter->side = sent->side;
    fighter->punchStage = sent->punchStage;
    fighter->punchArm = sent->punchArm;
    fighter->punchFrames = sent->punchFrames;
    fighter->knockFrames = sent->knockFrames;
    fighter->flexArm = sent->flexArm;
    fighter->score = sent->score;
}

// The guest shows what the host's state says.
void show_host_state(Game *game, const Message *state) {
    from_message(&state->fighters[0], game->boxer1);
    from_message(&state->fighters[1], game->boxer2);
    game->remaining = state->remaining;
    game->pauseState = messages_apply_pause(game->pauseState, state->pauseState);
    // The host has taken the punch this player asked for.
    if (game->boxer2->punchStage != 0) game->punchReport = 0;
    netInfo.heartbeat = SDL_GetTicks();
}

void take_guest_keys(Game *game, const Message *keys) {
    netInfo.heartbeat = SDL_GetTicks();
    // After the bell nothing moves: a late message must not step a boxer or
    // start a scoring punch.
    if (!game->running) return;
    Fighter *guest = game->boxer2;
    guest->velX = keys->velX * guest->speedX;
    guest->velY = keys->velY * guest->speedY;
    if (guest->punchStage == 0 && keys->punchStage == 1) guest->punchStage = 1;
    game->pauseState = messages_apply_pause(game->pauseState, keys->pauseState);
}

// What an accepted message does to the fight.
void apply_accepted(Game *game, const Message *message) {
    switch (message->letter) {
    case MSG_GAME_STATE: show_host_state(game, message); break;
    case MSG_KEY_PRESS: take_guest_keys(game, message); break;
    case MSG_LEAVE_GAME: {
        net_reset_peer_info();
        // The bout ends on the end screen at once, which tells that the other player left.
        const FightResult result = {game->boxer1->score, game->boxer2->score, 1};
        if (context_get()->gameMode == MODE_LAN) state_request_end(&result);
        break;
    }
    default: break;
    }
}

}  // namespace

uint32_t lan_fight_guest_wait_us(uint32_t elapsed) {
    int64_t wait = static_cast<int64_t>(screen_tick_per_frame) - elapsed - GUEST_WINDOW_MARGIN_MS;
    return wait > 0 ? static_cast<uint32_t>(wait) * 1000u : 0u;
}

void lan_fight_read_window(Game *game, int guest) {
    const MessageSituation situation = {MESSAGE_IN_FIGHT, 0};
    char buffer[NET_RECEIVE_BUFFER];
    Message kept{};
    int counter = 0;
    for (int reads = 0; counter < READ_WINDOW_MAX_EXPECTED && reads < READ_WINDOW_MAX_READS; ++reads) {
        uint32_t wait = guest ? lan_fight_guest_wait_us(timer_get_ticks(context_get()->capTimer)) : 0;
        if (!(net_check_descriptor(0, wait, NET_READABLE) & NET_READABLE)) break;
        std::memset(buffer, 0, sizeof buffer);
        unsigned length = net_receive_udp(buffer, sizeof buffer);
        // Anyone on the LAN can send to the port: only what the acceptance
        // table takes counts, so a stranger's datagram can neither take the
        // peer's places in the window, nor end it, nor overwrite the one kept.
        Message message;
        if (!interpret_message(buffer, static_cast<int>(length), &situation, &message)) continue;
        kept = message;
        if (kept.letter == MSG_LEAVE_GAME) {
            counter = 1;
            break;
        }
        ++counter;
    }
    if (counter != 0) apply_accepted(game, &kept);
}

void lan_fight_interpret(Game *game, const char *datagram, int length) {
    const MessageSituation situation = {MESSAGE_IN_FIGHT, 0};
    Message message;
    if (interpret_message(datagram, length, &situation, &message)) apply_accepted(game, &message);
}

void lan_fight_state_message(const Game *game, Message *state) {
    *state = Message{};
    state->letter = MSG_GAME_STATE;
    std::snprintf(state->roomId, sizeof state->roomId, "%s", netInfo.roomId);
    state->number = netInfo.sentMsgNumber;
    to_message(game->boxer1, &state->fighters[0]);
    to_message(game->boxer2, &state->fighters[1]);
    state->remaining = game->remaining;
    state->pauseState = game->pauseState;
}

void lan_fight_keys_message(const Game *game, Message *keys) {
    *keys = Message{};
    keys->letter = MSG_KEY_PRESS;
    std::snprintf(keys->roomId, sizeof keys->roomId, "%s", netInfo.roomId);
    keys->number = netInfo.sentMsgNumber;
    keys->velX = game->boxer2->velX;
    keys->velY = game->boxer2->velY;
    // One message can be lost, or be one of two the host reads in a frame and
    // not the one it keeps: the press is told in several. Past them the stage
    // the host last showed goes out, but never as a request: a first stage
    // held on (the host paused, or its states lost) would be taken again once
    // the punch it stands for has ended.
    const int32_t shown = game->boxer2->punchStage;
    keys->punchStage = game->punchReport > 0 ? 1 : shown == 1 ? 0 : shown;
    keys->pauseState = game->pauseState;
}

void lan_fight_send_state(const Game *game) {
    Message state;
    lan_fight_state_message(game, &state);
    messages_game_state(&state);
}

void lan_fight_send_keys(Game *game) {
    Message keys;
    lan_fight_keys_message(game, &keys);
    messages_key_press(&keys);
    if (game->punchReport > 0) --game->punchReport;
}
