// tests/unit/peer_list_test.cpp — the list of rooms heard: listing, first-heard fields, refresh, expiry and removal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/messages.hpp"
#include "net/peer_list.hpp"
#include "net/token_list.hpp"

namespace {

// Builds announcements as text, decodes them and feeds them to the peer list, then checks what was
// stored, refreshed, expired or removed. `announce` writes the text, `decoded` turns it back into
// a Message, and `hear` adds the room and then stamps its heartbeat, in that order because the
// stamp looks for an entry already listed. Tests read the result back as "roomId@ip" rows in list
// order or field by field from a Peer. Apart from the first test, which looks at the global
// `creatorList`, they work on a list head owned by the fixture.
struct Announcement {
    const char *roomId;
    const char *name;
    const char *joiner;
    int fightTime;
    int color1;
    int color2;
};

// The text of a MSG_GAME_CREATE as a host sends it.
std::string announce(const Announcement &a) {
    // The zeroed buffer is what makes the appending work: strlen finds the end, the separating
    // space overwrites that zero, and the byte after it is still zero, so the text stays
    // terminated for the next append.
    char bytes[MESSAGE_SIZE] = {};
    bytes[0] = MSG_GAME_CREATE;
    concat_str_to_buffer(a.roomId, static_cast<int>(std::strlen(a.roomId)), bytes);
    const char *texts[] = {a.name, a.joiner};
    for (const char *text : texts) {
        bytes[std::strlen(bytes)] = ' ';
        concat_str_to_buffer(text, static_cast<int>(std::strlen(text)), bytes);
    }
    // Numbers follow the texts in the order time, first colour, second colour. Each field travels
    // behind its own length, so a time of 120 goes out as "3 120".
    const int numbers[] = {a.fightTime, a.color1, a.color2};
    for (int number : numbers) {
        bytes[std::strlen(bytes)] = ' ';
        concat_int_to_buffer(number, bytes);
    }
    return bytes;
}

// The announcement as the lobby has it once decoded.
Message decoded(const std::string &text) {
    Message message;
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value. After a failure the caller still gets the message, so later checks may fail as well.
    EXPECT_EQ(messages_decode(text.c_str(), static_cast<int>(text.size()), &message), 1) << text;
    return message;
}

// What the lobby does with an announcement heard at `ticks`.
void hear(ListNode **list, const Announcement &a, const char *ip, uint32_t ticks) {
    const Message message = decoded(announce(a));
    update_peer_list(&message, ip, list);
    // The heartbeat is looked up by room id alone, without the address. When two hosts announce
    // the same id, the entry nearer the front gets the stamp, whoever sent the announcement.
    update_peer_heartbeat(ticks, message.roomId, *list);
}

// Rows come out from the head on, and new rooms are put in at the head, so the room added last is
// the first row.
std::vector<std::string> listed(const ListNode *list) {
    std::vector<std::string> rows;
    for (const ListNode *node = list; node; node = node->next) {
        const Peer *peer = get_peer_from_list(node);
        rows.push_back(std::string(peer->roomId) + "@" + peer->ip);
    }
    return rows;
}

class PeerListTest : public testing::Test {
  protected:
    ListNode *list = nullptr;
    // Runs after a failed ASSERT too, so a test that stops half-way still gives up its entries.
    // The list may already be empty here.
    void TearDown() override { delete_list(&list); }
};

}  // namespace

TEST(PeerListGlobal, StartsEmpty) {
    EXPECT_EQ(creatorList, nullptr);
    // A null node gives a null peer, so the head of an empty list can be passed in unchecked.
    EXPECT_EQ(get_peer_from_list(nullptr), nullptr);
}

TEST_F(PeerListTest, NewRoomIsListedWithItsAnnouncedFields) {
    const Message announcement = decoded(announce({"AB12cdEF", "champ", "", 90, 2, 1}));
    // Calls update_peer_list directly and not through `hear`, so that the heartbeat of a fresh
    // entry can be seen: it is 0 until update_peer_heartbeat stamps it.
    update_peer_list(&announcement, "10.0.0.2", &list);
    ASSERT_EQ(count_list(list), 1);
    const Peer *peer = get_peer_from_list(list);
    EXPECT_STREQ(peer->ip, "10.0.0.2");
    EXPECT_STREQ(peer->name, "champ");
    EXPECT_STREQ(peer->joinerName, "");
    EXPECT_STREQ(peer->roomId, "AB12cdEF");
    EXPECT_EQ(peer->fightTime, 90);
    EXPECT_EQ(peer->fighter1Color, FIGHTER_COLOR_BLACK);
    EXPECT_EQ(peer->fighter2Color, FIGHTER_COLOR_WHITE);
    EXPECT_EQ(peer->heartbeat, 0u);
}

TEST_F(PeerListTest, RefreshKeepsTheFieldsFirstHeard) {
    hear(&list, {"AB12cdEF", "champ", "", 120, 1, 2}, "10.0.0.2", 1000);
    // Same id and address, but another joiner, time and colour order. Only the heartbeat may move,
    // from 1000 to 2000; a refresh that copied fields would show 60 for the time or "rival" as
    // joiner.
    hear(&list, {"AB12cdEF", "champ", "rival", 60, 2, 1}, "10.0.0.2", 2000);
    ASSERT_EQ(count_list(list), 1);
    const Peer *peer = get_peer_from_list(list);
    EXPECT_EQ(peer->heartbeat, 2000u);
    EXPECT_STREQ(peer->joinerName, "");
    EXPECT_EQ(peer->fightTime, 120);
    EXPECT_EQ(peer->fighter1Color, FIGHTER_COLOR_WHITE);
    EXPECT_EQ(peer->fighter2Color, FIGHTER_COLOR_BLACK);
}

TEST_F(PeerListTest, SameRoomFromTwoAddressesIsTwoEntriesAndOnlyTheNewerIsRefreshed) {
    hear(&list, {"AB12cdEF", "champ", "", 120, 1, 2}, "10.0.0.2", 1000);
    hear(&list, {"AB12cdEF", "copy", "", 120, 1, 2}, "10.0.0.3", 1000);
    EXPECT_EQ(listed(list), (std::vector<std::string>{"AB12cdEF@10.0.0.3", "AB12cdEF@10.0.0.2"}));

    Peer probe{};
    std::snprintf(probe.roomId, sizeof probe.roomId, "%s", "AB12cdEF");
    std::snprintf(probe.ip, sizeof probe.ip, "%s", "10.0.0.2");
    EXPECT_EQ(check_peer_node_in_list(list, &probe), 1);
    std::snprintf(probe.ip, sizeof probe.ip, "%s", "10.0.0.4");
    EXPECT_EQ(check_peer_node_in_list(list, &probe), 0);

    hear(&list, {"AB12cdEF", "champ", "", 120, 1, 2}, "10.0.0.2", 5000);
    EXPECT_EQ(get_peer_from_list(list)->heartbeat, 5000u);
    EXPECT_EQ(get_peer_from_list(list->next)->heartbeat, 1000u);
    EXPECT_EQ(check_hart_beat_for_list(&list, 6001, NET_PEER_SILENCE_MS), 1);
    EXPECT_EQ(listed(list), (std::vector<std::string>{"AB12cdEF@10.0.0.3"}));
}

TEST_F(PeerListTest, TextFieldsAreCutAndColoursKeepTheLowBits) {
    // A longer room id is cut on decoding (and names no room for the acceptance check).
    const Message message =
        decoded(announce({"AB12cdEFGHIJ", "abcdefghijklmno", "0123456789XY", 999999999, 65537, -1}));
    // Name and joiner are cut to 10 characters and the address to 15. Colours keep 16 bits: 65537
    // - 65536 = 1, which is white, and -1 becomes 65535, which is no fighter colour but is stored
    // all the same.
    update_peer_list(&message, "255.255.255.255.255", &list);
    ASSERT_EQ(count_list(list), 1);
    const Peer *peer = get_peer_from_list(list);
    EXPECT_STREQ(peer->name, "abcdefghij");
    EXPECT_STREQ(peer->joinerName, "0123456789");
    EXPECT_STREQ(peer->ip, "255.255.255.255");
    EXPECT_STREQ(peer->roomId, "AB12cdEF");
    EXPECT_EQ(peer->fightTime, 999999999);
    EXPECT_EQ(peer->fighter1Color, FIGHTER_COLOR_WHITE);
    EXPECT_EQ(peer->fighter2Color, 65535);
}

TEST_F(PeerListTest, AnAnnouncementWithAMissingOrMalformedFieldListsNoRoom) {
    // The third field claims a negative length; the second announcement has
    // only its room id. Neither decodes, so the lobby never lists them.
    const std::string broken[] = {"a8 AB12cdEF 5 champ -4 xyz 3 120 1 1 1 2", "a8 XY34cdEF"};
    for (const std::string &text : broken) {
        Message message;
        EXPECT_EQ(messages_decode(text.c_str(), static_cast<int>(text.size()), &message), 0) << text;
        // The first text has a valid name, "champ", ahead of the bad length, yet the name must
        // read as empty: a failed decode leaves no half-filled message behind.
        EXPECT_STREQ(message.name, "") << text;
        EXPECT_EQ(message.fightTime, 0) << text;
        EXPECT_EQ(message.fighter1Color, 0) << text;
        EXPECT_EQ(message.fighter2Color, 0) << text;
    }
    // A null announcement is accepted and leaves the list as it was.
    update_peer_list(nullptr, "10.0.0.2", &list);
    EXPECT_EQ(list, nullptr);
}

TEST_F(PeerListTest, ExpiresOneRoomPerCallInListOrder) {
    hear(&list, {"room0001", "a", "", 120, 1, 2}, "10.0.0.1", 100);
    hear(&list, {"room0002", "b", "", 120, 1, 2}, "10.0.0.2", 200);
    hear(&list, {"room0003", "c", "", 120, 1, 2}, "10.0.0.3", 300);
    hear(&list, {"room0004", "d", "", 120, 1, 2}, "10.0.0.4", 9000);
    ASSERT_EQ(listed(list).front(), "room0004@10.0.0.4");
    const int now = 9000;
    // At 9000 the ages from the head on are 0, 8700, 8800 and 8900 ms. A call removes the first
    // entry that is too old and returns 1, so three calls take room0003, room0002 and room0001,
    // and the fourth returns 0. Clearing all silent rooms takes repeated calls.
    EXPECT_EQ(check_hart_beat_for_list(&list, now, NET_PEER_SILENCE_MS), 1);
    EXPECT_EQ(listed(list), (std::vector<std::string>{"room0004@10.0.0.4", "room0002@10.0.0.2", "room0001@10.0.0.1"}));
    EXPECT_EQ(check_hart_beat_for_list(&list, now, NET_PEER_SILENCE_MS), 1);
    EXPECT_EQ(listed(list), (std::vector<std::string>{"room0004@10.0.0.4", "room0001@10.0.0.1"}));
    EXPECT_EQ(check_hart_beat_for_list(&list, now, NET_PEER_SILENCE_MS), 1);
    EXPECT_EQ(check_hart_beat_for_list(&list, now, NET_PEER_SILENCE_MS), 0);
    EXPECT_EQ(listed(list), (std::vector<std::string>{"room0004@10.0.0.4"}));
}

TEST_F(PeerListTest, ExpiredFirstEntryGoesFirst) {
    hear(&list, {"room0001", "a", "", 120, 1, 2}, "10.0.0.1", 100);
    hear(&list, {"room0002", "b", "", 120, 1, 2}, "10.0.0.2", 200);
    // Both rooms are too old, at 5800 and 5900 ms, and the head goes first. The caller's head
    // pointer has to move on to room0001, which is why the function takes its address.
    EXPECT_EQ(check_hart_beat_for_list(&list, 6000, NET_PEER_SILENCE_MS), 1);
    EXPECT_EQ(listed(list), (std::vector<std::string>{"room0001@10.0.0.1"}));
}

TEST_F(PeerListTest, RoomStaysListedForExactlyTheTimeout) {
    const uint32_t heard = 20000;
    hear(&list, {"AB12cdEF", "champ", "", 120, 1, 2}, "10.0.0.2", heard);
    // The limit itself still counts as heard: an age of 5000 ms stays and 5001 ms goes. A
    // comparison with >= would fail the first of these two checks.
    EXPECT_EQ(check_hart_beat_for_list(&list, static_cast<int>(heard + NET_PEER_SILENCE_MS), NET_PEER_SILENCE_MS), 0);
    EXPECT_EQ(count_list(list), 1);
    EXPECT_EQ(check_hart_beat_for_list(&list, static_cast<int>(heard + NET_PEER_SILENCE_MS + 1), NET_PEER_SILENCE_MS),
              1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(check_hart_beat_for_list(&list, 1 << 30, NET_PEER_SILENCE_MS), 0);
}

TEST_F(PeerListTest, NeverRefreshedRoomExpiresAfterTheFirstTimeout) {
    const Message announcement = decoded(announce({"AB12cdEF", "champ", "", 120, 1, 2}));
    update_peer_list(&announcement, "10.0.0.2", &list);
    // A heartbeat of 0 is taken as heard at tick 0, not as unknown. A room added without a stamp
    // once the clock is past 5000 would therefore go at the next check.
    EXPECT_EQ(check_hart_beat_for_list(&list, 5000, NET_PEER_SILENCE_MS), 0);
    EXPECT_EQ(check_hart_beat_for_list(&list, 5001, NET_PEER_SILENCE_MS), 1);
}

TEST_F(PeerListTest, DeleteRemovesTheFirstMatchOnly) {
    // Removing from an empty list does nothing, and neither does an id that isn't listed, as tried
    // below.
    delete_peer_from_list(&list, "AB12cdEF");
    EXPECT_EQ(list, nullptr);

    hear(&list, {"room0001", "a", "", 120, 1, 2}, "10.0.0.1", 100);
    hear(&list, {"room0002", "b", "", 120, 1, 2}, "10.0.0.2", 100);
    hear(&list, {"room0001", "c", "", 120, 1, 2}, "10.0.0.3", 100);
    hear(&list, {"room0003", "d", "", 120, 1, 2}, "10.0.0.4", 100);
    delete_peer_from_list(&list, "notlistd");
    EXPECT_EQ(count_list(list), 4);
    delete_peer_from_list(&list, "room0001");
    EXPECT_EQ(listed(list), (std::vector<std::string>{"room0003@10.0.0.4", "room0002@10.0.0.2", "room0001@10.0.0.1"}));
    delete_peer_from_list(&list, "room0003");
    EXPECT_EQ(listed(list), (std::vector<std::string>{"room0002@10.0.0.2", "room0001@10.0.0.1"}));
    delete_peer_from_list(&list, "room0001");
    delete_peer_from_list(&list, "room0002");
    EXPECT_EQ(list, nullptr);
    // Returns 0 when no entry has the id.
    EXPECT_EQ(update_peer_heartbeat(1, "room0002", list), 0);
}

TEST_F(PeerListTest, PrintsEveryEntry) {
    hear(&list, {"AB12cdEF", "champ", "rival", 120, 1, 2}, "10.0.0.2", 4321);
    // Capturing has to begin before the print and ends with GetCapturedStdout, which also gives
    // stdout back to the tests that follow.
    testing::internal::CaptureStdout();
    print_peer_list(list);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Ip: 10.0.0.2\nName: champ\nJoiner Name: rival\nTime: 120\n"
              "Player 1 color: 1\nPlayer 2 color: 2\nHeartbeat: 4321\nRoom id: AB12cdEF\n");
}
