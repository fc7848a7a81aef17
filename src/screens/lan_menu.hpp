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

inline constexpr int32_t LAN_MENU_ITEMS = 3;  // the name field, "Join", "Create"
inline constexpr int32_t LAN_HOST_ITEMS = 4;  // colours, time, "Start Game", "Kick"

inline constexpr int ROOM_ROWS = 4;
inline constexpr uint32_t LAN_SEND_PERIOD = 1000;  // announcements and join messages

// The texts that change while the lobby is shown and are kept until they do:
// the room line, the two names, the listed rooms.
inline constexpr int LAN_CHANGING_TEXTS = 3 + ROOM_ROWS;

// The lobby's kept texts, made on entry and released by lan_unload.
struct LanTexts {
    Texture title;  // "LAN"
    Texture join;
    Texture create;
    Texture created;  // "ROOMS", over the room list
    Texture startGame;
    Texture kick;
    Texture host;
    Texture joined;
    Texture time;     // "Time: mm:ss", remade whenever the time changes
    Texture name;     // the user-name field, remade whenever the name changes
    Texture network;  // the line about a missing network or group; empty when the group is reached
    CachedText changing[LAN_CHANGING_TEXTS];
    char timeText[32];                       // what the time label was last made from, also when it could not be made
    char usernameText[USERNAME_LENGTH + 1];  // what the user-name field was last made from
    uint8_t timeStale;                       // 1 when timeText changed since the time label was made
    int32_t lineLookUps;                     // the peers being looked up when the network line was made
};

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
    LanTexts texts;          // owned by the drawing (screens/lan_render.cpp)
};

void lan_load(LanMenuState *menu);
void lan_handle_input(LanMenuState *menu);
void lan_update(LanMenuState *menu);
void lan_render(LanMenuState *menu);
void lan_unload(LanMenuState *menu);

// Hands one datagram read in the lobby to the interpreter and applies what it
// accepts to the lobby, the network record and the room list.
void lan_interpret(LanMenuState *menu, const char *datagram, int length);

// On a guest, for the joined room's id: forgets the host, clears the room and,
// with the lobby shown (menu not null), shows the room list.
void lan_leave_host_room(LanMenuState *menu, const char *roomId);

// Recolours the two previews with palette indices.
void lan_set_players_color(uint16_t color1, uint16_t color2);

// Appends typed text to the user name: only whole, well-formed UTF-8 characters,
// and only as many as fit in its 10 bytes; rebuilds the field.
void lan_append_username(LanMenuState *menu, const char *text);

// Replaces the user name with pasted text: its whole UTF-8 characters that fit in
// 10 bytes, without line breaks or other control characters; rebuilds the field.
void lan_paste_username(LanMenuState *menu, const char *text);

// --- the drawing and its kept texts (screens/lan_render.cpp) -----------------

// Draws the room list and records the id of the highlighted row's room.
void lan_render_created_games(LanMenuState *menu);

// Makes the fixed texts, the time label for `seconds` and the user-name field.
void lan_load_texts(LanMenuState *menu, int32_t seconds);

// Destroys every text the lobby keeps; the record's texts are empty afterwards.
void lan_unload_texts(LanMenuState *menu);

// Remakes the network line for how far the socket reached (NET_LINK_*): what
// the player must know before hosting or joining, and the peers still being
// looked up.
void lan_load_network_line(LanMenuState *menu, int reached);

// Sets the time label's text for `seconds` without making its texture; when the
// text changed, the label is stale until lan_load_time_texture.
void lan_set_time_text(LanMenuState *menu, int32_t seconds);

// Rebuilds the time label "Time: mm:ss".
void lan_load_time_texture(LanMenuState *menu, int32_t seconds);

// Rebuilds the user-name field: the name right-aligned in ten places padded with full stops.
void lan_load_username_texture(LanMenuState *menu);

// The text the time label and the user-name field were last made from (also
// when the texture could not be made).
const char *lan_time_text(const LanMenuState *menu);
const char *lan_username_text(const LanMenuState *menu);
