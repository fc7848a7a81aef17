// src/net/peer_list.cpp — the rooms heard on the network: listing, refreshing, expiring and removing.
#include "net/peer_list.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Keeps a list of rooms, each a Peer on the heap hanging from a ListNode, and works on whichever
// list the caller passes. An announcement becomes a record only if its room id and address are not
// listed yet. The record starts with heartbeat 0, so update_peer_heartbeat must stamp it before an
// expiry check relies on its age. Removal by room id and removal by silence share one unlinking
// helper, which frees the node and its record together.
ListNode *creatorList = nullptr;

namespace {

int same_room(const Peer *peer, const char *roomId) {
    // Comparing ROOM_ID_SIZE characters takes in the terminator, so an id that merely begins with
    // the same eight characters does not match.
    return peer && roomId && std::strncmp(peer->roomId, roomId, ROOM_ID_SIZE) == 0;
}

// Compared the way the list always has been: a 32-bit sum seen as signed, so
// a tick counter that wraps does not keep a room forever.
int expired(const Peer *peer, int now, unsigned timeout) {
    // With heartbeat 1000 and timeout 5000 the deadline is 6000: the room stays at tick 6000 and
    // is expired at 6001.
    int32_t deadline = static_cast<int32_t>(peer->heartbeat + static_cast<uint32_t>(timeout));
    return deadline < now;
}

void free_node(ListNode *node) {
    // The list owns its records, so each must come from malloc, and any Peer pointer taken from
    // this node dangles afterwards.
    std::free(node->data);
    std::free(node);
}

// Unlinks and frees the first node for which the test holds; 1 if there was one.
template <typename Test>
int remove_first(ListNode **list, Test test) {
    // Walking the address of each link, not the node, lets the head be removed like any other
    // entry: the first link is the caller's own list pointer.
    for (ListNode **link = list; *link; link = &(*link)->next) {
        if (test(static_cast<const Peer *>((*link)->data))) {
            ListNode *gone = *link;
            *link = gone->next;
            free_node(gone);
            return 1;
        }
    }
    return 0;
}

}  // namespace

void update_peer_list(const Message *announcement, const char *senderIp, ListNode **list) {
    if (!announcement || !list) return;
    Peer heard;
    std::memset(&heard, 0, sizeof heard);
    std::snprintf(heard.ip, sizeof heard.ip, "%s", senderIp ? senderIp : "");
    std::snprintf(heard.name, sizeof heard.name, "%s", announcement->name);
    std::snprintf(heard.joinerName, sizeof heard.joinerName, "%s", announcement->guestName);
    std::snprintf(heard.roomId, sizeof heard.roomId, "%s", announcement->roomId);
    heard.fightTime = announcement->fightTime;
    heard.fighter1Color = announcement->fighter1Color;
    heard.fighter2Color = announcement->fighter2Color;
    // The check comes before the allocation, so a repeated announcement costs no memory.
    if (check_peer_node_in_list(*list, &heard)) return;
    Peer *peer = static_cast<Peer *>(std::malloc(sizeof(Peer)));
    if (!peer) {
        std::puts("Error, not enough memory");
        return;
    }
    *peer = heard;
    // Once insert succeeds the list owns the record; if it returns 0 the record is still ours to
    // free.
    if (!insert(list, peer)) std::free(peer);
}

int check_peer_node_in_list(const ListNode *list, const Peer *peer) {
    if (!peer) return 0;
    for (const ListNode *node = list; node; node = node->next) {
        const Peer *listed = static_cast<const Peer *>(node->data);
        if (same_room(listed, peer->roomId) && std::strncmp(listed->ip, peer->ip, IP_TEXT_SIZE) == 0) return 1;
    }
    return 0;
}

int update_peer_heartbeat(uint32_t ticks, const char *roomId, ListNode *list) {
    for (ListNode *node = list; node; node = node->next) {
        Peer *peer = static_cast<Peer *>(node->data);
        if (same_room(peer, roomId)) {
            peer->heartbeat = ticks;
            return 1;
        }
    }
    return 0;
}

void delete_peer_from_list(ListNode **list, const char *roomId) {
    if (!list || !roomId) return;
    remove_first(list, [roomId](const Peer *peer) { return same_room(peer, roomId); });
}

int check_hart_beat_for_list(ListNode **list, int now, unsigned timeout) {
    if (!list) return 0;
    // A node without a record is passed over, since expired reads the heartbeat. One call drops
    // one room, so clearing several takes repeated calls.
    return remove_first(list, [now, timeout](const Peer *peer) { return peer && expired(peer, now, timeout); });
}

Peer *get_peer_from_list(const ListNode *node) { return node ? static_cast<Peer *>(node->data) : nullptr; }

void print_peer_list(const ListNode *list) {
    for (const ListNode *node = list; node; node = node->next) {
        const Peer *peer = static_cast<const Peer *>(node->data);
        if (!peer) continue;
        std::printf("Ip: %s\n", peer->ip);
        std::printf("Name: %s\n", peer->name);
        std::printf("Joiner Name: %s\n", peer->joinerName);
        std::printf("Time: %d\n", peer->fightTime);
        std::printf("Player 1 color: %hu\n", peer->fighter1Color);
        std::printf("Player 2 color: %hu\n", peer->fighter2Color);
        std::printf("Heartbeat: %ld\n", static_cast<long>(peer->heartbeat));
        std::printf("Room id: %s\n", peer->roomId);
    }
}
