// The scancode ring's delivery step over a simulated game: which codes reach
// the game in which pass, and what a wait polling port 0x60 sees.
#include "platform/host/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The emulated PC and a game that stands in a wait polling port 0x60 between
// halts. The host's passes and the game's runs alternate as the test says.
struct SimPc {
    bool masked = false;
    u8 port60 = 0x80;
    u64 deliveries = 0;
    u64 asleep_on = 0;
    std::vector<u8> handled;  // what the keyboard handler read, in order
    std::vector<u8> polled;   // what the game's polls read, one per run
    bool lockstep = false;  // settle() lets the game run, as the lockstep host waits for it

    // The host side.
    void settle() {
        if (lockstep && asleep_on != deliveries) game_runs();
    }
    u64 halted_on() const { return asleep_on; }
    u64 delivery_count() const { return deliveries; }
    bool deliver(u8 code) {
        port60 = code;
        if (masked) return false;
        handled.push_back(port60);
        ++deliveries;
        return true;
    }
    // The game runs once: it wakes, polls the port and halts again, asleep
    // on every delivery made so far.
    void game_runs() {
        polled.push_back(port60);
        asleep_on = deliveries;
    }
};

key_ring Queued(std::initializer_list<u8> codes) {
    key_ring ring;
    for (u8 c : codes) EXPECT_TRUE(key_ring_queue(ring, c));
    return ring;
}

TEST(KeyRing, APressAndItsReleaseDueInOnePassReachTheGameInTwoWithAHaltBetween) {
    // A scripted tap on a host loop that woke late: both codes are queued
    // before the pass delivers.
    key_ring ring;
    ASSERT_TRUE(key_ring_queue(ring, 0x39));
    ASSERT_TRUE(key_ring_queue(ring, 0xB9));
    SimPc pc;
    pc.game_runs();  // the game stands halted in its wait

    key_ring_deliver(ring, pc);
    EXPECT_EQ(pc.handled, (std::vector<u8>{0x39})) << "the release went in the press's pass";
    EXPECT_EQ(pc.port60, 0x39);
    // More passes before the game has run give it nothing more.
    key_ring_deliver(ring, pc);
    key_ring_deliver(ring, pc);
    EXPECT_EQ(pc.handled.size(), 1u);

    pc.game_runs();  // sees the press, halts
    key_ring_deliver(ring, pc);
    EXPECT_EQ(pc.handled, (std::vector<u8>{0x39, 0xB9}));
    EXPECT_TRUE(key_ring_empty(ring));
    pc.game_runs();
    EXPECT_EQ(pc.polled, (std::vector<u8>{0x80, 0x39, 0xB9}));
}

TEST(KeyRing, AWaitingReleaseHoldsBackTheCodesBehindItAndOrderIsKept) {
    // Press and release of a, press of b, release of b, press of c: every
    // code reaches the game once, in the queued order; each release waits
    // for a run of the game after its own press.
    key_ring ring = Queued({0x1E, 0x9E, 0x30, 0xB0, 0x2E});
    SimPc pc;
    std::vector<std::vector<u8>> passes;
    for (int pass = 0; pass < 6 && !key_ring_empty(ring); ++pass) {
        const std::size_t before = pc.handled.size();
        key_ring_deliver(ring, pc);
        passes.emplace_back(pc.handled.begin() + static_cast<long>(before), pc.handled.end());
        pc.game_runs();
    }
    EXPECT_EQ(passes, (std::vector<std::vector<u8>>{{0x1E}, {0x9E, 0x30}, {0xB0, 0x2E}}));
    EXPECT_EQ(pc.polled, (std::vector<u8>{0x1E, 0x30, 0x2E}));
}

TEST(KeyRing, WhatAReleaseWaitsFor) {
    struct Case {
        const char* label;
        std::vector<u8> delivered_before;  // codes that went to the game, no run between them
        bool game_ran;                     // the game halted after them
        u8 head;
        bool goes;
    };
    const Case cases[] = {
        {"a press goes at once", {0x1E}, false, 0x30, true},
        {"a release right after its press waits", {0x1E}, false, 0x9E, false},
        {"a release after a run of the game goes", {0x1E}, true, 0x9E, true},
        {"a release whose press never went goes", {}, false, 0x9E, true},
        {"another key's press does not hold it", {0x30}, false, 0x9E, true},
        {"a second press of the key moves the mark", {0x1D, 0x9D, 0x1D}, false, 0x9D, false},
        {"the second release of a shared code goes", {0x1D, 0x1D}, true, 0x9D, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        key_ring ring;
        SimPc pc;
        pc.game_runs();
        for (u8 code : c.delivered_before) {
            ASSERT_TRUE(key_ring_queue(ring, code));
            // Each code handed over as the head, whatever the rule says.
            ASSERT_TRUE(pc.deliver(code));
            key_ring_delivered(ring, pc.delivery_count());
        }
        if (c.game_ran) pc.game_runs();
        ASSERT_TRUE(key_ring_queue(ring, c.head));
        EXPECT_EQ(key_ring_ready(ring, pc.halted_on()), c.goes ? c.head : 0);
    }
    key_ring ring = Queued({0x9E});
    EXPECT_EQ(key_ring_ready(ring, 0), 0x9E);
    EXPECT_EQ(key_ring_ready(key_ring{}, 0), 0) << "an empty ring";
}

TEST(KeyRing, HoldsSixtyThreeCodesAndDropsTheRestAReleaseOfADroppedPressStillGoes) {
    // 70 presses while interrupts are masked: the first 63 wait, the rest
    // are dropped.
    key_ring ring;
    int kept = 0;
    for (u8 code = 1; code <= 70; ++code) kept += key_ring_queue(ring, code) ? 1 : 0;
    EXPECT_EQ(kept, KEY_RING_SLOTS - 1);
    SimPc pc;
    pc.masked = true;
    key_ring_deliver(ring, pc);
    EXPECT_TRUE(pc.handled.empty());
    EXPECT_EQ(pc.port60, 1) << "the head is latched again each pass and stays queued";
    EXPECT_FALSE(key_ring_queue(ring, 71)) << "still full";

    pc.masked = false;
    key_ring_deliver(ring, pc);
    ASSERT_EQ(pc.handled.size(), 63u);
    // The releases of the dropped presses go before the game has run; the
    // release of a press that went waits for a run.
    for (u8 code = 64; code <= 70; ++code) ASSERT_TRUE(key_ring_queue(ring, static_cast<u8>(code | 0x80)));
    ASSERT_TRUE(key_ring_queue(ring, 0x81));
    key_ring_deliver(ring, pc);
    ASSERT_EQ(pc.handled.size(), 70u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(pc.handled[63 + i], (64 + i) | 0x80);
    pc.game_runs();
    key_ring_deliver(ring, pc);
    ASSERT_EQ(pc.handled.size(), 71u);
    EXPECT_EQ(pc.handled.back(), 0x81);
    EXPECT_TRUE(key_ring_empty(ring));
}

TEST(KeyRing, InLockstepTheSettleBeforeEachCodeLetsTheGameRun) {
    // The lockstep host's settle waits until the game has acted on every
    // delivery: a press and its release go in one pass, the game's run
    // between them sees the press.
    key_ring ring = Queued({0x39, 0xB9, 0x1E});
    SimPc pc;
    pc.lockstep = true;
    key_ring_deliver(ring, pc);
    EXPECT_EQ(pc.handled, (std::vector<u8>{0x39, 0xB9, 0x1E}));
    EXPECT_EQ(pc.polled, (std::vector<u8>{0x39, 0xB9}));
    EXPECT_TRUE(key_ring_empty(ring));
}

}  // namespace
