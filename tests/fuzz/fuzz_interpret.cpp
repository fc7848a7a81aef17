// tests/fuzz/fuzz_interpret.cpp — fuzz target for the interpreter of received datagrams, in every lobby and fight role.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "fight/fighter.hpp"
#include "fight/game.hpp"
#include "fight/lan_fight.hpp"
#include "fuzz_check.hpp"
#include "media/graphics.hpp"
#include "net/linked_list.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"
#include "net/peer_list.hpp"
#include "screens/lan_menu.hpp"

namespace {

// The first input byte sets the scene; the rest are datagrams, split at zero
// bytes as the interpreter would see them (its text ends at the first zero).
enum Situation {
    BROWSING_ROOMS = 0,
    HOST_WITHOUT_GUEST = 1,
    HOST_WITH_GUEST = 2,
    GUEST_IN_ROOM = 3,
    // set_up takes every value from here up as a fight, so lobby situations must stay below it.
    HOST_FIGHT = 4,
    GUEST_FIGHT = 5,
    SITUATIONS = 6,
};

// Three bits give 0 to 7, two more values than there are situations; set_up folds 6 back to 0 and
// 7 to 1.
constexpr uint8_t SITUATION_BITS = 0x07;
constexpr uint8_t STRANGER_SENDS = 0x08;  // the sender is not the peer
constexpr uint8_t STARTING_FLAG = 0x10;   // lobby: the host waits for the start acknowledgement
constexpr int PAUSE_SHIFT = 5;            // fight: this side's pauseState, bits 5 and 6
constexpr uint8_t PAUSE_BITS = 0x03;
constexpr uint8_t SENDERS_TAKE_TURNS = 0x80;  // the sender changes with every datagram

// Bounds the work done for one input: whatever follows the eighth datagram is ignored.
constexpr size_t MAX_DATAGRAMS = 8;

constexpr char ROOM_ID[] = "AB12cdEF";
constexpr char PEER_IP[] = "10.0.0.2";
constexpr char STRANGER_IP[] = "10.0.0.77";
constexpr char OWN_NAME[] = "champ";
constexpr char PEER_NAME[] = "rocky";
constexpr char GROUP_IP[] = "239.1.1.1";
constexpr uint16_t GAME_PORT = 5555;
constexpr int32_t FIGHT_TIME = 120;

// The grid of an 800 x 640 window.
constexpr int32_t UNIT_W = 4;
constexpr int32_t UNIT_H = 5;
constexpr SDL_Rect RING = {132, 80, RING_UNITS_W *UNIT_W, RING_UNITS_H *UNIT_H};

constexpr int32_t MAX_SIDE = 1;
constexpr int32_t MAX_ARM = 1;
// FLEX_NONE is itself an accepted value of flexArm, and the highest one.
constexpr int32_t MAX_FLEX = FLEX_NONE;
constexpr int32_t MAX_PAUSE = 2;

// After a successful set-up exactly one of `menu` and `game` is set, and delivery, checks and
// snapshots choose their branch by it. The context points at `machine` inside this record, so the
// record must stay in place until tear_down.
struct Scene {
    Situation situation;
    StateMachine machine;
    LanMenuState *menu;  // lobby situations
    Game *game;          // fight situations
    int strangerSends;
    int sendersTakeTurns;
};

// Everything a datagram may act on, as it stood before the first one.
struct Snapshot {
    NetInfo net;
    LanMenuState menu;
    Game game;
    // Game holds its boxers by pointer, so a copy of Game alone would not show a change inside
    // them.
    Fighter boxer1;
    Fighter boxer2;
};

// Returns null when memory runs out, which the callers test. The caller owns the result, and
// tear_down releases it with std::free to match the calloc here.
Fighter *new_fighter(int32_t unitX, int32_t unitY, int32_t side, uint16_t color) {
    Fighter *fighter = static_cast<Fighter *>(std::calloc(1, sizeof(Fighter)));
    if (fighter) fighter_init(fighter, &commet_texture, unitX, unitY, side, color);
    return fighter;
}

// The interpreters take no address argument, so the sender reaches them through the global
// fromAddr, which has to be set before each delivery. The port is stored in network byte order, as
// socket addresses require.
void set_sender(const char *ip) {
    std::memset(&fromAddr, 0, sizeof fromAddr);
    fromAddr.sin_family = AF_INET;
    fromAddr.sin_port = htons(GAME_PORT);
    inet_pton(AF_INET, ip, &fromAddr.sin_addr);
}

// netInfo and toAddr are globals that outlive an input. Clearing them first makes a result depend
// on the current input alone, so that a failing input can be replayed by itself.
void reset_net_info() {
    std::memset(&netInfo, 0, sizeof netInfo);
    std::snprintf(netInfo.groupIp, sizeof netInfo.groupIp, "%s", GROUP_IP);
    netInfo.ipVersion = 'a';
    netInfo.port = GAME_PORT;
    netInfo.fightTime = FIGHT_TIME;
    netInfo.fighter1Color = FIGHTER_COLOR_WHITE;
    netInfo.fighter2Color = FIGHTER_COLOR_BLACK;
    std::snprintf(netInfo.username, sizeof netInfo.username, "%s", OWN_NAME);
    std::memset(&toAddr, 0, sizeof toAddr);
}

// The room id is set in either case, but the peer's fields only when there is a second player.
// They are filled before net_setup_p2p_struct, which takes no arguments and so can only work from
// what is already stored.
void join_room(int withPeer) {
    std::snprintf(netInfo.roomId, sizeof netInfo.roomId, "%s", ROOM_ID);
    if (!withPeer) return;
    std::snprintf(netInfo.peerIp, sizeof netInfo.peerIp, "%s", PEER_IP);
    std::snprintf(netInfo.peerUsername, sizeof netInfo.peerUsername, "%s", PEER_NAME);
    net_setup_p2p_struct();
}

// One room already heard, so removals and refreshes have something to act on.
void list_known_room() {
    Peer *peer = static_cast<Peer *>(std::calloc(1, sizeof(Peer)));
    if (!peer) return;
    std::snprintf(peer->ip, sizeof peer->ip, "%s", PEER_IP);
    std::snprintf(peer->name, sizeof peer->name, "%s", PEER_NAME);
    std::snprintf(peer->roomId, sizeof peer->roomId, "%s", ROOM_ID);
    peer->fighter1Color = FIGHTER_COLOR_WHITE;
    peer->fighter2Color = FIGHTER_COLOR_BLACK;
    peer->fightTime = FIGHT_TIME;
    // A peer that could not be inserted still belongs to this function and is freed here;
    // otherwise it stays reachable through creatorList until tear_down deletes the list. Without
    // it the scene still runs, since check_room_list sets only an upper limit.
    if (!insert(&creatorList, peer)) std::free(peer);
}

// Builds a lobby around the global fighters, which check_scene inspects when there is a menu. A
// return of 0 may leave some objects allocated; they are already stored where tear_down finds
// them.
int set_up_lobby(Scene *scene, uint8_t flags) {
    scene->menu = static_cast<LanMenuState *>(std::calloc(1, sizeof(LanMenuState)));
    fighter1 = new_fighter(0, 0, 0, netInfo.fighter1Color);
    fighter2 = new_fighter(0, 0, 1, netInfo.fighter2Color);
    if (!scene->menu || !fighter1 || !fighter2) return 0;
    scene->machine.currentState = STATE_LAN_MENU;
    scene->machine.stateObject = scene->menu;
    list_known_room();
    switch (scene->situation) {
    case BROWSING_ROOMS: scene->menu->screen = LAN_SCREEN_ROOMS; break;
    case HOST_WITHOUT_GUEST:
        scene->menu->screen = LAN_SCREEN_HOST;
        netInfo.isHost = 1;
        join_room(0);
        break;
    case HOST_WITH_GUEST:
        scene->menu->screen = LAN_SCREEN_HOST;
        netInfo.isHost = 1;
        netInfo.guestJoined = 1;
        join_room(1);
        scene->menu->starting = (flags & STARTING_FLAG) ? 1 : 0;
        break;
    // Only GUEST_IN_ROOM arrives here, as set_up sends the fights elsewhere. isHost keeps the 0
    // from reset_net_info.
    default:
        scene->menu->screen = LAN_SCREEN_GUEST;
        join_room(1);
        break;
    }
    return 1;
}

// In a fight the boxers belong to the Game record and the global fighters are not created. As in
// the lobby, a return of 0 leaves the cleaning up to tear_down.
int set_up_fight(Scene *scene, uint8_t flags) {
    scene->game = static_cast<Game *>(std::calloc(1, sizeof(Game)));
    if (!scene->game) return 0;
    Game *game = scene->game;
    game->boxer1 = new_fighter(10, 10, 0, netInfo.fighter1Color);
    game->boxer2 = new_fighter(86, 54, 1, netInfo.fighter2Color);
    if (!game->boxer1 || !game->boxer2) return 0;
    game->pauseItem = 1;
    game->running = 1;
    game->remaining = FIGHT_TIME;
    // Two bits give 0 to 3 and the remainder turns 3 into 0, so play starts in a valid pause
    // state. A first byte of 0x44 means HOST_FIGHT (4) with pauseState 2.
    game->pauseState = ((flags >> PAUSE_SHIFT) & PAUSE_BITS) % (MAX_PAUSE + 1);
    scene->machine.currentState = STATE_GAME;
    scene->machine.stateObject = game;
    netInfo.isHost = scene->situation == HOST_FIGHT ? 1 : 0;
    // A host in a fight has a guest by definition, while on the guest's side both flags are 0.
    netInfo.guestJoined = netInfo.isHost;
    join_room(1);
    return 1;
}

int set_up(Scene *scene, uint8_t flags) {
    *scene = Scene{};
    // For a first byte of 0x0E the low bits give 6, which wraps to BROWSING_ROOMS, and bit 3 makes
    // the stranger the sender.
    scene->situation = static_cast<Situation>((flags & SITUATION_BITS) % SITUATIONS);
    scene->strangerSends = (flags & STRANGER_SENDS) ? 1 : 0;
    scene->sendersTakeTurns = (flags & SENDERS_TAKE_TURNS) ? 1 : 0;

    context = Context{};
    context.gameMode = MODE_LAN;
    context.fighter1Color = FIGHTER_COLOR_WHITE;
    context.fighter2Color = FIGHTER_COLOR_BLACK;
    context.unitWidth = UNIT_W;
    context.unitHeight = UNIT_H;
    context.windowWidth = 800;
    context.windowHeight = 640;
    context.fightTime = FIGHT_TIME;
    context.difficulty = 1;
    context.ring = RING;
    context.stateMachine = &scene->machine;
    context.netInfo = &netInfo;
    scene->machine.nextState = STATE_NONE;
    // Has to come before the scene is built: the fighters take their colours from netInfo, and
    // join_room adds to it.
    reset_net_info();

    if (scene->situation >= HOST_FIGHT) return set_up_fight(scene, flags);
    return set_up_lobby(scene, flags);
}

// Also works on a half-built scene, since freeing a null pointer does nothing. Only the game needs
// a test, because its boxers are reached through it.
void tear_down(Scene *scene) {
    if (scene->game) {
        std::free(scene->game->boxer1);
        std::free(scene->game->boxer2);
        std::free(scene->game);
    }
    std::free(scene->menu);
    std::free(fighter1);
    std::free(fighter2);
    // The globals are reset so that the next input, if it is a fight, does not free these fighters
    // a second time.
    fighter1 = nullptr;
    fighter2 = nullptr;
    delete_list(&creatorList);
    // The machine lives in the caller's Scene, which is about to go out of scope.
    context.stateMachine = nullptr;
}

// Checks the fields that a received message could push out of their range. The null test comes
// first because the later ones read through the pointer.
void check_fighter(const Fighter *fighter) {
    FUZZ_CHECK(fighter != nullptr, "fighter lost");
    FUZZ_CHECK(fighter->side >= 0 && fighter->side <= MAX_SIDE, "side out of range");
    FUZZ_CHECK(fighter->punchStage >= 0 && fighter->punchStage <= LAST_PUNCH_STAGE, "punch stage out of range");
    FUZZ_CHECK(fighter->punchArm >= 0 && fighter->punchArm <= MAX_ARM, "punch arm out of range");
    FUZZ_CHECK(fighter->flexArm >= 0 && fighter->flexArm <= MAX_FLEX, "flex arm out of range");
    FUZZ_CHECK(fighter->knockFrames >= 0 && fighter->knockFrames <= KNOCK_BACK_FRAMES, "knock-back out of range");
    FUZZ_CHECK(fighter->color != nullptr, "fighter without a colour");
}

void check_net_info() {
    FUZZ_CHECK(fuzz_terminated(netInfo.username, sizeof netInfo.username), "username not terminated");
    FUZZ_CHECK(fuzz_terminated(netInfo.peerUsername, sizeof netInfo.peerUsername), "peerUsername not terminated");
    FUZZ_CHECK(fuzz_terminated(netInfo.peerIp, sizeof netInfo.peerIp), "peerIp not terminated");
    FUZZ_CHECK(fuzz_terminated(netInfo.groupIp, sizeof netInfo.groupIp), "groupIp not terminated");
    FUZZ_CHECK(fuzz_terminated(netInfo.roomId, sizeof netInfo.roomId), "roomId not terminated");
    FUZZ_CHECK(netInfo.guestJoined <= 1, "guestJoined is not a flag");
    // The protocol letter, group address and port come from reset_net_info, and no datagram may
    // alter them.
    FUZZ_CHECK(netInfo.ipVersion == 'a', "ipVersion changed");
    FUZZ_CHECK(std::strcmp(netInfo.groupIp, GROUP_IP) == 0, "group address changed");
    FUZZ_CHECK(netInfo.port == GAME_PORT, "port changed");
}

void check_room_list(size_t datagramsSoFar) {
    size_t rooms = 0;
    for (const ListNode *node = creatorList; node; node = node->next) {
        const Peer *peer = static_cast<const Peer *>(node->data);
        FUZZ_CHECK(peer != nullptr, "room list node without a room");
        FUZZ_CHECK(fuzz_terminated(peer->roomId, sizeof peer->roomId), "listed room id not terminated");
        // strlen needs the terminator that the check before it has established.
        FUZZ_CHECK(std::strlen(peer->roomId) <= ROOM_ID_LENGTH, "listed room id too long");
        FUZZ_CHECK(fuzz_terminated(peer->ip, sizeof peer->ip), "listed address not terminated");
        FUZZ_CHECK(fuzz_terminated(peer->name, sizeof peer->name), "listed host name not terminated");
        FUZZ_CHECK(fuzz_terminated(peer->joinerName, sizeof peer->joinerName), "listed guest name not terminated");
        ++rooms;
    }
    // One room was there before; each datagram adds at most one.
    FUZZ_CHECK(rooms <= 1 + datagramsSoFar, "room list grew faster than the announcements");
}

// Holds after every datagram, whoever sent it. A message may ask for another screen through
// nextState, but the current state, its record and the host role must stay as set_up left them.
void check_scene(const Scene *scene, uint8_t wasHost, size_t datagramsSoFar) {
    const StateMachine *machine = &scene->machine;
    FUZZ_CHECK(machine->nextState >= STATE_NONE && machine->nextState <= STATE_QUIT, "nextState out of range");
    FUZZ_CHECK(machine->currentState == (scene->game ? STATE_GAME : STATE_LAN_MENU), "screen switched by itself");
    FUZZ_CHECK(machine->stateObject == (scene->game ? static_cast<void *>(scene->game) : scene->menu),
               "screen record replaced");
    FUZZ_CHECK(context.stateMachine == machine, "state machine replaced");
    FUZZ_CHECK(netInfo.isHost == wasHost, "the host flag is the lobby's, not the network's");
    check_net_info();
    check_room_list(datagramsSoFar);
    if (scene->menu) {
        FUZZ_CHECK(scene->menu->screen >= LAN_SCREEN_MENU && scene->menu->screen <= LAN_SCREEN_GUEST,
                   "lobby screen out of range");
        FUZZ_CHECK(scene->menu->starting <= 1, "starting is not a flag");
        FUZZ_CHECK(fuzz_terminated(scene->menu->selectedRoomId, sizeof scene->menu->selectedRoomId),
                   "selected room id not terminated");
        check_fighter(fighter1);
        check_fighter(fighter2);
    }
    if (scene->game) {
        FUZZ_CHECK(scene->game->pauseState >= 0 && scene->game->pauseState <= MAX_PAUSE, "pause state out of range");
        check_fighter(scene->game->boxer1);
        check_fighter(scene->game->boxer2);
    }
}

Snapshot take_snapshot(const Scene *scene) {
    Snapshot snapshot;
    // Clears the parts that the scene does not have, so that a lobby snapshot carries a zeroed
    // game and boxers, and a fight snapshot a zeroed menu.
    std::memset(&snapshot, 0, sizeof snapshot);
    // Byte copies, padding included, since the checks compare bytes.
    std::memcpy(&snapshot.net, &netInfo, sizeof netInfo);
    if (scene->menu) std::memcpy(&snapshot.menu, scene->menu, sizeof snapshot.menu);
    if (scene->game) {
        std::memcpy(&snapshot.game, scene->game, sizeof snapshot.game);
        std::memcpy(&snapshot.boxer1, scene->game->boxer1, sizeof snapshot.boxer1);
        std::memcpy(&snapshot.boxer2, scene->game->boxer2, sizeof snapshot.boxer2);
    }
    return snapshot;
}

// True for a host with a guest, a guest in a room and both fights. In the other two situations
// nobody has taken the second place yet, so a new address may rightly change the state.
int has_peer(Situation situation) { return situation != BROWSING_ROOMS && situation != HOST_WITHOUT_GUEST; }

// While a room has its two players, a third address on the network can list
// or drop rooms, but it cannot touch the link, the lobby or the fight.
void check_stranger_changed_nothing(const Scene *scene, const Snapshot *before) {
    FUZZ_CHECK(std::memcmp(&netInfo, &before->net, sizeof netInfo) == 0, "a stranger changed the network record");
    // Compared with STATE_NONE, not with the snapshot, because set_up starts each scene with no
    // request pending.
    FUZZ_CHECK(scene->machine.nextState == STATE_NONE, "a stranger requested another screen");
    if (scene->menu) {
        FUZZ_CHECK(std::memcmp(scene->menu, &before->menu, sizeof before->menu) == 0, "a stranger changed the lobby");
    }
    if (scene->game) {
        // Only these two fields of Game are compared here, while a message for the wrong role has
        // to leave the whole record equal.
        FUZZ_CHECK(
            scene->game->pauseState == before->game.pauseState && scene->game->remaining == before->game.remaining,
            "a stranger changed the fight");
        FUZZ_CHECK(std::memcmp(scene->game->boxer1, &before->boxer1, sizeof before->boxer1) == 0,
                   "a stranger moved fighter 1");
        FUZZ_CHECK(std::memcmp(scene->game->boxer2, &before->boxer2, sizeof before->boxer2) == 0,
                   "a stranger moved fighter 2");
    }
}

// The rooms listed, as text: what a datagram did to the list shows in it.
std::string listed_rooms() {
    std::string rooms;
    for (const ListNode *node = creatorList; node; node = node->next) {
        const Peer *peer = static_cast<const Peer *>(node->data);
        if (!peer) continue;
        // The heartbeat is included so that a message which merely refreshes a known room shows as
        // well.
        rooms +=
            std::string(peer->roomId) + "@" + peer->ip + "/" + peer->name + "/" + std::to_string(peer->heartbeat) + ";";
    }
    return rooms;
}

// Letters a peer built as this game sends only to a host, and only to a player who does not host.
int for_hosts_only(char letter) {
    return letter == MSG_JOINED_GAME || letter == MSG_STARTING_GAME_ACK || letter == MSG_KEY_PRESS;
}
int for_others_only(char letter) {
    return letter == MSG_GAME_CREATE || letter == MSG_STARTING_GAME || letter == MSG_GAME_STATE ||
           letter == MSG_KICK_GAME;
}

// A message of a letter the other role receives changes nothing at all here.
void check_wrong_role_changed_nothing(const Scene *scene, const Snapshot *before, const std::string &roomsBefore) {
    // Expects a snapshot taken right before this datagram, since earlier ones may have made valid
    // changes. The request test likewise relies on the caller having cleared nextState before
    // delivery.
    FUZZ_CHECK(std::memcmp(&netInfo, &before->net, sizeof netInfo) == 0,
               "a message for the other role changed the network record");
    FUZZ_CHECK(scene->machine.nextState == STATE_NONE, "a message for the other role requested another screen");
    FUZZ_CHECK(listed_rooms() == roomsBefore, "a message for the other role changed the room list");
    if (scene->menu) {
        FUZZ_CHECK(std::memcmp(scene->menu, &before->menu, sizeof before->menu) == 0,
                   "a message for the other role changed the lobby");
    }
    if (scene->game) {
        FUZZ_CHECK(std::memcmp(scene->game, &before->game, sizeof before->game) == 0,
                   "a message for the other role changed the fight");
        FUZZ_CHECK(std::memcmp(scene->game->boxer1, &before->boxer1, sizeof before->boxer1) == 0,
                   "a message for the other role moved fighter 1");
        FUZZ_CHECK(std::memcmp(scene->game->boxer2, &before->boxer2, sizeof before->boxer2) == 0,
                   "a message for the other role moved fighter 2");
    }
}

// Hands the datagram over the way the screen shown reads it.
void deliver(Scene *scene, const char *datagram, int length) {
    if (scene->game) {
        lan_fight_interpret(scene->game, datagram, length);
    } else {
        lan_interpret(scene->menu, datagram, length);
    }
}

}  // namespace

// Plays one input: the first byte builds a scene, then up to eight datagrams are delivered in
// turn, each followed by the checks. State carries over from one datagram to the next, so an input
// can describe a whole exchange. A broken rule aborts inside FUZZ_CHECK; otherwise the result is
// 0, also when the input is empty or the scene could not be built.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    Scene scene;
    if (!set_up(&scene, data[0])) {
        tear_down(&scene);
        return 0;
    }
    const uint8_t wasHost = netInfo.isHost;
    // Stays fixed for the whole input and serves the stranger check, whereas `justBefore` is taken
    // again for each datagram and serves the role check.
    const Snapshot before = take_snapshot(&scene);
    int stranger = scene.strangerSends;
    int peerHasSpoken = 0;

    size_t at = 1;
    // `at` may equal `size`, which delivers an empty datagram: an input of the first byte alone
    // still tests that case. The bytes flags, 'A', 0, 'B' give two datagrams, after which `at` is
    // 5, past the size of 4.
    for (size_t count = 0; count < MAX_DATAGRAMS && at <= size; ++count) {
        size_t end = at;
        while (end < size && data[end] != 0) ++end;
        // What the receive hands over: at most 150 bytes, zero-filled behind them.
        char datagram[NET_RECEIVE_BUFFER] = {};
        // A longer run is cut here, and its tail is skipped because `at` later moves past the
        // run's end.
        size_t length = end - at < MESSAGE_SIZE ? end - at : MESSAGE_SIZE;
        std::memcpy(datagram, data + at, length);
        set_sender(stranger ? STRANGER_IP : PEER_IP);
        if (!stranger) peerHasSpoken = 1;
        const Snapshot justBefore = take_snapshot(&scene);
        const std::string roomsBefore = listed_rooms();
        // The pending request is set aside so that the role check sees only what this datagram
        // asks for. It is put back afterwards if the datagram asked for nothing, so a request
        // lasts until a newer one replaces it.
        const int32_t requestedBefore = scene.machine.nextState;
        scene.machine.nextState = STATE_NONE;
        deliver(&scene, datagram, static_cast<int>(length));
        const char letter = datagram[0];
        if ((wasHost && for_others_only(letter)) || (!wasHost && for_hosts_only(letter))) {
            check_wrong_role_changed_nothing(&scene, &justBefore, roomsBefore);
        }
        if (scene.machine.nextState == STATE_NONE) scene.machine.nextState = requestedBefore;
        check_scene(&scene, wasHost, count + 1);
        // Once the peer has sent anything, differences from the first snapshot may be its rightful
        // doing, so this check stops for the rest of the input.
        if (has_peer(scene.situation) && !peerHasSpoken) check_stranger_changed_nothing(&scene, &before);
        // With both sender bits set the order is stranger, peer, stranger and so on, and the
        // stranger check covers just the first datagram.
        if (scene.sendersTakeTurns) stranger = !stranger;
        at = end + 1;
    }
    tear_down(&scene);
    return 0;
}
