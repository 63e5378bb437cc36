// How other threads reach shreds: the rings, and events.
#include "compiler/binding.h"
#include "vm/machine.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;

std::vector<int> drain(CBufferAdvance<int>& ring, size_t slot) {
    std::vector<int> records(10);
    records.resize(ring.get(records, slot));
    return records;
}

TEST(Ring, ReadersSeeWhatComesAfterThemAndLoseOnlyTheOldest) {
    CBufferAdvance<int> ring;
    const size_t early = ring.join(nullptr);
    ring.put(0);
    EXPECT_TRUE(ring.empty(early));

    ring.initialize(4);
    for (const int record : {1, 2, 3, 4}) ring.put(record);
    const size_t late = ring.join(nullptr);
    for (const int record : {5, 6}) ring.put(record);
    EXPECT_THAT(drain(ring, early), ElementsAre(3, 4, 5, 6));
    EXPECT_THAT(drain(ring, late), ElementsAre(5, 6));
    EXPECT_TRUE(ring.empty(late));
    EXPECT_TRUE(ring.empty(99));

    ring.resign(early);
    ring.resign(early);
    EXPECT_EQ(ring.join(nullptr), early);
    EXPECT_EQ(ring.join(nullptr), 2u);
}

CBufferAdvance<int> g_ring;

/// An event of the kind that device classes are.
class Inbox {
public:
    explicit Inbox(Murvo_Event& event) : slot_(g_ring.join(&event)) {}
    ~Inbox() { g_ring.resign(slot_); }

    bool can_wait() const { return g_ring.empty(slot_); }
    int take() const { return drain(g_ring, slot_).size(); }

private:
    size_t slot_;
};

bool inbox_query(Murvo_DL_Query*) {
    g_ring.initialize(16);
    return declare_class<Inbox>(*Murvo_Env::instance(), "Inbox", "Event")
        .method<&Inbox::can_wait>("int can_wait()")
        .method<&Inbox::take>("int take()")
        .end();
}

TEST(Event, NoWakeUpIsLostWhileListenersComeAndGo) {
    Machine machine({.halt = true}, inbox_query);
    // Each record is sent only once the one before has been taken, so a lost wake-up is never made good.
    machine.spork(R"(
        fun void passer_by() { Inbox other; other => now; }
        Inbox inbox;
        for (0 => int taken; taken < 3000; inbox.take() +=> taken) {
            spork ~ passer_by() @=> Shred @ shred;
            inbox => now;
            shred.exit();
        })");
    machine.vm.run(1);
    const std::jthread device([](std::stop_token stop) {
        while (!stop.stop_requested()) {
            g_ring.empty(0) ? g_ring.put(1) : std::this_thread::yield();
        }
    });
    while (!machine.vm.run(1)) machine.io->output.clear();
}

CBufferAdvance<int> g_doorstep_ring;

/// A device whose input can be made to arrive after a waiting shred has been queued and before it is asked
/// again, so that the shred goes on without waiting and the input's announcement is left behind.
class Doorstep {
public:
    explicit Doorstep(Murvo_Event& event) : slot_(g_doorstep_ring.join(&event)) {}
    ~Doorstep() { g_doorstep_ring.resign(slot_); }

    void arm() { asks_until_input_ = 2; }
    bool can_wait() {
        if (asks_until_input_ > 0 && --asks_until_input_ == 0) g_doorstep_ring.put(1);
        return g_doorstep_ring.empty(slot_);
    }
    int take() const { return drain(g_doorstep_ring, slot_).size(); }

private:
    size_t slot_;
    int asks_until_input_ = 0;
};

bool doorstep_query(Murvo_DL_Query*) {
    g_doorstep_ring.initialize(16);
    return declare_class<Doorstep>(*Murvo_Env::instance(), "Doorstep", "Event")
        .method<&Doorstep::arm>("void arm()")
        .method<&Doorstep::can_wait>("int can_wait()")
        .method<&Doorstep::take>("int take()")
        .end();
}

TEST(Event, InputTakenWithoutWaitingWakesNoShredLater) {
    Machine machine({.halt = true}, doorstep_query);
    machine.spork(R"(
        Doorstep door;
        door.arm();
        door => now;
        <<< "took", door.take() >>>;
        door => now;
        <<< "woke with", door.take() >>>;)");
    for (int pass = 0; pass < 10; ++pass) machine.vm.run(1);
    EXPECT_THAT(machine.lines(), ElementsAre("took 1"));
    g_doorstep_ring.put(1);
    for (int pass = 0; pass < 10; ++pass) machine.vm.run(1);
    EXPECT_THAT(machine.lines(), ElementsAre("woke with 1"));
}

}  // namespace
}  // namespace murvo::test
