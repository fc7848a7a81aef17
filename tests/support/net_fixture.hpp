// tests/support/net_fixture.hpp — what the network tests share: a held game port, and a check that they run in a
// namespace of their own.
#pragma once

// A program that holds the game's port without sharing it, so the game's socket cannot be bound.
struct PortHolder {
    int fd = -1;
    PortHolder();
    ~PortHolder();
    void release();
    PortHolder(const PortHolder &) = delete;
    PortHolder &operator=(const PortHolder &) = delete;
};

// 1 inside the network namespace the test run made (tests/support/netns_run.sh):
// a test that changes routes or links runs only there.
int fixture_in_test_namespace();
