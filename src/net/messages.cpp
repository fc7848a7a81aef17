// net/messages.cpp — placeholder until the protocol is built.
#include "net/messages.hpp"

void interpret_message(const char *, int) {}
