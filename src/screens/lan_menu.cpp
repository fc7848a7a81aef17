// src/screens/lan_menu.cpp — the LAN lobby: user name, room list, hosting and joining, the start handshake, drawing.
#include "screens/lan_menu.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/context.hpp"
#include "media/window.hpp"
#include "core/state_machine.hpp"
#include "core/utf8.hpp"
#include "core/utility.hpp"
#include "fight/fighter.hpp"
#include "media/graphics.hpp"
#include "media/texture.hpp"
#include "net/linked_list.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"
#include "net/peer_list.hpp"

Texture lan_title;
Texture lan_join;
Texture lan_create;
Texture lan_created;
Texture lan_start_game;
Texture lan_kick;
Texture lan_host;
Texture lan_joined;
Texture lan_time;
Texture lan_name;
Texture lan_network;

namespace {

constexpr int32_t menu_array[] = {4, 5, 6};
constexpr float menu_array_host[] = {5.2f, 6.5f, 7.5f, 8.5f};
constexpr int32_t menu_array_created_games[] = {4, 5, 6, 7};

constexpr int32_t MENU_ITEMS = 3;
constexpr int32_t HOST_ITEMS = 4;
constexpr int32_t HOST_ITEM_COLOURS = 0;
constexpr int32_t HOST_ITEM_TIME = 1;
constexpr int32_t HOST_ITEM_START = 2;
constexpr int32_t HOST_ITEM_KICK = 3;

constexpr int CANCEL_MESSAGES = 3;
constexpr int START_MESSAGES_PER_FRAME = 3;
constexpr unsigned NETWORK_WAIT_US = 1000;
constexpr int READS_PER_FRAME = 64;

// The previews stand on a grid of this many units per window height.
constexpr int32_t PREVIEW_UNITS_PER_HEIGHT = 300;
constexpr int32_t PREVIEW1_UNIT_X = 19;
constexpr int32_t PREVIEW2_UNIT_X = 77;

constexpr Uint8 DIMMED_ALPHA = 75;
constexpr Uint8 FULL_ALPHA = 255;

constexpr char INPUT_FAILURE[] = "Unable to render Input texture!";

char timeText[32];
char usernameText[USERNAME_LENGTH + 1];
// The time label's text changed since its texture was made.
int timeLabelStale = 0;

size_t name_length() { return strnlen(netInfo.username, USERNAME_LENGTH); }

int ctrl_held(Uint16 mod) { return (mod & KMOD_CTRL) != 0; }

void make_fixed(Texture *texture, const char *text, TTF_Font *font, const char *failure) {
    texture_destroy(texture);
    texture_load_from_rendered_text(text, texture, font, text_color_dark);
    if (!texture->texture) std::puts(failure);
}

// The texts that change while the lobby is shown (names, the room line, the
// listed rooms) keep their textures until they change, instead of being made
// anew every frame.
enum LobbyText {
    TEXT_ROOM_LINE,
    TEXT_LEFT_NAME,
    TEXT_RIGHT_NAME,
    TEXT_ROOM_ROW_1,
    TEXT_SLOTS = TEXT_ROOM_ROW_1 + ROOM_ROWS
};

CachedText lobby_texts[TEXT_SLOTS];

// A changing text's texture. An empty text has nothing to show and is no
// failure: a peer may well announce an empty name.
const Texture *changing_text(int slot, const char *text) {
    if (!text || text[0] == '\0') {
        texture_release_cached_text(&lobby_texts[slot]);
        return nullptr;
    }
    const Texture *texture = texture_cached_text(&lobby_texts[slot], text, gFont, text_color_dark);
    if (!texture) std::puts(INPUT_FAILURE);
    return texture;
}

double width() { return context_get()->windowWidth; }
double height() { return context_get()->windowHeight; }
int arrow_size() { return static_cast<int>(width() * 0.05); }

void draw(const Texture *texture, int x, int y, Uint8 alpha = FULL_ALPHA) {
    if (!texture->texture) return;
    if (alpha != FULL_ALPHA) SDL_SetTextureAlphaMod(texture->texture, alpha);
    texture_render(texture, x, y, nullptr, nullptr);
    if (alpha != FULL_ALPHA) SDL_SetTextureAlphaMod(texture->texture, FULL_ALPHA);
}

void draw_centred(const Texture *texture, double yFraction, Uint8 alpha = FULL_ALPHA) {
    draw(texture, static_cast<int>((width() - texture->width) * 0.5), static_cast<int>(height() * yFraction), alpha);
}

// Centred on a column at xFraction of the width.
void draw_on_column(const Texture *texture, double xFraction, double yFraction, Uint8 alpha = FULL_ALPHA) {
    draw(texture,
         static_cast<int>(width() * xFraction - texture->width * 0.5),
         static_cast<int>(height() * yFraction),
         alpha);
}

// A line too wide for the window between the arrows' margins is made in the small font.
void make_fitting(Texture *texture, const char *text) {
    texture_destroy(texture);
    texture_load_from_rendered_text(text, texture, gFont, text_color_dark);
    if (texture->texture && texture->width > width() - 2 * arrow_size()) {
        texture_destroy(texture);
        texture_load_from_rendered_text(text, texture, gFontSmaller, text_color_dark);
    }
    if (!texture->texture) std::puts(INPUT_FAILURE);
}

// What the player must know about the network before hosting or joining.
void load_network_line(int reached) {
    texture_destroy(&lan_network);
    char text[64];
    if (reached == NET_LINK_NONE) {
        std::snprintf(text, sizeof text, "No network: tried port %u, group %s", netInfo.port, netInfo.groupIp);
    } else if (reached == NET_LINK_UNICAST) {
        std::snprintf(text, sizeof text, "No multicast: rooms only via --peer");
    } else {
        return;
    }
    make_fitting(&lan_network, text);
}

void draw_text_centred(int slot, const char *text, double yFraction) {
    const Texture *texture = changing_text(slot, text);
    if (texture) draw_centred(texture, yFraction);
}

void draw_text_on_column(int slot, const char *text, double xFraction, double yFraction, Uint8 alpha = FULL_ALPHA) {
    const Texture *texture = changing_text(slot, text);
    if (texture) draw_on_column(texture, xFraction, yFraction, alpha);
}

int32_t wrap(int32_t value, int32_t count) { return (value % count + count) % count; }

void clear_room_id() { std::memset(netInfo.roomId, 0, sizeof netInfo.roomId); }

void set_time_text(int32_t seconds) {
    char clock[16];
    seconds_to_time(seconds, clock, sizeof clock);
    std::snprintf(timeText, sizeof timeText, "Time: %s", clock);
}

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

void menu_text_input(const LanMenuState *menu, const char *text) {
    if (menu->selected != 0 || name_length() >= USERNAME_LENGTH) return;
    const char first = text[0];
    const int clipboardKey = first == 'c' || first == 'C' || first == 'v' || first == 'V';
    if (clipboardKey && ctrl_held(static_cast<Uint16>(SDL_GetModState()))) return;
    lan_append_username(text);
}

void paste_clipboard() {
    char *pasted = SDL_GetClipboardText();
    lan_paste_username(pasted ? pasted : "");
    SDL_free(pasted);
}

void menu_key(LanMenuState *menu, const SDL_Keysym &key) {
    const int nameSelected = menu->selected == 0;
    switch (key.sym) {
    case SDLK_BACKSPACE:
        if (nameSelected && name_length() > 0) {
            netInfo.username[utf8_last_char_start(netInfo.username, name_length())] = '\0';
            lan_load_username_texture();
        }
        break;
    case SDLK_c:
        if (nameSelected && ctrl_held(key.mod)) SDL_SetClipboardText(netInfo.username);
        break;
    case SDLK_v:
        if (nameSelected && ctrl_held(key.mod)) paste_clipboard();
        break;
    case SDLK_DOWN: menu->selected = wrap(menu->selected + 1, MENU_ITEMS); break;
    case SDLK_UP: menu->selected = wrap(menu->selected - 1, MENU_ITEMS); break;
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
    case SDLK_DOWN: menu->hostSelected = wrap(menu->hostSelected + 1, HOST_ITEMS); break;
    case SDLK_UP: menu->hostSelected = wrap(menu->hostSelected - 1, HOST_ITEMS); break;
    case SDLK_RETURN:
        if (menu->hostSelected == HOST_ITEM_COLOURS) {
            const uint16_t first = netInfo.fighter1Color;
            netInfo.fighter1Color = netInfo.fighter2Color;
            netInfo.fighter2Color = first;
            lan_set_players_color(netInfo.fighter1Color, netInfo.fighter2Color);
        } else if (menu->hostSelected == HOST_ITEM_TIME) {
            ctx->fightTime = next_fight_time(ctx->fightTime);
            lan_load_time_texture(ctx->fightTime);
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
        for (int i = 0; i < CANCEL_MESSAGES; ++i) messages_cancel_game();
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

// --- drawing -----------------------------------------------------------------

void render_menu_screen(const LanMenuState *menu) {
    const Uint8 alpha = name_length() == 0 ? DIMMED_ALPHA : FULL_ALPHA;
    draw_centred(&lan_name, 0.4);
    draw_centred(&lan_join, 0.5, alpha);
    draw_centred(&lan_create, 0.6, alpha);
    const int32_t row = menu_array[wrap(menu->selected, MENU_ITEMS)];
    graphics_draw_selection_pair(&lan_name, static_cast<int>(height() * row * 0.1));
}

void render_room_line() {
    char text[32];
    std::snprintf(text, sizeof text, "ROOM: %s", netInfo.roomId);
    draw_text_centred(TEXT_ROOM_LINE, text, 0.2);
}

void render_previews() {
    if (fighter1) fighter_render(fighter1, 0, 0);
    if (fighter2) fighter_render(fighter2, 0, 0);
}

void render_host_screen(const LanMenuState *menu) {
    const float row = menu_array_host[wrap(menu->hostSelected, HOST_ITEMS)];
    graphics_draw_selection_pair(&lan_start_game, static_cast<int>(height() * static_cast<double>(row) * 0.1));
    render_room_line();
    draw_on_column(&lan_host, 0.25, 0.3);
    draw_on_column(&lan_joined, 0.75, 0.3);
    draw_text_on_column(TEXT_LEFT_NAME, netInfo.username, 0.25, 0.4);
    if (netInfo.guestJoined) {
        draw_text_on_column(TEXT_RIGHT_NAME, netInfo.peerUsername, 0.75, 0.4);
    } else {
        draw_text_on_column(TEXT_RIGHT_NAME, "?", 0.75, 0.4, DIMMED_ALPHA);
    }
    render_previews();
    draw_centred(&lan_time, 0.65);
    const Uint8 alpha = netInfo.guestJoined ? FULL_ALPHA : DIMMED_ALPHA;
    draw_centred(&lan_start_game, 0.75, alpha);
    draw_centred(&lan_kick, 0.85, alpha);
}

void render_guest_screen() {
    render_room_line();
    draw_on_column(&lan_host, 0.25, 0.3);
    draw_text_on_column(TEXT_LEFT_NAME, netInfo.peerUsername, 0.25, 0.4);
    draw_on_column(&lan_joined, 0.75, 0.3);
    draw_text_on_column(TEXT_RIGHT_NAME, netInfo.username, 0.75, 0.4);
    render_previews();
    draw_centred(&lan_time, 0.65);
}

// The rooms on the list's rows now, from the first row down; how many.
int32_t rooms_in_view(const LanMenuState *menu, const Peer *rooms[ROOM_ROWS]) {
    int32_t index = 0;
    int32_t row = 0;
    for (const ListNode *node = creatorList; node && row < ROOM_ROWS; node = node->next, ++index) {
        if (index < menu->roomOffset) continue;
        const Peer *peer = get_peer_from_list(node);
        if (peer) rooms[row++] = peer;
    }
    return row;
}

// Everything the lobby's frame shows, as text: the screen and its selection,
// the texts and where each comes from, the rooms in view, the previews' colours.
void describe_lobby(const LanMenuState *menu, char *text, size_t size) {
    int used = std::snprintf(text,
                             size,
                             "lobby %d %d %d %d %d %d [%s] [%s] [%s] [%s] %d %d %p %p %p %p %p",
                             menu->screen,
                             menu->selected,
                             menu->hostSelected,
                             menu->roomRow,
                             menu->roomOffset,
                             count_list(creatorList),
                             netInfo.username,
                             netInfo.peerUsername,
                             netInfo.roomId,
                             timeText,
                             netInfo.guestJoined,
                             netInfo.fightTime,
                             static_cast<void *>(lan_name.texture),
                             static_cast<void *>(lan_time.texture),
                             static_cast<void *>(lan_network.texture),
                             static_cast<const void *>(fighter1 ? fighter1->color : nullptr),
                             static_cast<const void *>(fighter2 ? fighter2->color : nullptr));
    if (menu->screen != LAN_SCREEN_ROOMS) return;
    const Peer *rooms[ROOM_ROWS];
    const int32_t shown = rooms_in_view(menu, rooms);
    for (int32_t row = 0; row < shown; ++row) {
        if (used < 0 || static_cast<size_t>(used) >= size) return;
        used += std::snprintf(text + used, size - used, " [%s|%s]", rooms[row]->name, rooms[row]->roomId);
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

    make_fixed(&lan_title, "LAN", gFontBigger, "Unable to load texture from text!");
    make_fixed(&lan_join, "Join", gFont, "Unable to render Join texture!");
    make_fixed(&lan_create, "Create", gFont, "Unable to render Create texture!");
    make_fixed(&lan_created, "ROOMS", gFont, INPUT_FAILURE);
    make_fixed(&lan_start_game, "Start Game", gFont, INPUT_FAILURE);
    make_fixed(&lan_kick, "Kick", gFont, INPUT_FAILURE);
    make_fixed(&lan_host, "Host", gFont, INPUT_FAILURE);
    make_fixed(&lan_joined, "Joined", gFont, INPUT_FAILURE);
    lan_load_time_texture(ctx->fightTime);
    lan_load_username_texture();
    // The network may have come up, or gained multicast, since the game started.
    const int reached = net_open();
    if (reached == NET_LINK_NONE) menu->screen = LAN_SCREEN_OFFLINE;
    load_network_line(reached);

    int32_t unit = ctx->windowHeight / PREVIEW_UNITS_PER_HEIGHT;
    if (unit == 0) unit = 1;
    ctx->unitWidth = unit;
    ctx->unitHeight = unit;
    context_calc_ring();
    ctx->ring.y = static_cast<int>(ctx->windowHeight * 0.5);
    ctx->ring.h = FIGHTER_UNITS_H * ctx->unitHeight;

    fighter1 = fighter_new(&commet_texture, PREVIEW1_UNIT_X, 0, 0, netInfo.fighter1Color);
    fighter2 = fighter_new(&commet_texture, PREVIEW2_UNIT_X, 0, 1, netInfo.fighter2Color);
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
    run_start_handshake(menu);
    const int ready = net_check_descriptor(0, NETWORK_WAIT_US, NET_READ_WRITE);
    const int32_t screen = menu->screen;
    if (screen != LAN_SCREEN_MENU && (ready & NET_READABLE)) read_waiting_datagrams(menu);
    // Texts are made here, not while a datagram is applied.
    if (timeLabelStale) lan_load_time_texture(netInfo.fightTime);
    // A kick or cancel just read has already taken the guest out of its room.
    if (screen == LAN_SCREEN_HOST && menu->screen == screen) host_periodic(menu, ready);
    if (screen == LAN_SCREEN_GUEST && menu->screen == screen) guest_periodic(menu, ready);
    check_hart_beat_for_list(&creatorList, static_cast<int>(SDL_GetTicks()), NET_PEER_SILENCE_MS);
}

void lan_render(LanMenuState *menu) {
    char frame[512];
    describe_lobby(menu, frame, sizeof frame);
    if (graphics_frame_repeats(frame)) return;
    graphics_fill_window(bg_color_menus);
    draw_centred(&lan_title, 0.05);
    switch (menu->screen) {
    case LAN_SCREEN_MENU:
        render_menu_screen(menu);
        draw_centred(&lan_network, 0.9);
        break;
    case LAN_SCREEN_ROOMS:
        draw_centred(&lan_created, 0.2);
        lan_render_created_games(menu);
        draw_centred(&lan_network, 0.9);
        break;
    case LAN_SCREEN_OFFLINE: draw_centred(&lan_network, 0.4); break;
    case LAN_SCREEN_HOST: render_host_screen(menu); break;
    case LAN_SCREEN_GUEST: render_guest_screen(); break;
    default: break;
    }
    graphics_present();
}

void lan_render_created_games(LanMenuState *menu) {
    const int32_t rooms = count_list(creatorList);
    const Peer *inView[ROOM_ROWS];
    const int32_t shown = rooms_in_view(menu, inView);
    for (int32_t row = 0; row < shown; ++row) {
        const Peer *peer = inView[row];
        char text[32];
        std::snprintf(text, sizeof text, "%s (%s)", peer->name, peer->roomId);
        draw_text_centred(TEXT_ROOM_ROW_1 + row, text, (row + 4) * 0.1);
        if (row == menu->roomRow - 1) {
            std::snprintf(menu->selectedRoomId, sizeof menu->selectedRoomId, "%s", peer->roomId);
        }
    }
    if (rooms > ROOM_ROWS) {
        if (menu->roomOffset > 0) draw_centred(&to_up_menu_arrow, 0.3);
        if (menu->roomOffset + ROOM_ROWS < rooms) draw_centred(&to_down_menu_arrow, 0.8);
    }
    if (menu->roomRow >= 1 && menu->roomRow <= ROOM_ROWS) {
        const int d = arrow_size();
        const SDL_Rect size = {0, 0, d, lan_created.height};
        const int y = static_cast<int>(height() * menu_array_created_games[menu->roomRow - 1] * 0.1);
        texture_render(&to_right_menu_arrow, static_cast<int>(width() * 0.1), y, nullptr, &size);
        texture_render(&to_left_menu_arrow, static_cast<int>(width() * 0.9 - d), y, nullptr, &size);
    }
}

void lan_unload(LanMenuState *) {
    fighter_free(&fighter1);
    fighter_free(&fighter2);
    context_calc_units();
    context_calc_ring();
    Texture *textures[] = {&lan_title,
                           &lan_join,
                           &lan_create,
                           &lan_created,
                           &lan_start_game,
                           &lan_kick,
                           &lan_host,
                           &lan_joined,
                           &lan_time,
                           &lan_name,
                           &lan_network};
    for (Texture *texture : textures) texture_destroy(texture);
    for (CachedText &text : lobby_texts) texture_release_cached_text(&text);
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

void lan_load_time_texture(int32_t seconds) {
    set_time_text(seconds);
    timeLabelStale = 0;
    texture_destroy(&lan_time);
    texture_load_from_rendered_text(timeText, &lan_time, gFont, text_color_dark);
    if (!lan_time.texture) std::puts(INPUT_FAILURE);
}

void lan_load_username_texture() {
    const size_t used = name_length();
    std::memset(usernameText, '.', USERNAME_LENGTH - used);
    std::memcpy(usernameText + (USERNAME_LENGTH - used), netInfo.username, used);
    usernameText[USERNAME_LENGTH] = '\0';
    texture_destroy(&lan_name);
    texture_load_from_rendered_text(usernameText, &lan_name, gFont, text_color_dark);
    if (!lan_name.texture) std::puts(INPUT_FAILURE);
}

const char *lan_time_text() { return timeText; }

const char *lan_username_text() { return usernameText; }

void lan_append_username(const char *text) {
    // Whole characters only: half a character would show as garbage on both machines.
    utf8_append(netInfo.username, sizeof netInfo.username, text);
    lan_load_username_texture();
}

void lan_paste_username(const char *text) {
    std::memset(netInfo.username, 0, sizeof netInfo.username);
    utf8_append(netInfo.username, sizeof netInfo.username, text);
    lan_load_username_texture();
}

namespace {

uint32_t now() { return SDL_GetTicks(); }

void hear_room(const Message *message) {
    Peer heard;
    std::memset(&heard, 0, sizeof heard);
    const char *sender = net_get_sender_ip();
    std::snprintf(heard.ip, sizeof heard.ip, "%s", sender ? sender : "");
    std::snprintf(heard.name, sizeof heard.name, "%s", message->name);
    std::snprintf(heard.joinerName, sizeof heard.joinerName, "%s", message->guestName);
    std::snprintf(heard.roomId, sizeof heard.roomId, "%s", message->roomId);
    heard.fightTime = message->fightTime;
    heard.fighter1Color = message->fighter1Color;
    heard.fighter2Color = message->fighter2Color;
    add_peer_to_list(&creatorList, &heard);
    update_peer_heartbeat(now(), message->roomId, creatorList);
}

// The joined room's host tells its guest what the room now is.
void follow_host(const Message *message) {
    std::snprintf(netInfo.peerUsername, sizeof netInfo.peerUsername, "%s", message->name);
    // Until the host has taken our join it announces no guest name; that must
    // not wipe the name this player typed.
    if (message->guestName[0] != '\0') {
        std::snprintf(netInfo.username, sizeof netInfo.username, "%s", message->guestName);
    }
    netInfo.fightTime = message->fightTime;
    char shown[sizeof timeText];
    std::snprintf(shown, sizeof shown, "%s", timeText);
    set_time_text(netInfo.fightTime);
    if (std::strcmp(shown, timeText) != 0) timeLabelStale = 1;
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
        if (message.ownRoom) follow_host(&message);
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
