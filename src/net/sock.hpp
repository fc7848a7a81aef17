// src/net/sock.hpp — the socket calls that differ between Linux (BSD sockets) and Windows (Winsock 2).
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
using NetSocket = SOCKET;
inline constexpr NetSocket NET_NO_SOCKET = INVALID_SOCKET;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
using NetSocket = int;
inline constexpr NetSocket NET_NO_SOCKET = -1;
#endif

// What sock_receive answers besides a byte count.
inline constexpr long SOCK_RECEIVE_FAILED = -1;
inline constexpr long SOCK_RECEIVE_TOO_LONG = -2;

// Starts the system's sockets once per run (Winsock's WSAStartup; nothing on
// Linux). 1 when sockets can be used.
int sock_startup();

// Ends what sock_startup started.
void sock_cleanup();

// The system's code for the last failed socket call (errno, or WSAGetLastError).
int sock_error();

// Closes a socket; 0 when it closed.
int sock_close(NetSocket socket);

// Sets an int option of a socket; 1 when it took.
int sock_set_int(NetSocket socket, int level, int option, int value);

// 1 when an IPv4 interface other than loopback is up: without one there is no network at all.
int sock_network_up();

// Reads one datagram of at most `capacity` bytes. Returns its length,
// SOCK_RECEIVE_TOO_LONG for a longer one (dropped whole), or SOCK_RECEIVE_FAILED.
long sock_receive(NetSocket socket, char *buffer, size_t capacity, sockaddr_in *from);

// Waits at most `microseconds` for the socket to be readable and/or writable
// as asked; sets the answers. 1 when the wait worked, 0 when the socket cannot
// be waited on (sock_error says why) or the wait failed.
int sock_wait(NetSocket socket, uint64_t microseconds, int *readable, int *writable);
