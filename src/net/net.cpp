// net/net.cpp — placeholder until the transport is built.
#include "net/net.hpp"

NetInfo netInfo;

int net_init(int) { return 1; }
int net_close() { return 0; }
int net_check_descriptor(unsigned, unsigned, int) { return 0; }
unsigned net_receive_udp(char *, unsigned) { return 151; }
void net_reset_peer_info() {}
int net_validate_ip4(const char *) { return 0; }
void net_setup_p2p_struct() {}
int net_sender_ip_match(const char *) { return 0; }
int net_room_ids_match(const char *, const char *) { return 0; }
const char *net_get_sender_ip() { return nullptr; }
int net_send_udp_abstract(char, const void *, int) { return 0; }
