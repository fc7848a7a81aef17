// tests/fuzz/make_seeds.cpp — writes the seed corpora of the fuzz targets from the game's own message encoder.
// Built with the tests as fuzz_make_seeds; run it from the repository root as
//   <build>/tests/fuzz_make_seeds tests/fuzz/corpus
// Seeds it writes are overwritten with the encoder's current output; other files are kept.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/context.hpp"
#include "core/state_machine.hpp"
#include "fight/fighter.hpp"
#include "fight/game.hpp"
#include "fight/lan_fight.hpp"
#include "media/graphics.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"

namespace {

// Must agree with the scene byte of fuzz_interpret.cpp.
constexpr uint8_t BROWSING_ROOMS = 0;
// The situations are the values 0 to 5 in the low three bits of the scene byte. They also index
// SITUATION_NAMES and set the bounds of the loop in write_well_formed, so they must stay
// consecutive.
constexpr uint8_t HOST_WITHOUT_GUEST = 1;
constexpr uint8_t HOST_WITH_GUEST = 2;
constexpr uint8_t GUEST_IN_ROOM = 3;
constexpr uint8_t HOST_FIGHT = 4;
constexpr uint8_t GUEST_FIGHT = 5;
// The flags sit above the situation bits, so they can be combined with it by OR. The pause value
// is shifted into bits 5 and 6: 2 << PAUSE_SHIFT is 0x40, while a value of 4 would spill into
// SENDERS_TAKE_TURNS.
constexpr uint8_t STRANGER_SENDS = 0x08;
constexpr uint8_t STARTING_FLAG = 0x10;
constexpr int PAUSE_SHIFT = 5;
constexpr uint8_t SENDERS_TAKE_TURNS = 0x80;

// Indexed by situation, so the order must follow the constants above. The names become the first
// part of the seed file names.
constexpr const char *SITUATION_NAMES[] = {
    "rooms", "host_alone", "host_guest", "guest_room", "host_fight", "guest_fight"};
constexpr char LETTERS[] = "abcdefghi";

std::string corpusRoot;
// The messages are encoded from these shared objects. What one speaker sets stays until another
// call overwrites it, so the order of the speak and encode calls decides what a seed holds.
Game fight;
Fighter boxer1;
Fighter boxer2;
StateMachine machine;

// The folder must already exist, since fopen creates only the file. A file that cannot be opened
// is reported and skipped, and the run goes on with the next one.
void write_file(const std::string &folder, const std::string &name, const std::string &bytes) {
    std::string path = corpusRoot + "/" + folder + "/" + name;
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::printf("Cannot write %s\n", path.c_str());
        return;
    }
    // Written by size rather than as a C string, because the scene byte may be 0 and zero bytes
    // separate the datagrams of a sequence.
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Puts the scene byte in front of the datagrams. The seed "letter_only" with GUEST_FIGHT becomes
// two bytes, 0x05 and 'e'.
void write_interpret(const std::string &name, uint8_t scene, const std::string &datagrams) {
    write_file("interpret", name, std::string(1, static_cast<char>(scene)) + datagrams);
}

// Must run before the first encode, which reads the context, netInfo and the fight set up here.
void set_up_context() {
    context.gameMode = MODE_LAN;
    context.unitWidth = 4;
    context.unitHeight = 5;
    context.ring = SDL_Rect{132, 80, RING_UNITS_W * 4, RING_UNITS_H * 5};
    context.stateMachine = &machine;
    context.netInfo = &netInfo;
    // Cleared before the address kind and the room id are filled in; a later memset would wipe
    // them.
    std::memset(&netInfo, 0, sizeof netInfo);
    netInfo.ipVersion = 'a';
    // Eight characters, the same id that most of the hand-made texts carry as "8 AB12cdEF".
    // Changing it here alone would turn those texts into messages of another room.
    std::snprintf(netInfo.roomId, sizeof netInfo.roomId, "%s", "AB12cdEF");
    fighter_init(&boxer1, &commet_texture, 20, 12, 0, 2);
    fighter_init(&boxer2, &commet_texture, 60, 40, 1, 1);
    fight.boxer1 = &boxer1;
    fight.boxer2 = &boxer2;
    fight.remaining = 75;
    machine.currentState = STATE_GAME;
    machine.stateObject = &fight;
}

// The host as its guest hears it: its name, the guest's, a changed time and swapped colours.
void speak_as_host() {
    std::snprintf(netInfo.username, sizeof netInfo.username, "%s", "rocky");
    std::snprintf(netInfo.peerUsername, sizeof netInfo.peerUsername, "%s", "champ");
    context.fightTime = 90;
    netInfo.fighter1Color = FIGHTER_COLOR_BLACK;
    netInfo.fighter2Color = FIGHTER_COLOR_WHITE;
    netInfo.sentMsgNumber = 10;
    boxer1.punchStage = 2;
    boxer1.punchFrames = 1;
    boxer1.flexArm = 3;
    boxer1.score = 14;
    boxer2.knockFrames = 7;
    boxer2.flexArm = 1;
    boxer2.score = 9;
    fight.pauseState = 1;
}

// The guest as its host hears it: walking left and down, starting a punch, paused.
void speak_as_guest() {
    std::snprintf(netInfo.username, sizeof netInfo.username, "%s", "champ");
    // The host's turn leaves "champ" here, so the name is emptied for the guest's own messages.
    netInfo.peerUsername[0] = '\0';
    netInfo.sentMsgNumber = 7;
    boxer2.velX = -boxer2.speedX;
    boxer2.velY = boxer2.speedY;
    boxer2.punchStage = 1;
    fight.punchReport = 1;
    // Undoes the 7 that speak_as_host leaves in the shared boxer. The scores and the arm positions
    // are not reset and carry over.
    boxer2.knockFrames = 0;
    fight.pauseState = 1;
}

// Encodes one message of the side that spoke last, so the matching speak function has to be called
// first. Game states and key presses are built from the live fight; the other letters come from
// messages_make with the context's fight time.
std::string encode(char letter) {
    Message message;
    if (letter == MSG_GAME_STATE) {
        lan_fight_state_message(&fight, &message);
    } else if (letter == MSG_KEY_PRESS) {
        lan_fight_keys_message(&fight, &message);
    } else {
        messages_make(letter, context.fightTime, &message);
    }
    char buffer[MESSAGE_SIZE];
    messages_encode(&message, buffer);
    // The copy ends at the terminator, so a datagram holds no zero byte itself and callers can
    // join several with one zero between them.
    return std::string(buffer);
}

// What the other side of each situation sends.
int sent_by_host(uint8_t situation) {
    // A browsing player and a guest listen to a host; in the remaining situations the host itself
    // listens, so its guest speaks.
    return situation == BROWSING_ROOMS || situation == GUEST_IN_ROOM || situation == GUEST_FIGHT;
}

// Pairs each of the six situations with each of the nine letters, fitting or not, which gives 54
// seeds. The first three situations add a stranger's copy of each, 27 more.
void write_well_formed() {
    for (uint8_t situation = BROWSING_ROOMS; situation <= GUEST_FIGHT; ++situation) {
        if (sent_by_host(situation)) {
            speak_as_host();
        } else {
            speak_as_guest();
        }
        for (const char *letter = LETTERS; *letter; ++letter) {
            uint8_t scene = situation;
            // The acknowledgement gets the scene in which the host is already starting: 2 | 0x10
            // is 0x12. The file name does not show the flag.
            if (situation == HOST_WITH_GUEST && *letter == MSG_STARTING_GAME_ACK) scene |= STARTING_FLAG;
            std::string name = std::string(SITUATION_NAMES[situation]) + "-" + *letter;
            write_interpret(name, scene, encode(*letter));
            if (situation == BROWSING_ROOMS || situation == HOST_WITHOUT_GUEST || situation == HOST_WITH_GUEST) {
                write_interpret(name + "-stranger", scene | STRANGER_SENDS, encode(*letter));
            }
        }
    }
}

// Makes the host the speaker before setting the number, since speak_as_host would put it back to
// 10. The host stays the speaker afterwards.
std::string game_state_numbered(uint32_t number) {
    speak_as_host();
    netInfo.sentMsgNumber = number;
    return encode(MSG_GAME_STATE);
}

void write_sequences() {
    // Built from a count and a character, because a string made from the literal "\0" would be
    // empty and the datagrams would run together.
    const std::string zero(1, '\0');
    // Numbers 10, 12, 11: the last one is old and must be dropped.
    write_interpret("guest_fight-e-out_of_order",
                    GUEST_FIGHT,
                    game_state_numbered(10) + zero + game_state_numbered(12) + zero + game_state_numbered(11));
    // The game states above left the host as the speaker, so the guest's messages need this switch
    // before they are encoded.
    speak_as_guest();
    const std::string join = encode(MSG_JOINED_GAME);
    const std::string leave = encode(MSG_LEAVE_GAME);
    // A stranger takes the free seat first; the real guest then changes nothing.
    write_interpret("host_alone-b-stranger_then_peer",
                    HOST_WITHOUT_GUEST | STRANGER_SENDS | SENDERS_TAKE_TURNS,
                    join + zero + join);
    // The guest leaves, and then the same join arrives twice.
    write_interpret("host_guest-i-then_b", HOST_WITH_GUEST, leave + zero + join + zero + join);
    write_interpret(
        "host_fight-f-paused_then_leave", HOST_FIGHT | (2 << PAUSE_SHIFT), encode(MSG_KEY_PRESS) + zero + leave);
    // The key press above had to be encoded while the guest was the speaker. From here on the
    // messages are the host's.
    speak_as_host();
    const std::string create = encode(MSG_GAME_CREATE);
    const std::string cancel = encode(MSG_CANCEL_GAME);
    // One stranger announces the same room twice with identical bytes and then cancels it.
    write_interpret("rooms-a-a-h", BROWSING_ROOMS | STRANGER_SENDS, create + zero + create + zero + cancel);
    write_interpret("guest_room-a-c-c",
                    GUEST_IN_ROOM,
                    create + zero + encode(MSG_STARTING_GAME) + zero + encode(MSG_STARTING_GAME));
    // The host has not taken the join yet, so it announces no guest name.
    netInfo.peerUsername[0] = '\0';
    // Encoded anew, because the string in create was made while the guest's name was still set.
    write_interpret("guest_room-a-no_guest_name", GUEST_IN_ROOM, encode(MSG_GAME_CREATE));
    // game_state_numbered calls speak_as_host, which restores the guest's name cleared above. The
    // scene byte is 5 | 0x20, or 0x25.
    write_interpret("guest_fight-e-paused_here", GUEST_FIGHT | (1 << PAUSE_SHIFT), game_state_numbered(3));
}

// The text is a C string, so an entry can hold one datagram only; sequences need write_sequences.
struct Malformed {
    const char *name;
    uint8_t scene;
    const char *text;
};

// Hand-made: broken lengths, foreign room ids, numbers far outside the game's ranges.
constexpr Malformed MALFORMED[] = {
    {"empty-rooms", BROWSING_ROOMS, ""},
    {"empty-guest_fight", GUEST_FIGHT, ""},
    {"unknown_letter", GUEST_IN_ROOM, "z8 AB12cdEF 5 rocky"},
    {"letter_after_i", HOST_WITH_GUEST, "j8 AB12cdEF 5 champ"},
    {"letter_only", GUEST_FIGHT, "e"},
    {"room_id_nine", GUEST_FIGHT, "e9 AB12cdEFX 2 99 2 10 10 1 0 0 0 0 3 0"},
    {"room_id_seven", GUEST_IN_ROOM, "g7 AB12cdE 5 rocky"},
    {"room_id_long", BROWSING_ROOMS, "a30 AB12cdEFAB12cdEFAB12cdEFAB12cd 5 rocky 0  3 120 1 1 1 2"},
    {"negative_length", BROWSING_ROOMS, "a8 AB12cdEF -5 rocky 0  3 120 1 1 1 2"},
    {"length_501", GUEST_IN_ROOM, "a8 AB12cdEF 501 rocky"},
    {"length_past_end", GUEST_IN_ROOM, "a8 AB12cdEF 5 rocky 0  3 120 1 1 40 2"},
    {"long_names",
     GUEST_IN_ROOM,
     "a8 AB12cdEF 30 rockyrockyrockyrockyrockyrocky 25 champchampchampchampchamp 2 90 1 2 1 1"},
    {"huge_positions",
     GUEST_FIGHT,
     "e8 AB12cdEF 2 50 9 999999999 9 999999999 9 999999999 9 999999999 9 999999999 9 999999999 9 999999999 "
     "9 999999999 9 999999999 9 -99999999 9 -99999999 9 -99999999 9 -99999999 9 -99999999 9 -99999999 "
     "9 -99999999 9 -99999999 9 -99999999 9 999999999 1 7"},
    {"eleven_digit_numbers",
     GUEST_FIGHT,
     "e8 AB12cdEF 10 4294967295 11 -2147483648 11 99999999999 1 1 1 6 1 1 1 3 1 7 1 3 3 100"},
    {"number_zero_then_max", GUEST_FIGHT, "e8 AB12cdEF 1 0 1 5"},
    {"blank_numbers", GUEST_FIGHT, "e8 AB12cdEF 3  +5 3 -10 3 +20"},
    {"huge_velocity", HOST_FIGHT, "f8 AB12cdEF 2 11 10 2147483647 11 -2147483648 1 1 1 2"},
    {"missing_fields", HOST_FIGHT, "f8 AB12cdEF 1 9"},
    {"colour_70000", GUEST_IN_ROOM, "c8 AB12cdEF 5 70000 2 -1"},
    {"fight_time_negative", GUEST_IN_ROOM, "a8 AB12cdEF 5 rocky 5 champ 11 -2147483648 1 7 1 1"},
    {"spaces_only", HOST_WITH_GUEST, "b     "},
    {"empty_fields", HOST_WITHOUT_GUEST, "b0  0 "},
    {"empty_room_id", HOST_WITH_GUEST, "i0  5 champ"},
    {"name_one_past_the_end", HOST_WITHOUT_GUEST, "b8 AB12cdEF 6 champ"},
    {"colour_one_past_the_end", GUEST_IN_ROOM, "c8 AB12cdEF 1 2 2 1"},
};

// Each text goes to both corpora, with its scene byte for interpret and bare for tokens, where the
// first byte is the type letter. The empty texts become a one-byte file and an empty one.
void write_malformed() {
    for (const Malformed &seed : MALFORMED) {
        write_interpret(std::string("bad-") + seed.name, seed.scene, seed.text);
        write_file("tokens", std::string("bad-") + seed.name, seed.text);
    }
}

void write_tokens() {
    speak_as_host();
    for (const char *letter = LETTERS; *letter; ++letter)
        write_file("tokens", std::string("host-") + *letter, encode(*letter));
    speak_as_guest();
    for (const char *letter = "bdfi"; *letter; ++letter)
        write_file("tokens", std::string("guest-") + *letter, encode(*letter));
    // The writer's side: fields cut at line breaks, '#' marking a number.
    write_file("tokens", "fields-names", "big joe\n\nchamp\n#120\n#-19\n#2147483647\n#-2147483648");
    // Short fields follow the long ones, so the writer is asked for more after a field that may
    // not have fitted. 140 bytes stay below the 200 that the round trip keeps of a field, so the
    // line is not shortened before it is written.
    write_file("tokens", "fields-too_long", std::string(140, 'x') + "\n" + std::string(20, 'y') + "\nz\n#1");
}

}  // namespace

int main(int argc, char *argv[]) {
    if (argc != 2) {
        std::printf("Usage: %s CORPUS_ROOT\n", argv[0]);
        return 2;
    }
    // The folder and the context must be in place before the writers run. Each writer chooses its
    // own speaker, so none depends on the state another one left.
    corpusRoot = argv[1];
    set_up_context();
    write_well_formed();
    write_sequences();
    write_malformed();
    write_tokens();
    return 0;
}
