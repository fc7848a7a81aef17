// src/net/linked_list.cpp — the generic singly linked list under the room list.
#include "net/linked_list.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

ListNode *new_node(void *data, ListNode *next) {
    ListNode *node = static_cast<ListNode *>(std::malloc(sizeof(ListNode)));
    if (!node) {
        std::puts("Error, not enough memory");
        return nullptr;
    }
    node->data = data;
    node->next = next;
    return node;
}

}  // namespace

// Walks the whole list on every call; a null head counts as 0.
int count_list(const ListNode *head) {
    int count = 0;
    for (const ListNode *node = head; node; node = node->next) ++count;
    return count;
}

// Inserting A and then B gives B, A; an empty list needs no special case, as its null head becomes
// the new node's next.
int insert(ListNode **head, void *data) {
    if (!head) return 0;
    ListNode *node = new_node(data, *head);
    if (!node) return 0;
    *head = node;
    return 1;
}

void delete_list(ListNode **head) {
    if (!head) return;
    ListNode *node = *head;
    while (node) {
        // Read before the node is freed, since its link is gone afterwards.
        ListNode *next = node->next;
        // Elements must therefore come from malloc or be null, and no destructor runs.
        std::free(node->data);
        std::free(node);
        node = next;
    }
    *head = nullptr;
}
