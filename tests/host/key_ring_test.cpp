// The scancode ring's delivery step over a simulated game and a simulated
// clock: which codes reach the game in which pass and at what time, and what
// a wait polling port 0x60 sees.
#include "platform/host/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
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
    u64 clock = 0;          // the host loop's clock, ns
    std::vector<u64> at;    // the clock at each delivery

    // The host side.
    void settle() {
        if (lockstep && asleep_on != deliveries) game_runs();
    }
    u64 now() const { return clock; }
    u64 halted_on() const { return asleep_on; }
    u64 delivery_count() const { return deliveries; }
    bool deliver(u8 code) {
        port60 = code;
        if (masked) return false;
        handled.push_back(port60);
        at.push_back(clock);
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

constexpr u64 MS = 1000000;

// The codes queued in one pass, all got at `got`.
key_ring Queued(std::initializer_list<u8> codes, u64 got = 0) {
    key_ring ring;
    for (u8 c : codes) EXPECT_TRUE(key_ring_queue(ring, c, got));
    return ring;
}

// Host passes every `step` ns from the clock's time on, the game running
// after each, until the ring is empty (at most `passes`).
void RunPasses(key_ring& ring, SimPc& pc, u64 step, int passes = 100) {
    for (int pass = 0; pass < passes && !key_ring_empty(ring); ++pass) {
        key_ring_deliver(ring, pc);
        pc.game_runs();
        pc.clock += step;
    }
}

TEST(KeyRing, APressAndItsReleaseDueInOnePassReachTheGameInTwoWithAHaltBetween) {
    // A press and release of one time queued before the pass delivers.
    key_ring ring = Queued({0x39, 0xB9});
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
    pc.clock = KEY_RING_FRAME_NS;
    key_ring_deliver(ring, pc);
    EXPECT_EQ(pc.handled, (std::vector<u8>{0x39, 0xB9}));
    EXPECT_TRUE(key_ring_empty(ring));
    pc.game_runs();
    EXPECT_EQ(pc.polled, (std::vector<u8>{0x80, 0x39, 0xB9}));
}

TEST(KeyRing, AWaitingCodeHoldsBackTheCodesBehindItAndOrderIsKept) {
    // Press and release of a, press of b, release of b, press of c, all in
    // one pass and of one time: every code reaches the game once, in the
    // queued order, each after a run of the game since the one before it, so
    // the game's polls see every code; each release waits a frame after its
    // own press, and the codes behind it wait with it. Passes every 50 ms.
    key_ring ring = Queued({0x1E, 0x9E, 0x30, 0xB0, 0x2E});
    SimPc pc;
    std::vector<std::vector<u8>> passes;
    for (int pass = 0; pass < 8 && !key_ring_empty(ring); ++pass) {
        const std::size_t before = pc.handled.size();
        key_ring_deliver(ring, pc);
        passes.emplace_back(pc.handled.begin() + static_cast<long>(before), pc.handled.end());
        pc.game_runs();
        pc.clock += 50 * MS;
    }
    EXPECT_EQ(passes, (std::vector<std::vector<u8>>{{0x1E}, {}, {0x9E}, {0x30}, {}, {0xB0}, {0x2E}}));
    EXPECT_EQ(pc.polled, (std::vector<u8>{0x1E, 0x1E, 0x9E, 0x30, 0x30, 0xB0, 0x2E}));
}

TEST(KeyRing, EveryCodeWaitsForARunOfTheGameSinceTheCodeBeforeIt) {
    struct Case {
        const char* label;
        std::vector<u8> delivered_before;  // codes that went to the game, no run between them
        bool game_ran;                     // the game halted after them
        u8 head;
        bool goes;
    };
    const Case cases[] = {
        {"the first code goes at once", {}, false, 0x30, true},
        {"a press right after another key's press waits", {0x1E}, false, 0x30, false},
        {"a press after a run of the game goes", {0x1E}, true, 0x30, true},
        {"a press right after another key's release waits", {0x1E, 0x9E}, false, 0x30, false},
        {"a release right after its press waits", {0x1E}, false, 0x9E, false},
        {"a release after a run of the game goes", {0x1E}, true, 0x9E, true},
        {"a release whose press never went goes", {}, false, 0x9E, true},
        {"a release right after another key's press waits", {0x30}, false, 0x9E, false},
        {"a second press of the key moves the mark", {0x1D, 0x9D, 0x1D}, false, 0x9D, false},
        {"the second release of a shared code goes", {0x1D, 0x1D}, true, 0x9D, true},
    };
    // Long after every code went: only the halt is waited for here.
    constexpr u64 kLater = 10000 * MS;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        key_ring ring;
        SimPc pc;
        pc.game_runs();
        for (u8 code : c.delivered_before) {
            ASSERT_TRUE(key_ring_queue(ring, code, 0));
            // Each code handed over as the head, whatever the rule says.
            ASSERT_TRUE(pc.deliver(code));
            key_ring_delivered(ring, pc.delivery_count(), 0);
        }
        if (c.game_ran) pc.game_runs();
        ASSERT_TRUE(key_ring_queue(ring, c.head, 0));
        EXPECT_EQ(key_ring_ready(ring, pc.halted_on(), kLater), c.goes ? c.head : 0);
    }
    key_ring ring = Queued({0x9E});
    EXPECT_EQ(key_ring_ready(ring, 0, 0), 0x9E);
    EXPECT_EQ(key_ring_ready(key_ring{}, 0, 0), 0) << "an empty ring";
}

TEST(KeyRing, APressEntersOnlyWithRoomForItAndForTheReleaseOfEveryKeyHeld) {
    // 70 presses of as many keys while interrupts are masked: each entered
    // press keeps a slot for its release, so 31 enter and the rest are
    // dropped, in one overflow.
    key_ring ring;
    std::vector<u8> kept;
    for (u8 code = 1; code <= 70; ++code) {
        if (key_ring_queue(ring, code, 0)) kept.push_back(code);
    }
    ASSERT_EQ(kept.size(), 31u);
    for (int i = 0; i < 31; ++i) EXPECT_EQ(kept[i], i + 1);
    EXPECT_EQ(ring.overflows, 1u);
    EXPECT_EQ(ring.held_count, 31);
    SimPc pc;
    pc.masked = true;
    key_ring_deliver(ring, pc);
    EXPECT_TRUE(pc.handled.empty());
    EXPECT_EQ(pc.port60, 1) << "the head is latched again each pass and stays queued";
    // A second press of a held key needs no second slot for a release; one
    // more key's press finds no room.
    EXPECT_FALSE(key_ring_has_room(ring, 40));
    EXPECT_TRUE(key_ring_has_room(ring, 31));
    // Every entered key's release enters; then one slot is left for a
    // release of a key not held, and none after it.
    for (u8 code : kept) EXPECT_TRUE(key_ring_queue(ring, static_cast<u8>(code | 0x80), 0));
    EXPECT_EQ(ring.held_count, 0);
    EXPECT_TRUE(key_ring_queue(ring, 0xC0, 0));
    EXPECT_FALSE(key_ring_queue(ring, 0xC1, 0));
    EXPECT_EQ(ring.overflows, 1u) << "no press entered between the drops: one overflow";

    pc.masked = false;
    // One code a pass, the game running after each: codes of one time wait
    // only for the halt, a press's release a frame.
    RunPasses(ring, pc, KEY_RING_FRAME_NS);
    ASSERT_EQ(pc.handled.size(), 63u);
    for (int i = 0; i < 31; ++i) {
        EXPECT_EQ(pc.handled[i], i + 1);
        EXPECT_EQ(pc.handled[31 + i], (i + 1) | 0x80);
    }
    EXPECT_EQ(pc.handled[62], 0xC0);
    // Half a second later, in a later pass: releases of keys never pressed,
    // one a pass, each right after the game's run: none waits for a time.
    pc.clock = 500 * MS;
    for (u8 code = 64; code <= 70; ++code) ASSERT_TRUE(key_ring_queue(ring, static_cast<u8>(code | 0x80), pc.clock));
    RunPasses(ring, pc, MS);
    ASSERT_EQ(pc.handled.size(), 70u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(pc.handled[63 + i], (64 + i) | 0x80);
        EXPECT_EQ(pc.at[63 + i], 500 * MS + static_cast<u64>(i) * MS);
    }
    EXPECT_TRUE(key_ring_empty(ring));
}

TEST(KeyRing, InLockstepTheSettleBeforeEachCodeLetsTheGameRun) {
    // The lockstep host's settle waits until the game has acted on every
    // delivery: a press and its release of one time go a frame of the
    // lockstep clock apart, the game's run between them sees the press, and
    // the code behind the release follows it in its pass.
    key_ring ring = Queued({0x39, 0xB9, 0x1E});
    SimPc pc;
    pc.lockstep = true;
    key_ring_deliver(ring, pc);
    EXPECT_EQ(pc.handled, (std::vector<u8>{0x39}));
    pc.clock = KEY_RING_FRAME_NS;
    key_ring_deliver(ring, pc);
    EXPECT_EQ(pc.handled, (std::vector<u8>{0x39, 0xB9, 0x1E}));
    EXPECT_EQ(pc.at, (std::vector<u64>{0, KEY_RING_FRAME_NS, KEY_RING_FRAME_NS}));
    EXPECT_EQ(pc.polled, (std::vector<u8>{0x39, 0xB9}));
    EXPECT_TRUE(key_ring_empty(ring));
}

TEST(KeyRing, ATapDueInOnePassReachesTheGameAsLongAsItWasHeld) {
    // A scripted tap (press at 1000 ms, release at 1120 ms) found by a host
    // loop that woke at 3000 ms: the release goes 120 ms after the press
    // went, not in the press's pass nor at the game's next halt.
    key_ring ring;
    ASSERT_TRUE(key_ring_queue(ring, 0x19, 1000 * MS));
    ASSERT_TRUE(key_ring_queue(ring, 0x99, 1120 * MS));
    SimPc pc;
    pc.clock = 3000 * MS;
    key_ring_deliver(ring, pc);
    pc.game_runs();
    EXPECT_EQ(key_ring_due(ring), 3120 * MS);
    RunPasses(ring, pc, MS, 1000);
    EXPECT_EQ(pc.handled, (std::vector<u8>{0x19, 0x99}));
    EXPECT_EQ(pc.at, (std::vector<u64>{3000 * MS, 3120 * MS}));
}

TEST(KeyRing, WhenAReleaseGoesAfterItsPress) {
    // The press is got at 0 and queued in pass 0; the release is got at
    // release_got and queued in pass 0 or in the pass after the press went.
    // The host's passes come every millisecond from 2000 ms (pass 0) on and
    // the game runs after each; the press goes in pass 0.
    struct Case {
        const char* label;
        u64 release_got;
        bool later_pass;
        u64 apart;  // between the press's delivery and the release's
    };
    const Case cases[] = {
        {"a tap in one pass keeps its length", 120 * MS, false, 120 * MS},
        {"a same-time pair is a frame apart", 0, false, KEY_RING_FRAME_NS},
        {"a short tap in one pass is held a frame", 5 * MS, false, KEY_RING_FRAME_NS},
        {"a tap longer than a frame in one pass keeps its length", 400 * MS, false, 400 * MS},
        {"a hold just under the cap in one pass is kept whole", KEY_RING_CAP_NS - MS, false, KEY_RING_CAP_NS - MS},
        {"a hold of 8 s in one pass is released at the cap", 8000 * MS, false, KEY_RING_CAP_NS},
        {"a release in a later pass goes at the next pass", 1 * MS, true, 1 * MS},
        {"a same-time release in a later pass waits a frame", 0, true, KEY_RING_FRAME_NS},
        {"a late hold of 8 s in a later pass goes at the next pass", 8000 * MS, true, 1 * MS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        key_ring ring;
        SimPc pc;
        pc.clock = 2000 * MS;
        ASSERT_TRUE(key_ring_queue(ring, 0x3B, 0));
        if (!c.later_pass) {
            ASSERT_TRUE(key_ring_queue(ring, 0xBB, c.release_got));
        }
        key_ring_deliver(ring, pc);
        pc.game_runs();
        pc.clock += MS;
        if (c.later_pass) {
            ASSERT_TRUE(key_ring_queue(ring, 0xBB, c.release_got));
        }
        RunPasses(ring, pc, MS, 1000);
        ASSERT_EQ(pc.handled, (std::vector<u8>{0x3B, 0xBB}));
        // Passes come every millisecond: the release goes in the first pass
        // at or after its time.
        const u64 due = 2000 * MS + c.apart;
        EXPECT_GE(pc.at[1], due);
        EXPECT_LT(pc.at[1], due + MS);
    }
}

TEST(KeyRing, WhenACodeGoesAfterTheCodeBeforeIt) {
    // The code before the head is a press of a or the release of a press
    // of a that went long before; the head is a press of b got `apart` after
    // it, in the same pass or in the pass after the code before it went.
    // The host's passes come every millisecond from 2000 ms on and the game
    // runs after each; the code before goes in the first of them.
    struct Case {
        const char* label;
        u8 before;
        u64 got_apart;  // the head got this long after the code before it; 0: at the same time
        bool later_pass;
        u64 apart;  // between the two deliveries
    };
    const Case cases[] = {
        {"a press 550 ms after a release in one pass keeps its distance", 0x9E, 550 * MS, false, 550 * MS},
        {"a press 550 ms after a press in one pass keeps its distance", 0x1E, 550 * MS, false, 550 * MS},
        {"a press of the same time goes right after a halt", 0x9E, 0, false, 1 * MS},
        {"a press just under the cap after a release keeps its distance", 0x9E, KEY_RING_CAP_NS - MS, false,
         KEY_RING_CAP_NS - MS},
        {"a press 8 s after a release in one pass goes at the cap", 0x9E, 8000 * MS, false, KEY_RING_CAP_NS},
        {"a press in a later pass goes right after a halt", 0x9E, 550 * MS, true, 1 * MS},
        {"a press in a later pass after a press goes right after a halt", 0x1E, 550 * MS, true, 1 * MS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        key_ring ring;
        SimPc pc;
        if (c.before == 0x9E) {  // the press of a went in an earlier pass, long before
            ASSERT_TRUE(key_ring_queue(ring, 0x1E, 0));
            key_ring_deliver(ring, pc);
            pc.game_runs();
        }
        pc.clock = 2000 * MS;
        constexpr u64 kBeforeGot = 1000 * MS;
        ASSERT_TRUE(key_ring_queue(ring, c.before, kBeforeGot));
        if (!c.later_pass) {
            ASSERT_TRUE(key_ring_queue(ring, 0x30, kBeforeGot + c.got_apart));
        }
        key_ring_deliver(ring, pc);
        pc.game_runs();
        pc.clock += MS;
        if (c.later_pass) {
            ASSERT_TRUE(key_ring_queue(ring, 0x30, kBeforeGot + c.got_apart));
        }
        RunPasses(ring, pc, MS, 10000);
        ASSERT_EQ(pc.handled.back(), 0x30);
        ASSERT_GE(pc.handled.size(), 2u);
        EXPECT_EQ(pc.handled[pc.handled.size() - 2], c.before);
        EXPECT_EQ(pc.at.back() - pc.at[pc.at.size() - 2], c.apart);
    }
}

TEST(KeyRing, TwoTapsFoundInOnePassGoAsTypedWithTheReleaseSeenBeforeTheNextPress) {
    // P, then Space 550 ms later, typed while the loop stood: found together
    // at 3000 ms. Space's press goes 550 ms after P's press, and only after a
    // run of the game since P's release went, so a wait that takes a key by
    // its break code and a new make code sees both.
    key_ring ring;
    ASSERT_TRUE(key_ring_queue(ring, 0x19, 1000 * MS));
    ASSERT_TRUE(key_ring_queue(ring, 0x99, 1120 * MS));
    ASSERT_TRUE(key_ring_queue(ring, 0x39, 1550 * MS));
    ASSERT_TRUE(key_ring_queue(ring, 0xB9, 1670 * MS));
    SimPc pc;
    pc.clock = 3000 * MS;
    key_ring_deliver(ring, pc);
    pc.game_runs();
    pc.clock = 3120 * MS;
    key_ring_deliver(ring, pc);
    EXPECT_EQ(pc.handled, (std::vector<u8>{0x19, 0x99}));
    // Long past Space's time, but the game has not run since P's release.
    pc.clock = 4000 * MS;
    EXPECT_TRUE(key_ring_needs_halt(ring, pc.halted_on()));
    key_ring_deliver(ring, pc);
    EXPECT_EQ(pc.handled.size(), 2u);
    pc.game_runs();
    EXPECT_EQ(pc.polled.back(), 0x99);
    // The same again with the game running after each pass.
    ring = key_ring{};
    pc = SimPc{};
    for (auto [code, got] : {std::pair{0x19, 1000}, {0x99, 1120}, {0x39, 1550}, {0xB9, 1670}}) {
        ASSERT_TRUE(key_ring_queue(ring, static_cast<u8>(code), static_cast<u64>(got) * MS));
    }
    pc.clock = 3000 * MS;
    RunPasses(ring, pc, MS, 10000);
    EXPECT_EQ(pc.handled, (std::vector<u8>{0x19, 0x99, 0x39, 0xB9}));
    EXPECT_EQ(pc.at, (std::vector<u64>{3000 * MS, 3120 * MS, 3550 * MS, 3670 * MS}));
}

TEST(KeyRing, ALongHoldFoundLateIsReleasedAtTheCapAndTheKeysBehindItFollowNoneDropped) {
    // Right held from 1 s to 9 s while the loop stood until 10 s; then Esc
    // tapped at 10.5 s and a tap (50 ms) every 100 ms from 10.7 s to 19 s,
    // each code queued in the pass at its time. Passes every millisecond,
    // the game running after each.
    struct Event {
        u64 got;
        u8 code;
    };
    std::vector<Event> events = {{1000 * MS, 0x4D}, {9000 * MS, 0xCD}, {10500 * MS, 0x01}, {10620 * MS, 0x81}};
    const u8 letters[] = {0x1E, 0x30, 0x2E, 0x20};
    for (u64 t = 10700, k = 0; t < 19000; t += 100, ++k) {
        events.push_back({t * MS, letters[k % 4]});
        events.push_back({(t + 50) * MS, static_cast<u8>(letters[k % 4] | 0x80)});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.got < b.got; });
    key_ring ring;
    SimPc pc;
    std::size_t next = 0;
    int dropped = 0;
    for (pc.clock = 10000 * MS; pc.clock <= 20000 * MS; pc.clock += MS) {
        for (; next < events.size() && events[next].got <= pc.clock; ++next) {
            dropped += key_ring_queue(ring, events[next].code, events[next].got) ? 0 : 1;
        }
        key_ring_deliver(ring, pc);
        pc.game_runs();
    }
    EXPECT_EQ(dropped, 0);
    ASSERT_EQ(pc.handled.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(pc.handled[i], events[i].code) << i;
    EXPECT_EQ(pc.at[0], 10000 * MS);
    EXPECT_EQ(pc.at[1], 10000 * MS + KEY_RING_CAP_NS) << "Right's release at the cap";
    EXPECT_EQ(pc.at[2], pc.at[1] + MS) << "Esc right after it";
    EXPECT_EQ(pc.at[3], pc.at[2] + 120 * MS) << "Esc held as long as it was";
    // The lag behind the player's keys is gone well before the last of them.
    EXPECT_EQ(pc.at.back(), events.back().got);
    EXPECT_EQ(pc.at[pc.at.size() - 2], events[events.size() - 2].got);
}

TEST(KeyRing, AReleaseKeptAtItsDistanceStillWaitsForAHaltAndTheCodesBehindItWait) {
    // A tap of s and a press of d, found together: the release of s is due
    // 120 ms after its press went and goes only after the game's next halt
    // from then on; d waits behind it, then for a halt after the release and
    // for its own distance from it (10 ms).
    key_ring ring;
    ASSERT_TRUE(key_ring_queue(ring, 0x1F, 0));
    ASSERT_TRUE(key_ring_queue(ring, 0x9F, 120 * MS));
    ASSERT_TRUE(key_ring_queue(ring, 0x20, 130 * MS));
    SimPc pc;
    pc.clock = 1000 * MS;
    key_ring_deliver(ring, pc);
    EXPECT_EQ(pc.handled, (std::vector<u8>{0x1F}));
    pc.clock = 1200 * MS;  // past the release's time, but the game has not run
    EXPECT_TRUE(key_ring_needs_halt(ring, pc.halted_on()));
    key_ring_deliver(ring, pc);
    EXPECT_EQ(pc.handled.size(), 1u);
    pc.game_runs();
    key_ring_deliver(ring, pc);
    EXPECT_EQ(pc.handled, (std::vector<u8>{0x1F, 0x9F})) << "the press of d went in the release's pass";
    pc.game_runs();
    pc.clock = 1209 * MS;
    key_ring_deliver(ring, pc);
    EXPECT_EQ(pc.handled.size(), 2u) << "d went before its distance from the release";
    EXPECT_EQ(key_ring_due(ring), 1210 * MS);
    pc.clock = 1210 * MS;
    key_ring_deliver(ring, pc);
    pc.game_runs();
    EXPECT_EQ(pc.handled, (std::vector<u8>{0x1F, 0x9F, 0x20}));
    EXPECT_EQ(pc.polled, (std::vector<u8>{0x1F, 0x9F, 0x20}));
}

TEST(KeyRing, AtQuitNoCodeWaitsForItsTimeButEachForAHalt) {
    key_ring ring = Queued({0x01, 0x81});
    ASSERT_TRUE(key_ring_queue(ring, 0x1E, 500 * MS));
    SimPc pc;
    key_ring_deliver(ring, pc);
    pc.game_runs();
    EXPECT_EQ(key_ring_due(ring), KEY_RING_FRAME_NS);
    ring.quitting = true;
    EXPECT_EQ(key_ring_due(ring), 0u);
    key_ring_deliver(ring, pc);
    EXPECT_EQ(pc.handled, (std::vector<u8>{0x01, 0x81}));
    EXPECT_EQ(key_ring_due(ring), 0u) << "the press 500 ms after the release";
    EXPECT_TRUE(key_ring_needs_halt(ring, pc.halted_on()));
    pc.game_runs();
    key_ring_deliver(ring, pc);
    EXPECT_EQ(pc.handled, (std::vector<u8>{0x01, 0x81, 0x1E}));
    EXPECT_EQ(pc.at, (std::vector<u64>{0, 0, 0}));
}

TEST(KeyRing, WhenAReleaseGoesAfterAnotherKeysPressFoundWithIt) {
    // a pressed at 0, b pressed at b_got, a released at release_got, all
    // found in one pass at 2000 ms; passes every millisecond, the game
    // running after each. The release goes at the later of its two rules:
    // its distance from the code before it (b's press), scaled with the
    // group, and a frame after its own press.
    struct Case {
        const char* label;
        u64 b_got, release_got;
        u64 b_after_a;        // between the deliveries of the presses
        u64 release_after_a;  // between a's press and its release
    };
    const Case cases[] = {
        // 1.6 s shrunk to the cap: every distance times 5/8.
        {"a late pass longer than the cap: the distance from the other press, shrunk", 1500 * MS, 1600 * MS,
         937500000, KEY_RING_CAP_NS},
        {"a short hold: a frame after its own press", 50 * MS, 60 * MS, 50 * MS, KEY_RING_FRAME_NS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        key_ring ring;
        ASSERT_TRUE(key_ring_queue(ring, 0x1E, 0));
        ASSERT_TRUE(key_ring_queue(ring, 0x30, c.b_got));
        ASSERT_TRUE(key_ring_queue(ring, 0x9E, c.release_got));
        SimPc pc;
        pc.clock = 2000 * MS;
        RunPasses(ring, pc, MS, 5000);
        ASSERT_EQ(pc.handled, (std::vector<u8>{0x1E, 0x30, 0x9E}));
        // Each in the first pass at or after its time, the release counted
        // from the pass b's press went in.
        EXPECT_GE(pc.at[1] - pc.at[0], c.b_after_a);
        EXPECT_LT(pc.at[1] - pc.at[0], c.b_after_a + MS);
        const u64 release_due = std::max(pc.at[0] + c.release_after_a,
                                         pc.at[1] + (c.release_got - c.b_got) * c.b_after_a / c.b_got);
        EXPECT_GE(pc.at[2], release_due);
        EXPECT_LT(pc.at[2], release_due + MS);
    }
}

// 63 distinct key names of the script.
constexpr const char* kKeyNames[] = {
    "esc", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "minus", "equals", "backspace", "tab", "q",
    "w", "e", "r", "t", "y", "u", "i", "o", "p", "enter", "ctrl", "a", "s", "d", "f", "g", "h", "j", "k", "l",
    "lshift", "z", "x", "c", "v", "b", "n", "m", "rshift", "alt", "space", "f1", "f2", "f3", "f4", "f5",
    "f6", "f7", "f8", "f9", "f10", "home", "up", "pageup", "left", "right", "end"};
static_assert(sizeof kKeyNames / sizeof kKeyNames[0] == 63);

// Loads the script text (from memory); false when it could not be read.
bool LoadScript(const std::string& text) {
    input_script_reset();
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return false;
    input_script_read("script", f);
    std::fclose(f);
    return true;
}

// A script found by a host loop that stood until `found_ms`: from then on
// passes come every millisecond, each reading the due events the ring has
// room for, the game running after each, until every event has gone.
struct ScriptRun {
    std::vector<script_event> events;  // in script order
    SimPc pc;
    u64 overflows = 0;
    int held_count = 0;
};

ScriptRun RunScript(const std::string& text, u32 found_ms) {
    ScriptRun run;
    if (!LoadScript(text)) return run;
    for (int i = 0; i < input_script_event_count(); ++i) run.events.push_back(input_script_event(i));
    key_ring ring;
    run.pc.clock = u64{found_ms} * MS;
    for (int pass = 0; pass < 100000 && !(input_script_finished() && key_ring_empty(ring)); ++pass) {
        key_ring_take_script(ring, static_cast<u32>(run.pc.clock / MS), [](u32 ms) { return u64{ms} * MS; });
        key_ring_deliver(ring, run.pc);
        run.pc.game_runs();
        run.pc.clock += MS;
    }
    run.overflows = ring.overflows;
    run.held_count = ring.held_count;
    input_script_reset();
    return run;
}

std::string Taps(const std::vector<std::string>& keys, u32 first_ms, u32 apart_ms) {
    std::string text;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text += std::to_string(first_ms + apart_ms * i) + " tap " + keys[i] + "\n";
    }
    return text;
}

std::vector<std::string> Repeat(const std::string& key, int n) { return std::vector<std::string>(n, key); }

// Every event reached the game once, in script order; no key is left held.
void ExpectAllInOrderNoneHeld(const ScriptRun& run) {
    std::vector<u8> codes;
    for (const script_event& e : run.events) codes.push_back(e.code);
    EXPECT_EQ(run.pc.handled, codes);
    bool down[128] = {};
    for (u8 code : run.pc.handled) down[code & 0x7F] = (code & 0x80) == 0;
    EXPECT_EQ(std::count(std::begin(down), std::end(down), true), 0) << "keys left held in the game";
    EXPECT_EQ(run.held_count, 0);
    EXPECT_EQ(run.overflows, 0u) << "a scripted key was dropped";
}

TEST(KeyRing, AGroupFoundLateGoesWithinAboutASecondAndTheLiveKeysFollowIt) {
    // Keys typed while the loop stood until found_ms, and live ones after
    // it. The late group's codes go within drained_ms of the pass that
    // found them (a second, or a frame a tap where its taps need more);
    // a live code goes within live_lag_ms of its time.
    struct Case {
        const char* label;
        std::string script;
        u32 found_ms;
        u64 drained_ms;
        u64 live_lag_ms;
    };
    const std::vector<std::string> letters = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    const Case cases[] = {
        {"ten taps spread over 4 s, then live taps every 100 ms", Taps(letters, 1000, 400) +
             Taps(Repeat("s", 30), 5100, 100), 5000, 1000 + 20, 1000 + 100},
        {"twenty taps of a 250 ms apart, then live taps of s every 100 ms: one frame each",
         Taps(Repeat("a", 20), 1000, 250) + Taps(Repeat("s", 28), 6100, 100), 6000, 20 * 93 + 40, 20 * 93 + 100},
        {"twelve taps of right 1 s apart, then p half a second later", Taps(Repeat("right", 12), 1000, 1000) +
             "13200 tap p\n", 12700, 12 * 93 + 25, 1000},
        {"an 8 s hold with taps inside, then Esc", "1000 down right\n" + Taps({"a", "b", "c"}, 3000, 2000) +
             "9000 up right\n10500 tap esc\n", 10000, 1000 + 10, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ScriptRun run = RunScript(c.script, c.found_ms);
        ExpectAllInOrderNoneHeld(run);
        if (run.pc.handled.size() != run.events.size()) continue;
        for (std::size_t i = 0; i < run.events.size(); ++i) {
            const u64 typed = u64{run.events[i].time_ms} * MS;
            if (typed <= u64{c.found_ms} * MS) {
                EXPECT_LE(run.pc.at[i], (c.found_ms + c.drained_ms) * MS) << "late code " << i;
            } else {
                EXPECT_LE(run.pc.at[i] - typed, c.live_lag_ms * MS) << "live code " << i;
            }
        }
        // The late group's releases still go a frame after their presses.
        for (std::size_t i = 0; i < run.events.size(); ++i) {
            if ((run.events[i].code & 0x80) == 0) continue;
            for (std::size_t j = i; j-- > 0;) {
                if (run.events[j].code == (run.events[i].code & 0x7F)) {
                    if (run.events[i].time_ms <= c.found_ms) {
                        EXPECT_GE(run.pc.at[i] - run.pc.at[j], KEY_RING_FRAME_NS) << "release " << i;
                    }
                    break;
                }
            }
        }
    }
}

TEST(KeyRing, KeysThatOverfillTheRingWaitUnreadInTheScriptNoneDroppedNoneHeld) {
    // More codes due in one pass than the ring holds: the first enter, with
    // a slot kept for each held key's release; the rest wait in the script
    // until the game has taken codes.
    std::vector<std::string> sixty, thirty_six;
    for (int i = 0; i < 60; ++i) sixty.push_back(kKeyNames[i]);
    for (int i = 0; i < 36; ++i) thirty_six.push_back(std::string(1, "abcdefghijklmnopqrstuvwxyz0123456789"[i]));
    struct Case {
        const char* label;
        std::string script;
        u32 found_ms;
    };
    const Case cases[] = {
        {"sixty taps of one time", Taps(sixty, 5000, 0), 6000},
        {"thirty-six keys tapped 50 ms apart", Taps(thirty_six, 1000, 50), 3800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ScriptRun run = RunScript(c.script, c.found_ms);
        ASSERT_GT(run.events.size(), static_cast<std::size_t>(KEY_RING_SLOTS));
        ExpectAllInOrderNoneHeld(run);
    }
}

TEST(KeyRing, AScriptedKeyWithoutRoomStaysUnreadUntilTheGameTakesCodes) {
    // 32 keys pressed at one time: 31 presses fill the ring with their
    // releases' slots; the 32nd stays in the script, and the host loop is
    // told that it waits. Once the game has taken a code it enters.
    std::vector<std::string> keys;
    for (char c = 'a'; c <= 'z'; ++c) keys.push_back(std::string(1, c));
    for (char c = '1'; c <= '6'; ++c) keys.push_back(std::string(1, c));
    std::string text;
    for (const std::string& k : keys) text += "100 down " + k + "\n";
    ASSERT_TRUE(LoadScript(text));
    const auto got = [](u32 ms) { return u64{ms} * MS; };
    key_ring ring;
    EXPECT_FALSE(key_ring_take_script(ring, 99, got)) << "nothing due yet";
    EXPECT_TRUE(key_ring_take_script(ring, 100, got));
    EXPECT_EQ(ring.held_count, 31);
    u32 next = 0;
    ASSERT_TRUE(input_script_next_time(&next)) << "the 32nd press was read";
    EXPECT_TRUE(key_ring_take_script(ring, 100, got)) << "still no room";
    SimPc pc;
    key_ring_deliver(ring, pc);
    pc.game_runs();
    EXPECT_FALSE(key_ring_take_script(ring, 101, got));
    EXPECT_TRUE(input_script_finished());
    EXPECT_EQ(ring.held_count, 32);
    EXPECT_EQ(ring.overflows, 0u);
    input_script_reset();
}

TEST(KeyRing, AScriptedPressThatCanNeverFitIsDroppedNotWaitedFor) {
    // 62 keys held down by the script keep every slot of an empty ring for
    // their releases: a 63rd press could wait for ever, so it is read and
    // dropped (one overflow), and the script goes on.
    std::string text;
    for (int i = 0; i < 63; ++i) text += std::to_string(i) + " down " + kKeyNames[i] + "\n";
    text += "100 up esc\n";
    ASSERT_TRUE(LoadScript(text));
    key_ring ring;
    SimPc pc;
    for (u32 ms = 0; ms <= 100; ++ms) {
        pc.clock = u64{ms} * MS;
        key_ring_take_script(ring, ms, [](u32 t) { return u64{t} * MS; });
        key_ring_deliver(ring, pc);
        pc.game_runs();
    }
    EXPECT_TRUE(input_script_finished());
    ASSERT_EQ(pc.handled.size(), 63u);
    EXPECT_EQ(pc.handled.back(), 0x81);
    EXPECT_EQ(ring.overflows, 1u);
    EXPECT_EQ(ring.held_count, 61);
    input_script_reset();
}

}  // namespace
