// src/screens/lan_menu.cpp — the LAN lobby's keys and messages: the name, rooms, joining, the handshake, the kick.
#include "screens/lan_menu.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "base/utf8.hpp"
#include "base/utility.hpp"
#include "fight/fighter.hpp"
#include "media/graphics.hpp"
#include "net/linked_list.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"
#include "net/peer_list.hpp"
#include "screens/menu.hpp"

namespace {

constexpr int32_t HOST_ITEM_COLOURS = 0;
constexpr int32_t HOST_ITEM_TIME = 1;
constexpr int32_t HOST_ITEM_START = 2;
constexpr int32_t HOST_ITEM_KICK = 3;

constexpr int START_MESSAGES_PER_FRAME = 3;
constexpr unsigned NETWORK_WAIT_US = 1000;
constexpr int READS_PER_FRAME = 64;

// Where the previews stand: units of the previews' grid from the left, and the
// row of the window (a fraction of its height) they stand on.
constexpr int32_t PREVIEW1_UNIT_X = 19;
constexpr int32_t PREVIEW2_UNIT_X = 77;
constexpr double PREVIEW_ROW = 0.5;

size_t name_length() { return strnlen(netInfo.username, USERNAME_LENGTH); }

int ctrl_held(Uint16 mod) { return (mod & KMOD_CTRL) != 0; }

int32_t wrap(int32_t value, int32_t count) { return (value % count + count) % count; }

void clear_room_id() { std::memset(netInfo.roomId, 0, sizeof netInfo.roomId); }

// --- input -------------------------------------------------------------------

// The guest may already have taken a start message and be in the fight, or
// still be in the room: the leave message ends it in either place, so it does
// not sit in a frozen fight until the host's silence is noticed. The seat is
// free again.
void give_up_start(LanMenuState *menu) {
    menu->starting = 0;
    net_setup_p2p_struct();
    messages_leave_game_repeated();
    net_reset_peer_info();
}

// Takes the first Escape key-down out of the queue and leaves every other event in its place.
int take_first_escape(void *userdata, SDL_Event *event) {
    int *found = static_cast<int *>(userdata);
    if (*found || event->type != SDL_KEYDOWN || event->key.repeat != 0 || event->key.keysym.sym != SDLK_ESCAPE) {
        return 1;
    }
    *found = 1;
    return 0;
}

// While the host waits for the guest's answer the queue is kept for the fight,
// which normally follows within a frame or two; only closing the window and
// Escape (giving up the start) are taken from it.
void input_while_starting(LanMenuState *menu) {
    Context *ctx = context_get();
    SDL_PumpEvents();
    if (SDL_PeepEvents(&ctx->event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) {
        give_up_start(menu);
        state_request(STATE_QUIT);
        return;
    }
    int escape = 0;
    SDL_FilterEvents(take_first_escape, &escape);
    if (escape) give_up_start(menu);
}

void menu_text_input(LanMenuState *menu, const char *text) {
    if (menu->selected != 0 || name_length() >= USERNAME_LENGTH) return;
    const char first = text[0];
    const int clipboardKey = first == 'c' || first == 'C' || first == 'v' || first == 'V';
    if (clipboardKey && ctrl_held(static_cast<Uint16>(SDL_GetModState()))) return;
    lan_append_username(menu, text);
}

void paste_clipboard(LanMenuState *menu) {
    char *pasted = SDL_GetClipboardText();
    lan_paste_username(menu, pasted ? pasted : "");
    SDL_free(pasted);
}

void menu_key(LanMenuState *menu, const SDL_Keysym &key) {
    const int nameSelected = menu->selected == 0;
    switch (key.sym) {
    case SDLK_BACKSPACE:
        if (nameSelected && name_length() > 0) {
            netInfo.username[utf8_last_char_start(netInfo.username, name_length())] = '\0';
            netInfo.nameFromHost = 0;
            lan_load_username_texture(menu);
        }
        break;
    case SDLK_c:
        if (nameSelected && ctrl_held(key.mod)) SDL_SetClipboardText(netInfo.username);
        break;
    case SDLK_v:
        if (nameSelected && ctrl_held(key.mod)) paste_clipboard(menu);
        break;
    case SDLK_DOWN: menu->selected = wrap(menu->selected + 1, LAN_MENU_ITEMS); break;
    case SDLK_UP: menu->selected = wrap(menu->selected - 1, LAN_MENU_ITEMS); break;
    case SDLK_RETURN:
        if (name_length() > 0) menu->screen = menu->selected;
        if (menu->screen == LAN_SCREEN_HOST) {
            random_bytes(ROOM_ID_LENGTH, netInfo.roomId);
            netInfo.isHost = 1;
        } else {
            netInfo.isHost = 0;
        }
        break;
    case SDLK_ESCAPE: state_request(STATE_MAIN_MENU); break;
    default: break;
    }
}

const Peer *find_room(const char *roomId) {
    if (roomId[0] == '\0') return nullptr;  // no row was ever highlighted
    for (const ListNode *node = creatorList; node; node = node->next) {
        const Peer *peer = get_peer_from_list(node);
        if (peer && std::strcmp(peer->roomId, roomId) == 0) return peer;
    }
    return nullptr;
}

// Returns 0 when the remaining events of the frame are to stay queued.
int rooms_key(LanMenuState *menu, SDL_Keycode key) {
    const int32_t rooms = count_list(creatorList);
    const int32_t shown = rooms < ROOM_ROWS ? rooms : ROOM_ROWS;
    switch (key) {
    case SDLK_DOWN:
        if (menu->roomRow < shown) {
            ++menu->roomRow;
        } else if (menu->roomOffset < rooms - ROOM_ROWS) {
            ++menu->roomOffset;
        }
        break;
    case SDLK_UP:
        if (menu->roomRow > 1) {
            --menu->roomRow;
        } else {
            menu->roomRow = 1;
            if (menu->roomOffset > 0) --menu->roomOffset;
        }
        break;
    case SDLK_RETURN: {
        const Peer *room = find_room(menu->selectedRoomId);
        if (!room) return 0;
        std::memset(netInfo.peerIp, 0, sizeof netInfo.peerIp);
        std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", room->ip);
        clear_room_id();
        std::snprintf(netInfo.roomId, sizeof netInfo.roomId, "%s", room->roomId);
        netInfo.heartbeat = room->heartbeat;
        menu->screen = LAN_SCREEN_GUEST;
        break;
    }
    case SDLK_ESCAPE: menu->screen = LAN_SCREEN_MENU; break;
    default: break;
    }
    return 1;
}

void host_key(LanMenuState *menu, SDL_Keycode key) {
    Context *ctx = context_get();
    switch (key) {
    case SDLK_DOWN: menu->hostSelected = wrap(menu->hostSelected + 1, LAN_HOST_ITEMS); break;
    case SDLK_UP: menu->hostSelected = wrap(menu->hostSelected - 1, LAN_HOST_ITEMS); break;
    case SDLK_RETURN:
        if (menu->hostSelected == HOST_ITEM_COLOURS) {
            const uint16_t first = netInfo.fighter1Color;
            netInfo.fighter1Color = netInfo.fighter2Color;
            netInfo.fighter2Color = first;
            lan_set_players_color(netInfo.fighter1Color, netInfo.fighter2Color);
        } else if (menu->hostSelected == HOST_ITEM_TIME) {
            ctx->fightTime = next_fight_time(ctx->fightTime);
            lan_load_time_texture(menu, ctx->fightTime);
        } else if (menu->hostSelected == HOST_ITEM_START && netInfo.guestJoined) {
            menu->starting = 1;
            menu->startingSince = SDL_GetTicks();
        } else if (menu->hostSelected == HOST_ITEM_KICK && netInfo.guestJoined) {
            net_setup_p2p_struct();
            messages_kick_game();
            net_reset_peer_info();
        }
        break;
    case SDLK_ESCAPE:
        net_setup_p2p_struct();
        messages_cancel_game_repeated();
        net_reset_peer_info();
        clear_room_id();
        menu->screen = LAN_SCREEN_MENU;
        netInfo.isHost = 0;
        break;
    default: break;
    }
}

void guest_key(LanMenuState *menu, SDL_Keycode key) {
    if (key != SDLK_ESCAPE) return;
    net_setup_p2p_struct();
    messages_leave_game();
    lan_leave_host_room(menu, netInfo.roomId);
}

// --- update ------------------------------------------------------------------

void run_start_handshake(LanMenuState *menu) {
    if (!menu->starting) return;
    // The guest left, or fell silent: there is nobody to start with.
    if (!netInfo.guestJoined) {
        menu->starting = 0;
        return;
    }
    // A guest whose machine went away would never answer.
    if (SDL_GetTicks() - menu->startingSince >= NET_PEER_SILENCE_MS) {
        give_up_start(menu);
        std::puts("Start cancelled: no answer from the guest");
        return;
    }
    for (int i = 0; i < START_MESSAGES_PER_FRAME; ++i) {
        net_setup_p2p_struct();
        messages_starting_game();
    }
}

void read_one_datagram(LanMenuState *menu) {
    char buffer[NET_RECEIVE_BUFFER];
    unsigned length = net_receive_udp(buffer, sizeof buffer);
    lan_interpret(menu, buffer, static_cast<int>(length));
}

// Reading one datagram a frame would let anyone on the LAN bury the peer's
// messages: a second's flood fills the socket, and draining it at one a frame
// outlasts the peer timeout. What waits is read at once, up to a bound.
void read_waiting_datagrams(LanMenuState *menu) {
    for (int i = 0; i < READS_PER_FRAME; ++i) {
        if (i > 0 && !(net_check_descriptor(0, 0, NET_READABLE) & NET_READABLE)) break;
        read_one_datagram(menu);
    }
}

// Measured as time elapsed, so the first second after start-up, when the tick
// count is still below the period, does not send on every frame.
int send_period_over(const LanMenuState *menu) { return SDL_GetTicks() - menu->lastSendTicks >= LAN_SEND_PERIOD; }

int peer_silent() { return netInfo.heartbeat + NET_PEER_SILENCE_MS < SDL_GetTicks(); }

void host_periodic(LanMenuState *menu, int ready) {
    if ((ready & NET_WRITABLE) && send_period_over(menu)) {
        messages_game_create(context_get()->fightTime);
        menu->lastSendTicks = SDL_GetTicks();
    }
    if (peer_silent()) net_reset_peer_info();
}

void guest_periodic(LanMenuState *menu, int ready) {
    if ((ready & NET_WRITABLE) && send_period_over(menu)) {
        net_setup_p2p_struct();
        messages_joined_game();
        menu->lastSendTicks = SDL_GetTicks();
    }
    if (peer_silent()) {
        delete_peer_from_list(&creatorList, netInfo.roomId);
        net_reset_peer_info();
        clear_room_id();
        menu->screen = LAN_SCREEN_ROOMS;
    }
}

}  // namespace

void lan_load(LanMenuState *menu) {
    Context *ctx = context_get();
    net_reset_peer_info();
    clear_room_id();
    netInfo.isHost = 0;

    std::memset(menu->selectedRoomId, 0, sizeof menu->selectedRoomId);
    menu->selected = 0;
    menu->roomRow = 0;
    menu->hostSelected = 0;
    menu->roomOffset = 0;
    menu->screen = LAN_SCREEN_MENU;
    menu->lastSendTicks = SDL_GetTicks();
    menu->starting = 0;
    menu->startingSince = 0;

    lan_load_texts(menu, ctx->fightTime);
    // The network may have come up, or gained multicast, since the game started.
    const int reached = net_open();
    if (reached == NET_LINK_NONE) menu->screen = LAN_SCREEN_OFFLINE;
    lan_load_network_line(menu, reached);

    menu_previews_load(PREVIEW_ROW, PREVIEW1_UNIT_X, PREVIEW2_UNIT_X, netInfo.fighter1Color, netInfo.fighter2Color);
}

void lan_handle_input(LanMenuState *menu) {
    if (menu->starting) {
        input_while_starting(menu);
        return;
    }
    Context *ctx = context_get();
    const int32_t screen = menu->screen;
    if (screen == LAN_SCREEN_MENU && menu->selected == 0 && name_length() < USERNAME_LENGTH) SDL_StartTextInput();
    while (SDL_PollEvent(&ctx->event)) {
        const SDL_Event &event = ctx->event;
        if (event.type == SDL_QUIT) {
            state_request(STATE_QUIT);
            return;
        }
        if (screen == LAN_SCREEN_MENU && event.type == SDL_TEXTINPUT) {
            menu_text_input(menu, event.text.text);
            continue;
        }
        if (event.type != SDL_KEYDOWN || event.key.repeat != 0) continue;
        switch (screen) {
        case LAN_SCREEN_MENU: menu_key(menu, event.key.keysym); break;
        case LAN_SCREEN_ROOMS:
            if (!rooms_key(menu, event.key.keysym.sym)) return;
            break;
        case LAN_SCREEN_HOST: host_key(menu, event.key.keysym.sym); break;
        case LAN_SCREEN_GUEST: guest_key(menu, event.key.keysym.sym); break;
        case LAN_SCREEN_OFFLINE:
            if (event.key.keysym.sym == SDLK_ESCAPE) state_request(STATE_MAIN_MENU);
            break;
        default: break;
        }
    }
}

void lan_update(LanMenuState *menu) {
    // Without a socket there is nothing to read and nothing may be sent.
    if (menu->screen == LAN_SCREEN_OFFLINE) return;
    if (net_peer_look_ups() != menu->texts.lineLookUps) lan_load_network_line(menu, net_link());
    run_start_handshake(menu);
    const int ready = net_check_descriptor(0, NETWORK_WAIT_US, NET_READ_WRITE);
    const int32_t screen = menu->screen;
    if (screen != LAN_SCREEN_MENU && (ready & NET_READABLE)) read_waiting_datagrams(menu);
    // Texts are made here, not while a datagram is applied.
    if (menu->texts.timeStale) lan_load_time_texture(menu, netInfo.fightTime);
    // A kick or cancel just read has already taken the guest out of its room.
    if (screen == LAN_SCREEN_HOST && menu->screen == screen) host_periodic(menu, ready);
    if (screen == LAN_SCREEN_GUEST && menu->screen == screen) guest_periodic(menu, ready);
    check_hart_beat_for_list(&creatorList, static_cast<int>(SDL_GetTicks()), NET_PEER_SILENCE_MS);
}

void lan_unload(LanMenuState *menu) {
    menu_previews_unload();
    lan_unload_texts(menu);
}

void lan_leave_host_room(LanMenuState *menu, const char *roomId) {
    if (netInfo.isHost == 1 || !net_room_ids_match(roomId, netInfo.roomId)) return;
    net_reset_peer_info();
    clear_room_id();
    if (menu) menu->screen = LAN_SCREEN_ROOMS;
}

void lan_set_players_color(uint16_t color1, uint16_t color2) {
    if (fighter1) fighter1->color = graphics_get_color(color1);
    if (fighter2) fighter2->color = graphics_get_color(color2);
}

void lan_append_username(LanMenuState *menu, const char *text) {
    // Whole characters only: half a character would show as garbage on both machines.
    utf8_append(netInfo.username, sizeof netInfo.username, text);
    netInfo.nameFromHost = 0;
    lan_load_username_texture(menu);
}

void lan_paste_username(LanMenuState *menu, const char *text) {
    std::memset(netInfo.username, 0, sizeof netInfo.username);
    utf8_append(netInfo.username, sizeof netInfo.username, text);
    netInfo.nameFromHost = 0;
    lan_load_username_texture(menu);
}

namespace {

uint32_t now() { return SDL_GetTicks(); }

void hear_room(const Message *message) {
    update_peer_list(message, net_get_sender_ip(), &creatorList);
    update_peer_heartbeat(now(), message->roomId, creatorList);
}

// The joined room's host tells its guest what the room now is.
void follow_host(LanMenuState *menu, const Message *message) {
    std::snprintf(netInfo.peerUsername, sizeof netInfo.peerUsername, "%s", message->name);
    // Until the host has taken our join it announces no guest name; that must
    // not wipe the name this player typed.
    if (message->guestName[0] != '\0' && std::strcmp(message->guestName, netInfo.username) != 0) {
        std::snprintf(netInfo.username, sizeof netInfo.username, "%s", message->guestName);
        netInfo.nameFromHost = 1;
    }
    netInfo.fightTime = message->fightTime;
    lan_set_time_text(menu, netInfo.fightTime);
    if (message->fighter1Color != netInfo.fighter1Color) {
        netInfo.fighter1Color = message->fighter1Color;
        netInfo.fighter2Color = message->fighter2Color;
        lan_set_players_color(netInfo.fighter1Color, netInfo.fighter2Color);
    }
    netInfo.heartbeat = now();
}

void take_join(const Message *message) {
    if (netInfo.guestJoined == 1) {
        netInfo.heartbeat = now();
        return;
    }
    const char *sender = net_get_sender_ip();
    std::snprintf(netInfo.peerUsername, sizeof netInfo.peerUsername, "%s", message->name);
    std::memset(netInfo.peerIp, 0, sizeof netInfo.peerIp);
    std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", sender ? sender : "");
    netInfo.heartbeat = now();
    netInfo.guestJoined = 1;
}

void start_as_guest(const Message *message) {
    // The start is the host heard: the fight's silence counts from it, not
    // from the room's last announcement, up to a second older.
    netInfo.heartbeat = now();
    netInfo.fighter1Color = message->fighter1Color;
    netInfo.fighter2Color = message->fighter2Color;
    net_setup_p2p_struct();
    messages_starting_game_ack();
    state_request(STATE_GAME);
}

void other_player_left(LanMenuState *menu) {
    if (netInfo.isHost) {
        // A guest gone during the handshake leaves nothing to start.
        menu->starting = 0;
        net_reset_peer_info();
        return;
    }
    // The host gave up the start, or left: its room is no more.
    lan_leave_host_room(menu, netInfo.roomId);
}

}  // namespace

void lan_interpret(LanMenuState *menu, const char *datagram, int length) {
    const MessageSituation situation = {MESSAGE_IN_LOBBY, menu->starting};
    Message message;
    if (!interpret_message(datagram, length, &situation, &message)) return;
    switch (message.letter) {
    case MSG_GAME_CREATE:
        hear_room(&message);
        if (message.ownRoom) follow_host(menu, &message);
        break;
    case MSG_JOINED_GAME: take_join(&message); break;
    case MSG_STARTING_GAME: start_as_guest(&message); break;
    case MSG_STARTING_GAME_ACK:
    case MSG_KEY_PRESS:
        state_request(STATE_GAME);
        menu->starting = 0;
        break;
    case MSG_KICK_GAME: lan_leave_host_room(menu, message.roomId); break;
    case MSG_CANCEL_GAME:
        delete_peer_from_list(&creatorList, message.roomId);
        if (message.ownRoom) lan_leave_host_room(menu, message.roomId);
        break;
    case MSG_LEAVE_GAME: other_player_left(menu); break;
    default: break;
    }
}
