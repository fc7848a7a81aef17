// src/screens/lan_render.cpp — the LAN lobby's drawing: its five screens, the frame's signature and the texts it keeps.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "base/utility.hpp"
#include "core/context.hpp"
#include "fight/fighter.hpp"
#include "media/graphics.hpp"
#include "media/texture.hpp"
#include "net/linked_list.hpp"
#include "net/net.hpp"
#include "net/peer_list.hpp"
#include "screens/lan_menu.hpp"

namespace {

// Tenths of the window height for the arrows beside entries 0 to 2. They must match where
// render_menu_screen draws the texts: entry 1 gives row 5, which is the 0.5 used for "Join".
constexpr int32_t menu_array[LAN_MENU_ITEMS] = {4, 5, 6};
constexpr float menu_array_host[LAN_HOST_ITEMS] = {5.2f, 6.5f, 7.5f, 8.5f};
constexpr int32_t menu_array_created_games[ROOM_ROWS] = {4, 5, 6, 7};

// Marks an entry that has no use yet: "Join" and "Create" without a user name, "Start Game" and
// "Kick" without a guest.
constexpr Uint8 DIMMED_ALPHA = 75;
constexpr Uint8 FULL_ALPHA = 255;

constexpr char INPUT_FAILURE[] = "Unable to render Input texture!";

// The slots of LanTexts::changing.
enum ChangingText {
    // The room rows must stay last and adjacent, because the list addresses its slots as
    // TEXT_ROOM_ROW_1 + row.
    TEXT_ROOM_LINE,
    TEXT_LEFT_NAME,
    TEXT_RIGHT_NAME,
    TEXT_ROOM_ROW_1,
    TEXT_SLOTS = TEXT_ROOM_ROW_1 + ROOM_ROWS
};
static_assert(TEXT_SLOTS == LAN_CHANGING_TEXTS);

// The old texture goes first, so making the texts again leaks nothing. A failure is only reported:
// the texture stays empty and draw() skips it, so the rest of the lobby still shows.
void make_fixed(Texture *texture, const char *text, TTF_Font *font, const char *failure) {
    texture_destroy(texture);
    texture_load_from_rendered_text(text, texture, font, text_color_dark);
    if (!texture->texture) std::puts(failure);
}

// A changing text's texture. An empty text has nothing to show and is no
// failure: a peer may well announce an empty name.
const Texture *changing_text(LanTexts *texts, int slot, const char *text) {
    if (!text || text[0] == '\0') {
        // Drops the slot's former text as well, so the texture of an earlier name is not kept
        // while there is nothing to show. Callers take the null result as "draw nothing".
        texture_release_cached_text(&texts->changing[slot]);
        return nullptr;
    }
    const Texture *texture = texture_cached_text(&texts->changing[slot], text, gFont, text_color_dark);
    if (!texture) std::puts(INPUT_FAILURE);
    return texture;
}

// The size is read from the context at each call, so positions follow the window as it is now.
double width() { return context_get()->windowWidth; }
double height() { return context_get()->windowHeight; }
int arrow_size() { return static_cast<int>(width() * 0.05); }

void draw(const Texture *texture, int x, int y, Uint8 alpha = FULL_ALPHA) {
    if (!texture->texture) return;
    // The alpha belongs to the texture and outlasts the draw. It is put back below so that a later
    // draw of the same kept texture at full strength, which sets no alpha, does not come out
    // dimmed.
    if (alpha != FULL_ALPHA) SDL_SetTextureAlphaMod(texture->texture, alpha);
    texture_render(texture, x, y, nullptr, nullptr);
    if (alpha != FULL_ALPHA) SDL_SetTextureAlphaMod(texture->texture, FULL_ALPHA);
}

// Only x depends on the texture's size: in a window 1000 wide, a text 200 wide starts at 400. The
// y fraction is used as it is, without allowing for the text's height.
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
    // The arrows' margin is one arrow on each side: a window 1000 wide has arrows of 50, so a line
    // wider than 900 is made again in the small font.
    if (texture->texture && texture->width > width() - 2 * arrow_size()) {
        texture_destroy(texture);
        texture_load_from_rendered_text(text, texture, gFontSmaller, text_color_dark);
    }
    if (!texture->texture) std::puts(INPUT_FAILURE);
}

void draw_text_centred(LanTexts *texts, int slot, const char *text, double yFraction) {
    const Texture *texture = changing_text(texts, slot, text);
    if (texture) draw_centred(texture, yFraction);
}

void draw_text_on_column(LanTexts *texts, int slot, const char *text, double xFraction, double yFraction,
                         Uint8 alpha = FULL_ALPHA) {
    const Texture *texture = changing_text(texts, slot, text);
    if (texture) draw_on_column(texture, xFraction, yFraction, alpha);
}

// The keys keep the selections in range; the drawing does not rely on it.
int32_t wrap(int32_t value, int32_t count) { return (value % count + count) % count; }

void render_menu_screen(const LanMenuState *menu) {
    const LanTexts &texts = menu->texts;
    const Uint8 alpha = netInfo.username[0] == '\0' ? DIMMED_ALPHA : FULL_ALPHA;
    draw_centred(&texts.name, 0.4);
    draw_centred(&texts.join, 0.5, alpha);
    draw_centred(&texts.create, 0.6, alpha);
    const int32_t row = menu_array[wrap(menu->selected, LAN_MENU_ITEMS)];
    // The name field is passed whichever entry is selected, so only the height changes as the
    // selection moves.
    graphics_draw_selection_pair(&texts.name, static_cast<int>(height() * row * 0.1));
}

void render_room_line(LanTexts *texts) {
    char text[32];
    std::snprintf(text, sizeof text, "ROOM: %s", netInfo.roomId);
    draw_text_centred(texts, TEXT_ROOM_LINE, text, 0.2);
}

// Either fighter may be absent, in which case its half of the preview is left out.
void render_previews() {
    if (fighter1) fighter_render(fighter1, 0, 0);
    if (fighter2) fighter_render(fighter2, 0, 0);
}

void render_host_screen(LanMenuState *menu) {
    LanTexts *texts = &menu->texts;
    const float row = menu_array_host[wrap(menu->hostSelected, LAN_HOST_ITEMS)];
    // With a window 600 high, row 6.5 puts the arrows at 390, the same height as the time label
    // drawn at 0.65.
    graphics_draw_selection_pair(&texts->startGame, static_cast<int>(height() * static_cast<double>(row) * 0.1));
    render_room_line(texts);
    draw_on_column(&texts->host, 0.25, 0.3);
    draw_on_column(&texts->joined, 0.75, 0.3);
    draw_text_on_column(texts, TEXT_LEFT_NAME, netInfo.username, 0.25, 0.4);
    if (netInfo.guestJoined) {
        draw_text_on_column(texts, TEXT_RIGHT_NAME, netInfo.peerUsername, 0.75, 0.4);
    } else {
        // The placeholder uses the guest's own slot, so the name replaces it there once someone
        // has joined.
        draw_text_on_column(texts, TEXT_RIGHT_NAME, "?", 0.75, 0.4, DIMMED_ALPHA);
    }
    render_previews();
    draw_centred(&texts->time, 0.65);
    const Uint8 alpha = netInfo.guestJoined ? FULL_ALPHA : DIMMED_ALPHA;
    draw_centred(&texts->startGame, 0.75, alpha);
    draw_centred(&texts->kick, 0.85, alpha);
}

// The host stays on the left, so the two names come from the opposite fields to the host screen:
// the peer's on the left, the player's own on the right. The name slots belong to the sides, not
// to the persons. No arrows are drawn here.
void render_guest_screen(LanTexts *texts) {
    render_room_line(texts);
    draw_on_column(&texts->host, 0.25, 0.3);
    draw_text_on_column(texts, TEXT_LEFT_NAME, netInfo.peerUsername, 0.25, 0.4);
    draw_on_column(&texts->joined, 0.75, 0.3);
    draw_text_on_column(texts, TEXT_RIGHT_NAME, netInfo.username, 0.75, 0.4);
    render_previews();
    draw_centred(&texts->time, 0.65);
}

// The rooms on the list's rows now, from the first row down; how many.
int32_t rooms_in_view(const LanMenuState *menu, const Peer *rooms[ROOM_ROWS]) {
    int32_t index = 0;
    int32_t row = 0;
    for (const ListNode *node = creatorList; node && row < ROOM_ROWS; node = node->next, ++index) {
        // The index counts list nodes, while row counts only the rooms taken. With offset 2 and
        // seven rooms, nodes 2 to 5 are shown; a node without a peer uses up no row.
        if (index < menu->roomOffset) continue;
        const Peer *peer = get_peer_from_list(node);
        if (peer) rooms[row++] = peer;
    }
    return row;
}

// Everything the lobby's frame shows, as text: the screen and its selection,
// the texts and where each comes from, the rooms in view, the previews' colours.
void describe_lobby(const LanMenuState *menu, char *text, size_t size) {
    const LanTexts &texts = menu->texts;
    // Whatever the lobby newly draws has to be added to this string, or its change alone would not
    // cause a redraw. The total room count is here because the scroll arrow depends on rooms
    // outside the view. The texture addresses show a label that has gone from missing to made
    // although its text is the same.
    int used = std::snprintf(text,
                             size,
                             "lobby %d %d %d %d %d %d [%s] [%s] [%s] [%s] %d %d %p %p %p %d %p %p",
                             menu->screen,
                             menu->selected,
                             menu->hostSelected,
                             menu->roomRow,
                             menu->roomOffset,
                             count_list(creatorList),
                             netInfo.username,
                             netInfo.peerUsername,
                             netInfo.roomId,
                             texts.timeText,
                             netInfo.guestJoined,
                             netInfo.fightTime,
                             static_cast<void *>(texts.name.texture),
                             static_cast<void *>(texts.time.texture),
                             static_cast<void *>(texts.network.texture),
                             texts.lineLookUps,
                             static_cast<const void *>(fighter1 ? fighter1->color : nullptr),
                             static_cast<const void *>(fighter2 ? fighter2->color : nullptr));
    // The other screens list no rooms, so a change in the list's entries need not add to their
    // description.
    if (menu->screen != LAN_SCREEN_ROOMS) return;
    const Peer *rooms[ROOM_ROWS];
    const int32_t shown = rooms_in_view(menu, rooms);
    for (int32_t row = 0; row < shown; ++row) {
        // snprintf returns the length it wanted, not what it wrote, so used can pass size. Without
        // this check, size - used would wrap to a huge unsigned number and the next write would
        // land outside the buffer.
        if (used < 0 || static_cast<size_t>(used) >= size) return;
        used += std::snprintf(text + used, size - used, " [%s|%s]", rooms[row]->name, rooms[row]->roomId);
    }
}

}  // namespace

void lan_render(LanMenuState *menu) {
    char frame[512];
    describe_lobby(menu, frame, sizeof frame);
    // A repeated frame ends here, with nothing cleared or presented. This also skips recording the
    // selected room's id, which works because the row, the offset and the ids in view are part of
    // the description.
    if (graphics_frame_repeats(frame)) return;
    const LanTexts &texts = menu->texts;
    graphics_fill_window(bg_color_menus);
    draw_centred(&texts.title, 0.05);
    switch (menu->screen) {
    case LAN_SCREEN_MENU:
        render_menu_screen(menu);
        draw_centred(&texts.network, 0.9);
        break;
    case LAN_SCREEN_ROOMS:
        draw_centred(&texts.created, 0.2);
        lan_render_created_games(menu);
        draw_centred(&texts.network, 0.9);
        break;
    // The line stands in the middle of this screen, being all it shows under the title.
    case LAN_SCREEN_OFFLINE: draw_centred(&texts.network, 0.4); break;
    case LAN_SCREEN_HOST: render_host_screen(menu); break;
    case LAN_SCREEN_GUEST: render_guest_screen(&menu->texts); break;
    default: break;
    }
    graphics_present();
}

void lan_render_created_games(LanMenuState *menu) {
    // The full count decides the scroll arrows; the rooms in view number four at most.
    const int32_t rooms = count_list(creatorList);
    const Peer *inView[ROOM_ROWS];
    const int32_t shown = rooms_in_view(menu, inView);
    for (int32_t row = 0; row < shown; ++row) {
        const Peer *peer = inView[row];
        char text[32];
        std::snprintf(text, sizeof text, "%s (%s)", peer->name, peer->roomId);
        // Row 0 lies at 0.4, so the 4 here must agree with menu_array_created_games, which places
        // the arrows.
        draw_text_centred(&menu->texts, TEXT_ROOM_ROW_1 + row, text, (row + 4) * 0.1);
        if (row == menu->roomRow - 1) {
            // The id is copied from the peer, not from the row's text, which may have been cut to
            // 32 bytes. If the selected row holds no room, nothing is written and the earlier id
            // remains.
            std::snprintf(menu->selectedRoomId, sizeof menu->selectedRoomId, "%s", peer->roomId);
        }
    }
    // With six rooms, offset 0 shows only the down arrow, offset 1 both, and offset 2 only the up
    // arrow, since 2 + 4 reaches the end.
    if (rooms > ROOM_ROWS) {
        if (menu->roomOffset > 0) draw_centred(&to_up_menu_arrow, 0.3);
        if (menu->roomOffset + ROOM_ROWS < rooms) draw_centred(&to_down_menu_arrow, 0.8);
    }
    // Row 0 means no selection; the range check also keeps the array index below within 0 to 3.
    if (menu->roomRow >= 1 && menu->roomRow <= ROOM_ROWS) {
        const int d = arrow_size();
        const SDL_Rect size = {0, 0, d, menu->texts.created.height};
        const int y = static_cast<int>(height() * menu_array_created_games[menu->roomRow - 1] * 0.1);
        texture_render(&to_right_menu_arrow, static_cast<int>(width() * 0.1), y, nullptr, &size);
        // The arrow's own width is subtracted so that its right edge ends at 0.9: in a window 1000
        // wide the two arrows start at 100 and 850.
        texture_render(&to_left_menu_arrow, static_cast<int>(width() * 0.9 - d), y, nullptr, &size);
    }
}

void lan_load_texts(LanMenuState *menu, int32_t seconds) {
    LanTexts *texts = &menu->texts;
    make_fixed(&texts->title, "LAN", gFontBigger, "Unable to load texture from text!");
    make_fixed(&texts->join, "Join", gFont, "Unable to render Join texture!");
    make_fixed(&texts->create, "Create", gFont, "Unable to render Create texture!");
    make_fixed(&texts->created, "ROOMS", gFont, INPUT_FAILURE);
    make_fixed(&texts->startGame, "Start Game", gFont, INPUT_FAILURE);
    make_fixed(&texts->kick, "Kick", gFont, INPUT_FAILURE);
    make_fixed(&texts->host, "Host", gFont, INPUT_FAILURE);
    make_fixed(&texts->joined, "Joined", gFont, INPUT_FAILURE);
    lan_load_time_texture(menu, seconds);
    lan_load_username_texture(menu);
}

void lan_unload_texts(LanMenuState *menu) {
    LanTexts *texts = &menu->texts;
    // A Texture added to LanTexts must be added here too, or it is never released on leaving.
    Texture *kept[] = {&texts->title,
                       &texts->join,
                       &texts->create,
                       &texts->created,
                       &texts->startGame,
                       &texts->kick,
                       &texts->host,
                       &texts->joined,
                       &texts->time,
                       &texts->name,
                       &texts->network};
    for (Texture *texture : kept) texture_destroy(texture);
    for (CachedText &text : texts->changing) texture_release_cached_text(&text);
}

void lan_load_network_line(LanMenuState *menu, int reached) {
    LanTexts *texts = &menu->texts;
    texture_destroy(&texts->network);
    char text[160];
    // Reset before the early return, so that the count always belongs to the line being made;
    // describe_lobby reads it.
    texts->lineLookUps = 0;
    if (reached == NET_LINK_NONE) {
        std::snprintf(text, sizeof text, "No network: tried port %u, group %s", netInfo.port, netInfo.groupIp);
        make_fitting(&texts->network, text);
        return;
    }
    size_t used = 0;
    if (reached == NET_LINK_UNICAST) used = std::snprintf(text, sizeof text, "No multicast: rooms only via --peer");
    for (int i = 0; i < net_peer_count(); ++i) {
        if (net_peer_state(i) != NET_PEER_LOOKING_UP) continue;
        // The lead joins the parts into one sentence. With no multicast and peers a and b pending,
        // the line reads "No multicast: rooms only via --peer; looking up a, b"; with the group
        // reached it reads "Looking up a, b".
        const char *lead = texts->lineLookUps > 0 ? ", " : used > 0 ? "; looking up " : "Looking up ";
        // Once the line is full, further names are left out, but their look-ups are still counted.
        if (used < sizeof text) used += std::snprintf(text + used, sizeof text - used, "%s%s", lead, net_peer_host(i));
        ++texts->lineLookUps;
    }
    // With the group reached and no look-up pending there is nothing to say, and the texture stays
    // empty.
    if (used > 0) make_fitting(&texts->network, text);
}

void lan_set_time_text(LanMenuState *menu, int32_t seconds) {
    LanTexts *texts = &menu->texts;
    char clock[16];
    seconds_to_time(seconds, clock, sizeof clock);
    char shown[sizeof texts->timeText];
    // The former text is saved before it is overwritten, for the comparison below. An unchanged
    // text leaves the stale mark as it was, so an earlier change still waiting for its texture is
    // not forgotten.
    std::snprintf(shown, sizeof shown, "%s", texts->timeText);
    std::snprintf(texts->timeText, sizeof texts->timeText, "Time: %s", clock);
    if (std::strcmp(shown, texts->timeText) != 0) texts->timeStale = 1;
}

void lan_load_time_texture(LanMenuState *menu, int32_t seconds) {
    LanTexts *texts = &menu->texts;
    lan_set_time_text(menu, seconds);
    // Must follow lan_set_time_text, which may just have set the mark.
    texts->timeStale = 0;
    texture_destroy(&texts->time);
    texture_load_from_rendered_text(texts->timeText, &texts->time, gFont, text_color_dark);
    if (!texts->time.texture) std::puts(INPUT_FAILURE);
}

void lan_load_username_texture(LanMenuState *menu) {
    LanTexts *texts = &menu->texts;
    // Counts bytes, at most ten, so the padding length cannot go negative. "Bob" becomes seven
    // full stops and then the name; a character of several bytes takes up as many places.
    const size_t used = strnlen(netInfo.username, USERNAME_LENGTH);
    std::memset(texts->usernameText, '.', USERNAME_LENGTH - used);
    std::memcpy(texts->usernameText + (USERNAME_LENGTH - used), netInfo.username, used);
    texts->usernameText[USERNAME_LENGTH] = '\0';
    texture_destroy(&texts->name);
    texture_load_from_rendered_text(texts->usernameText, &texts->name, gFont, text_color_dark);
    if (!texts->name.texture) std::puts(INPUT_FAILURE);
}

// Points into the menu record, so the text changes with the next lan_set_time_text and lives only
// as long as the record.
const char *lan_time_text(const LanMenuState *menu) { return menu->texts.timeText; }

const char *lan_username_text(const LanMenuState *menu) { return menu->texts.usernameText; }
