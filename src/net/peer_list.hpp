// src/net/peer_list.hpp — the rooms heard on the network, newest first, expiring when silent.
#pragma once

#include <cstdint>

#include "net/linked_list.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"

struct Peer {
    char ip[IP_TEXT_SIZE];
    char name[USERNAME_SIZE];        // the host's user name
    char joinerName[USERNAME_SIZE];  // the host's guest when the room was first heard
    char roomId[ROOM_ID_SIZE];
    uint16_t fighter1Color;
    uint16_t fighter2Color;
    int32_t fightTime;
    uint32_t heartbeat;  // SDL ticks when last heard; 0 in a new record
};

extern ListNode *creatorList;

// Lists the room of a decoded announcement (MSG_GAME_CREATE) heard from
// senderIp, its heartbeat 0, unless the same room id and address is listed:
// a listed room keeps what was heard first.
void update_peer_list(const Message *announcement, const char *senderIp, ListNode **list);

// 1 when an entry has the same roomId and ip as peer.
int check_peer_node_in_list(const ListNode *list, const Peer *peer);

// Sets the heartbeat of the first entry with this room id; 1 when there was one.
int update_peer_heartbeat(uint32_t ticks, const char *roomId, ListNode *list);

// Unlinks and frees the first entry with this room id, if any.
void delete_peer_from_list(ListNode **list, const char *roomId);

// Removes at most one entry silent for longer than timeout; returns 1 if it did.
int check_hart_beat_for_list(ListNode **list, int now, unsigned timeout);

// The node's room, or null for a null node.
Peer *get_peer_from_list(const ListNode *node);

// Debug output of every entry.
void print_peer_list(const ListNode *list);
