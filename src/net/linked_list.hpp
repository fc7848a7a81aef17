// src/net/linked_list.hpp — the generic singly linked list that owns its elements.
#pragma once

struct ListNode {
    void *data;      // owned by the list; freed by delete_list
    ListNode *next;  // null at the end
};

// Number of nodes.
int count_list(const ListNode *head);

// Puts data in a new node in front of the first; on allocation failure prints
// one line and leaves the list (and data) with the caller. 1 on success.
int insert(ListNode **head, void *data);

// Frees every element and node and sets the head to null.
void delete_list(ListNode **head);
