// src/screens/lan_menu.hpp — the LAN lobby: user name, rooms, hosting, joining and the start handshake.
#pragma once

#include <cstdint>

#include "media/texture.hpp"
#include "net/net.hpp"

inline constexpr int32_t LAN_SCREEN_MENU = 0;
inline constexpr int32_t LAN_SCREEN_ROOMS = 1;
inline constexpr int32_t LAN_SCREEN_HOST = 2;
inline constexpr int32_t LAN_SCREEN_GUEST = 3;
inline constexpr int32_t LAN_SCREEN_OFFLINE = 4;  // no network: one line, and Escape back

inline constexpr int ROOM_ROWS = 4;
inline constexpr uint32_t LAN_SEND_PERIOD = 1000;  // announcements and join messages

struct LanMenuState {
    int32_t selected;        // LAN_SCREEN_MENU: 0 name field, 1 "Join", 2 "Create"
    int32_t roomRow;         // LAN_SCREEN_ROOMS: 1 to 4, 0 none
    int32_t hostSelected;    // LAN_SCREEN_HOST: 0 colours, 1 time, 2 "Start Game", 3 "Kick"
    int32_t roomOffset;      // index of the first room shown
    int32_t screen;          // LAN_SCREEN_*
    uint32_t lastSendTicks;  // ticks of the last periodic send
    uint8_t starting;        // 1 while the host waits for the start acknowledgement
    char selectedRoomId[ROOM_ID_SIZE];
    uint32_t startingSince;  // ticks when starting was set
};

// The lobby's texts, made on entry and destroyed on exit; lan_time and lan_name
// are remade whenever the time or the name changes.
extern Texture lan_title;
extern Texture lan_join;
extern Texture lan_create;
extern Texture lan_created;
extern Texture lan_start_game;
extern Texture lan_kick;
extern Texture lan_host;
extern Texture lan_joined;
extern Texture lan_time;
extern Texture lan_name;
extern Texture lan_network;  // the line about a missing network or group; empty when the group is reached

void lan_load(LanMenuState *menu);
void lan_handle_input(LanMenuState *menu);
void lan_update(LanMenuState *menu);
void lan_render(LanMenuState *menu);
void lan_unload(LanMenuState *menu);

// Hands one datagram read in the lobby to the interpreter and applies what it
// accepts to the lobby, the network record and the room list.
void lan_interpret(LanMenuState *menu, const char *datagram, int length);

// Draws the room list and records the id of the highlighted row's room.
void lan_render_created_games(LanMenuState *menu);

// On a guest, for the joined room's id: forgets the host, clears the room and,
// with the lobby shown (menu not null), shows the room list.
void lan_leave_host_room(LanMenuState *menu, const char *roomId);

// Recolours the two previews with palette indices.
void lan_set_players_color(uint16_t color1, uint16_t color2);

// Rebuilds the time label "Time: mm:ss".
void lan_load_time_texture(int32_t seconds);

// Rebuilds the user-name field: the name right-aligned in ten places padded with full stops.
void lan_load_username_texture();

// The text the time label and the user-name field were last made from (also
// when the texture could not be made).
const char *lan_time_text();
const char *lan_username_text();

// Appends typed text to the user name: only whole, well-formed UTF-8 characters,
// and only as many as fit in its 10 bytes; rebuilds the field.
void lan_append_username(const char *text);

// Replaces the user name with pasted text: its whole UTF-8 characters that fit in
// 10 bytes, without line breaks or other control characters; rebuilds the field.
void lan_paste_username(const char *text);
