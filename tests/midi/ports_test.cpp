// MIDI through real ports, on a JACK server where the machine has nothing else.
#include <gmock/gmock.h>

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/sanitizers.h"
#include "base/util_string.h"
#include "host/audio/bbq.h"
#include "midi/midi_peer.h"
#include "support/engine.h"
#include "support/jack_server.h"

/// The JACK library is built without the thread sanitizer, which so cannot see what guards its queues. Nor
/// does it join the threads of a client whose server went, or of one that is kept open until the process ends
/// because its server stood still when it was to close.
extern "C" [[gnu::visibility("default")]] const char* __tsan_default_suppressions() {
    return "race:jack_ringbuffer_\nthread:libjack.so\n";
}

/// When a thread is cancelled, the address sanitizer of GCC 12 writes to the thread's stack before it clears
/// the marks that the frames unwound by the cancellation left there, and reports itself.
extern "C" [[gnu::visibility("default")]] const char* __asan_default_suppressions() {
    return "interceptor_via_fun:__asan::PlatformUnpoisonStacks\n";
}

namespace murvo::test {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::StartsWith;

class Ports : public testing::Test {
protected:
    /// The ports must close while the server still runs.
    ~Ports() override { midi_detach(); }

    JackServer jack;
    /// Made by a test that watches the server. It closes only after the ports have.
    std::optional<JackChanges> changes;
};

TEST_F(Ports, EachMessageGoesOutWithTheBytesThatItsStatusNeeds) {
    MidiSynth synth;
    MidiOut out;
    ASSERT_TRUE(out.open(synth.number()));
    ASSERT_TRUE(synth.wait_for_connection([&] { out.send(kProbe); }));
    for (const int sent :
         {out.noteon(1, 60, 100), out.noteoff(1, 60, 0), out.polypress(2, 60, 9), out.ctrlchange(3, 7, 127),
          out.progchange(4, 5), out.chanpress(5, 6), out.pitchbend(6, 8193), out.allnotesoff(7),
          out.send(0xF2, 1, 2), out.send(0xF3, 1, 2), out.send(0xFA, 1, 2)}) {
        EXPECT_EQ(sent, 3);
    }
    const std::vector<Bytes> expected = {{0x91, 60, 100}, {0x81, 60, 0}, {0xA2, 60, 9}, {0xB3, 7, 127},
                                         {0xC4, 5},       {0xD5, 6},     {0xE6, 1, 64}, {0xB7, 123, 0},
                                         {0xF2, 1, 2},    {0xF3, 1},     {0xFA}};
    EXPECT_EQ(synth.wait_for(expected.size()), expected);

    EXPECT_TRUE(out.close());
    EXPECT_FALSE(out.close());
    EXPECT_EQ(out.noteon(0, 60, 1), 0);
}

TEST_F(Ports, ReadersShareAPortUntilTheyMoveToAnother) {
    MidiKeyboard upper("upper keys"), lower("lower keys");
    MidiIn stays, moves;
    ASSERT_TRUE(stays.open(upper.number()) && moves.open(upper.number()));
    ASSERT_TRUE(wait_until([&] {
        upper.play({0x90, 1, 1});
        return !stays.empty() && !moves.empty();
    }));

    ASSERT_TRUE(moves.open(lower.number()));
    EXPECT_THAT(moves.name(), HasSubstr("lower keys"));
    upper.play({0xC0, 5});
    MidiMsg message;
    EXPECT_TRUE(wait_until([&] { return stays.recv(message) && message == MidiMsg(0xC0, 5, 0); }));
    EXPECT_TRUE(moves.empty());
}

TEST_F(Ports, SystemMessagesComeInButActiveSensingDoesNot) {
    MidiKeyboard keys;
    MidiIn in;
    ASSERT_TRUE(in.open(keys.number()));
    ASSERT_TRUE(wait_until([&] {
        keys.play({kProbe});
        return !in.empty();
    }));
    for (const Bytes& bytes : {Bytes{0xF8}, Bytes{0xFA}, Bytes{0xFE}, Bytes{0xF1, 0x12},
                               Bytes{0xF0, 0x7D, 0x01, 0xF7}, Bytes{0x90, 60, 100}}) {
        keys.play(bytes);
    }
    std::vector<MidiMsg> received;
    wait_until([&] {
        for (MidiMsg message; in.recv(message);) {
            if (message != MidiMsg(kProbe, 0, 0)) received.push_back(message);
        }
        return !received.empty() && received.back() == MidiMsg(0x90, 60, 100);
    });
    EXPECT_THAT(received, ElementsAre(MidiMsg(248, 0, 0), MidiMsg(250, 0, 0), MidiMsg(241, 18, 0),
                                      MidiMsg(240, 125, 1), MidiMsg(0x90, 60, 100)));
}

TEST_F(Ports, AreListedAndThoseBeyondTheListAreRefused) {
    const CapturedOutput printed;
    const MidiKeyboard keys;
    const MidiSynth synth;
    const int input = keys.number(), output = synth.number();
    probeMidiIn();
    probeMidiOut();
    EXPECT_FALSE(MidiIn().open(1000));
    EXPECT_FALSE(MidiOut().open(INT32_MAX));
    EXPECT_THAT(
        split_lines(printed.text()),
        AllOf(Contains(HasSubstr(" MIDI inputs )------")), Contains(HasSubstr(" MIDI outputs )-----")),
              Contains(AllOf(StartsWith(format("[murvo]:     [%d] : \"", input)), HasSubstr("test keys"))),
              Contains(AllOf(StartsWith(format("[murvo]:     [%d] : \"", output)), HasSubstr("test synth"))),
              Contains("[murvo]: MidiIn: couldn't open MIDI port 1000..."),
              Contains("[murvo]: MidiOut: couldn't open MIDI port 2147483647...")));
}

TEST_F(Ports, TheAudioHolderOpensEachOnce) {
    const MidiKeyboard keys;
    const MidiSynth synth;
    BBQ holder;
    const MidiIn* in = holder.midi_in(keys.number());
    ASSERT_TRUE(in && in->good());
    EXPECT_EQ(holder.midi_in(keys.number()), in);
    EXPECT_NE(holder.midi_out(synth.number()), nullptr);

    MidiPortTable<MidiOut> table;
    EXPECT_FALSE(table.port(1023) || table.port(1023) || table.port(1024));
    EXPECT_EQ(table.failures(1023), 2);
    EXPECT_EQ(table.failures(1024), 0);
}

TEST_F(Ports, AScriptTransposesFromOnePortToAnother) {
    MidiKeyboard keys;
    MidiSynth synth;
    Engine engine;
    ASSERT_TRUE(engine.run(format("%d => int keys; %d => int synth;", keys.number(), synth.number()) + R"(
        MidiIn in;
        MidiOut out;
        MidiMsg msg;
        now + 1::week => msg.when;
        null @=> MidiMsg @ nothing;
        <<< in.open(keys), out.open(synth), in.good(), out.good(), in.num() == keys, out.num() == synth >>>;
        <<< in.name(), out.name() >>>;
        while (true) {
            in => now;
            in.recv(nothing);
            while (in.recv(msg)) {
                256 + 12 +=> msg.data2;
                if (out.send(msg) != 3 || msg.when < now) <<< "wrong", "" >>>;
            }
        }
    )"));
    ASSERT_TRUE(synth.wait_for_connection([&] {
        keys.play({kProbe});
        engine.pull(1);
    }));
    keys.play({0x90, 60, 100});
    keys.play({0xC1, 5});
    ASSERT_TRUE(engine.play_until([&] { return synth.heard().size() >= 2; }));
    EXPECT_THAT(synth.heard(), ElementsAre(Bytes{0x90, 72, 100}, Bytes{0xC1, 17}));
    EXPECT_THAT(engine.lines(),
                ElementsAre("1 1 1 1 1 1", AllOf(HasSubstr("test keys"), HasSubstr("test synth"))));
}

TEST_F(Ports, CloseWhenTheirServerGoesAndOpenAgainOnTheNext) {
    MidiIn in;
    MidiOut out;
    for (int round = 0; round < 2; ++round) {
        if (round > 0) jack.start();
        MidiKeyboard keys;
        MidiSynth synth;
        ASSERT_TRUE(in.open(keys.number()) && out.open(synth.number()));
        ASSERT_TRUE(synth.wait_for_connection([&] { out.send(kProbe); }));
        ASSERT_TRUE(wait_until([&] {
            keys.play({kProbe});
            return !in.empty();
        }));

        jack.stop();
        ASSERT_TRUE(wait_until([&] { return !in.good() && !out.good(); }));
        EXPECT_EQ(out.noteon(0, 60, 100), 0);
        // This attempt makes the JACK library free the clients of the old server.
        EXPECT_FALSE(MidiIn().open(0));
        EXPECT_EQ(in.name() + out.name(), "");
    }
}

TEST_F(Ports, SendingNeverWaitsForAServerThatStandsStill) {
    MidiSynth synth;
    MidiOut out;
    ASSERT_TRUE(out.open(synth.number()));
    ASSERT_TRUE(synth.wait_for_connection([&] { out.send(kProbe); }));

    size_t sent = 0;
    {
        const StandStill still(jack, std::chrono::seconds(3));
        for (int n = 0; n < 10000; ++n) sent += out.noteoff(0, 60, 0) != 0;
    }
    EXPECT_GE(sent, 16u * 128) << "there is room to end every note of every channel at once";
    EXPECT_LT(sent, 10000u);
    EXPECT_TRUE(wait_until([&] { return out.send(kProbe) != 0; }));
    EXPECT_EQ(synth.wait_for(sent).size(), sent);
}

TEST_F(Ports, AClientThatFindsNoSuchPortServesTheNextAndAnOpenPortRefusesTheRest) {
    const CapturedOutput printed;
    const MidiKeyboard keys;
    const MidiSynth synth;
    const int keys_number = keys.number(), synth_number = synth.number();
    changes.emplace();
    probeMidiIn();
    probeMidiOut();
    MidiIn in;
    MidiOut out;
    EXPECT_FALSE(in.open(1000) || in.open(1000) || out.open(1000) || out.open(1000));
    EXPECT_EQ(changes->count(JackChanges::kClientOpened, "RtMidi"), 2) << "one of each kind has looked";
    ASSERT_TRUE(in.open(keys_number) && out.open(synth_number));
    EXPECT_FALSE(MidiIn().open(1000) || MidiOut().open(1000));
    EXPECT_EQ(changes->count(JackChanges::kClientOpened, "RtMidi"), 2) << "those that looked have the ports";
}

TEST_F(Ports, DetachingGivesTheServerItsClientsBack) {
    const MidiSynth synth;
    const MidiInClient observer;
    std::set<std::string> names;
    // A client that stayed would keep its name, and the next would be given another.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(wait_until([&] { return observer->getPortCount() == 0; }));
        ASSERT_TRUE(MidiOut().open(synth.number()));
        ASSERT_TRUE(wait_until([&] { return observer->getPortCount() == 1; }));
        names.insert(observer->getPortName(0));
        midi_detach();
    }
    EXPECT_EQ(names.size(), 1u);
}

TEST_F(Ports, DetachingClosesEveryPortBeforeAnyClient) {
    // The JACK library can crash in a client whose port is unregistered while news reaches it that another
    // client has closed, which comes some cycles after the close.
    changes.emplace();
    {
        const MidiKeyboard upper("upper keys"), lower("lower keys");
        MidiIn first, second;
        ASSERT_TRUE(first.open(upper.number()) && second.open(lower.number()));
    }
    midi_detach();
    std::string closes;  // p for a port, c for a client
    for (const JackChanges::Seen& seen : changes->seen()) {
        if (seen.change == JackChanges::kPortUnregistered) closes += 'p';
        if (seen.change == JackChanges::kClientClosed) closes += 'c';
    }
    EXPECT_THAT(closes, MatchesRegex("p{4}c{4,}")) << "two keyboards, two inputs and their clients";
}

TEST_F(Ports, AnEngineCallsNothingOfJackUntilAScriptOpensAPortAndThenWatchesTheServerUntilItIsLeft) {
    // The external makes an engine for every object and at every start, and most scripts use no MIDI.
    const MidiSynth synth;
    const int synth_number = synth.number();
    changes.emplace();
    const int asked = jack_clients_asked();
    std::vector<std::unique_ptr<Engine>> engines;
    for (int copy = 0; copy < 64; ++copy) {
        engines.push_back(std::make_unique<Engine>());
        ASSERT_TRUE(engines.back()->run("SinOsc sine => dac; 1::second => now;"));
        engines.back()->pull(64);
    }
    EXPECT_EQ(jack_clients_asked(), asked);
    EXPECT_EQ(changes->count(JackChanges::kClientOpened), 0);
    for (int copy = 0; copy < 3; ++copy) {
        Engine& engine = *engines[copy];
        engine.captured().clear();
        ASSERT_TRUE(engine.run(format("MidiOut out; <<< out.open(%d) >>>;", synth_number)));
        engine.pull(64);
        EXPECT_THAT(engine.lines(), ElementsAre("1 :(int)"));
        EXPECT_EQ(changes->count(JackChanges::kClientOpened, "Murvo MIDI watch"), copy + 1);
        engine.detach();
        EXPECT_EQ(changes->count(JackChanges::kClientClosed, "Murvo MIDI watch"), copy + 1);
    }
}

TEST_F(Ports, AnEngineStartsAndLeavesAtOnceWhileItsServerStandsStill) {
    // The external starts and leaves one at each start and stop of the sound, on the host's main thread.
    using namespace std::chrono_literals;
    const MidiKeyboard keys;
    const MidiSynth synth;
    const int keys_number = keys.number(), synth_number = synth.number();
    const auto standing_still = [&](const std::function<void()>& work) {
        // What waits for the server is held up for as long as it stands still.
        const StandStill still(jack, 3s);
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::optional<Engine> playing(std::in_place), starting;
    ASSERT_TRUE(playing->run(
        format("MidiIn in; MidiOut out; <<< in.open(%d), out.open(%d) >>>;", keys_number, synth_number)));
    playing->pull(64);
    ASSERT_THAT(playing->lines(), ElementsAre("1 1"));
    EXPECT_LT(standing_still([&] { starting.emplace(); }), 1.0) << "murvomain";
    EXPECT_LT(standing_still([&] { playing->detach(); }), 1.0) << "all_detach";
}

/// The audio thread of a host that plays live on JACK: each cycle of the server runs one step in it.
class LiveCycles {
public:
    /// `step` says whether there are more.
    explicit LiveCycles(std::function<bool()> step) : step_(std::move(step)) {
        client_ = jack_client_open("test live audio", JackNoStartServer, nullptr);
        if (!client_) throw std::runtime_error("cannot reach the JACK server");
        jack_set_process_callback(client_, cycle, this);
        jack_activate(client_);
    }
    LiveCycles(const LiveCycles&) = delete;
    ~LiveCycles() { jack_client_close(client_); }

    bool wait() const {
        return wait_until([&] { return done_.load(); });
    }
    std::chrono::duration<double> first_step() const { return first_; }
    std::chrono::duration<double> longest_step() const { return std::max(first_, longest_later_); }
    std::chrono::duration<double> longest_later_step() const { return longest_later_; }

private:
    static int cycle(jack_nframes_t, void* self) {
        auto& live = *static_cast<LiveCycles*>(self);
        if (live.done_) return 0;
        const auto start = std::chrono::steady_clock::now();
        const bool more = live.step_();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (live.steps_++ == 0) {
            live.first_ = took;
        } else {
            live.longest_later_ = std::max(live.longest_later_, took);
        }
        live.done_ = !more;
        return 0;
    }

    std::function<bool()> step_;
    int steps_ = 0;
    std::chrono::duration<double> first_{}, longest_later_{};
    std::atomic<bool> done_ = false;
    jack_client_t* client_;
};

TEST_F(Ports, OpenCloseAndRefuseInTheCyclesOfALiveServerWithoutStallingIt) {
    MidiKeyboard keys;
    MidiSynth synth;
    const int keys_number = keys.number(), synth_number = synth.number();
    MidiIn in;
    MidiOut out;
    in.quiet = out.quiet = true;
    // Before the music starts, as a script should.
    ASSERT_TRUE(in.open(keys_number) && out.open(synth_number));

    constexpr int kRounds = 200;
    int round = 0, failures = 0;
    {
        const LiveCycles live([&] {
            const bool opened = in.open(keys_number) && out.open(synth_number);
            const bool closed = in.close() && out.close();
            const bool refused = !in.open(1000) && !out.open(1000);
            failures += !(opened && closed && refused);
            return ++round < kRounds;
        });
        ASSERT_TRUE(live.wait());
        // A client made or closed there waits for a cycle of the server that cannot come: the server's whole
        // time-out on this synchronous one.
        EXPECT_LT(live.longest_step().count(), 0.5);
    }
    EXPECT_EQ(failures, 0);
    // Playing takes cycles of the server, in which the news that the live client has closed comes to all
    // before any port closes.
    ASSERT_TRUE(in.open(keys_number));
    EXPECT_TRUE(wait_until([&] {
        keys.play({0x90, 60, 100});
        return !in.empty();
    }));
}

/// On a live server of either kind.
class LivePorts : public testing::TestWithParam<JackServer::Kind> {
protected:
    ~LivePorts() override { midi_detach(); }

    bool synchronous() const { return GetParam() == JackServer::kSynchronous; }

    JackServer jack{44100, 256, GetParam()};
    std::optional<JackChanges> changes;
};

TEST_P(LivePorts, AFirstOpenInACycleWorksOnAnOrdinaryServerAndFailsAtOnceOnASynchronousOne) {
    // A synchronous server waits in each cycle for the live client, and so for a client that it makes.
    const CapturedOutput printed;
    MidiKeyboard keys;
    MidiSynth synth;
    const int keys_number = keys.number(), synth_number = synth.number();
    changes.emplace();
    MidiIn in, quiet_in;
    MidiOut out, quiet_out;
    quiet_in.quiet = quiet_out.quiet = true;

    constexpr int kRounds = 10;
    int round = 0, opened = 0;
    {
        const LiveCycles live([&] {
            opened += in.open(keys_number) + out.open(synth_number);
            opened += quiet_in.open(keys_number) + quiet_out.open(synth_number);
            return ++round < kRounds;
        });
        ASSERT_TRUE(live.wait());
        if (synchronous()) {
            // The first waits as long as a client could take to start, and finds that none can.
            EXPECT_LT(live.first_step().count(), 2.5);
            EXPECT_LT(live.longest_later_step().count(), 0.1);
        }
    }
    const auto reports = [&](const std::string& line) {
        return std::ranges::count(split_lines(printed.err()), "[murvo]: " + line);
    };
    const int rtmidi_clients = changes->count(JackChanges::kClientOpened, "RtMidi");
    if (synchronous()) {
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(rtmidi_clients, 0);
        EXPECT_EQ(reports(format("MidiIn: couldn't open MIDI port %d...", keys_number)), kRounds);
        EXPECT_EQ(reports(format("MidiOut: couldn't open MIDI port %d...", synth_number)), kRounds);
    } else {
        EXPECT_EQ(opened, 4 * kRounds);
        EXPECT_EQ(rtmidi_clients, 2);
    }
    // Playing takes cycles of the server, in which the news that the live client has closed comes to all
    // before any port closes.
    ASSERT_TRUE(in.open(keys_number) && out.open(synth_number));
    EXPECT_TRUE(wait_until([&] {
        keys.play({0x90, 60, 100});
        return !in.empty();
    }));
    EXPECT_TRUE(synth.wait_for_connection([&] { out.send(kProbe); }));
}

std::string kind_name(const testing::TestParamInfo<JackServer::Kind>& kind) {
    switch (kind.param) {
    case JackServer::kSynchronous: return "Synchronous";
    case JackServer::kOrdinary: return "Ordinary";
    case JackServer::kRealTime: return "RealTime";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Servers, LivePorts,
                         testing::Values(JackServer::kSynchronous, JackServer::kOrdinary,
                                         JackServer::kRealTime),
                         kind_name);

class OrdinaryPorts : public testing::Test {
protected:
    ~OrdinaryPorts() override { midi_detach(); }

    JackServer jack{44100, 256, JackServer::kOrdinary};
};

TEST_F(OrdinaryPorts, ACycleCancelledWhileItOpensAPortEndsOnceThePortIsOpen) {
    // JACK cancels the process thread of a client that closes, wherever that thread is. Inside the JACK
    // library, the unwinding would end the process.
    MidiKeyboard keys;
    const int keys_number = keys.number();
    MidiIn in;
    std::atomic<bool> opening = false;
    {
        const LiveCycles live([&] {
            opening = true;
            in.open(keys_number);
            return false;
        });
        ASSERT_TRUE(wait_until([&] { return opening.load(); }));
        // Making the port's client takes this server two of its time-outs of half a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(in.good());
    EXPECT_TRUE(wait_until([&] {
        keys.play({0x90, 60, 100});
        return !in.empty();
    }));
}

/// On an ordinary server, with real-time scheduling and without.
class OrdinaryServers : public testing::TestWithParam<JackServer::Kind> {
protected:
    ~OrdinaryServers() override { midi_detach(); }

    JackServer jack{44100, 256, GetParam()};
};

TEST_P(OrdinaryServers, OneThatStandsStillDuringAFirstOpenInACycleLetsEveryLaterOpenWork) {
    // While it stands still it runs no cycle, as a synchronous server runs none while the caller waits. But
    // it goes on afterwards.
    using namespace std::chrono_literals;
    for (const std::chrono::milliseconds stall : {20ms, 500ms}) {
        const std::string stall_name = std::to_string(stall.count()) + " ms";
        const MidiKeyboard first("first keys " + stall_name), later("later keys " + stall_name);
        const MidiSynth synth("synth " + stall_name);
        const int first_number = first.number(), later_number = later.number(), synth_number = synth.number();
        MidiIn in, other;
        MidiOut out;
        in.quiet = out.quiet = true;
        StillPoint first_open(jack);
        bool opened_while_still = false;
        int round = 0, later_failures = 0;
        {
            const LiveCycles live([&] {
                if (round == 0) {
                    first_open.reach();
                    opened_while_still = in.open(first_number) && out.open(synth_number);
                } else {
                    // Each of these but the first two needs a new client, as `other` does in the first round.
                    const bool opened =
                        other.open(later_number) && in.open(first_number) && out.open(synth_number);
                    later_failures += !opened;
                }
                return ++round < 10;
            });
            ASSERT_TRUE(first_open.stand_still(stall)) << stall_name;
            ASSERT_TRUE(live.wait());
        }
        EXPECT_EQ(later_failures, 0) << stall_name;
        if (stall < 50ms) {
            EXPECT_TRUE(opened_while_still) << "a short stall costs a first open nothing";
        }
    }
}

/// An engine copy whose blocks a host computes in the cycles of a JACK server, as murvo-host does.
class EngineOnLiveCycles {
public:
    /// Each cycle computes its own length of sound, and first runs `before`, if given.
    explicit EngineOnLiveCycles(Engine& engine, std::function<void()> before = {})
        : live_([&engine, before = std::move(before)] {
              if (before) before();
              engine.pull(256);
              return true;
          }) {}

private:
    LiveCycles live_;
};

TEST_P(OrdinaryServers, AScriptOpensPortsAtItsFirstTryOnAServerThatCameBackAndNoneInACycleOfTheOneThatWent) {
    // After the loss of a server, the JACK library frees every client of it at the first new client that
    // anything in the process asks for: even a client whose process thread is in the middle of a cycle.
    if (MURVO_THREAD_SANITIZER) {
        GTEST_SKIP() << "the JACK library's threads report the loss through a buffer whose guards the thread "
                        "sanitizer cannot see";
    }
    Engine engine;
    for (int round = 0; round < 3; ++round) {
        if (round > 0) jack.start();
        const MidiKeyboard keys;
        const MidiSynth synth;
        const int keys_number = keys.number(), synth_number = synth.number();
        engine.captured().clear();
        ASSERT_TRUE(engine.run(format(R"(
            MidiIn in, other; MidiOut out;
            <<< "opened", in.open(%d), out.open(%d) >>>;
            <<< "waiting", "" >>>;
            while (in.good()) {}
            <<< "gone", other.open(%d), out.good() >>>;)",
                                      keys_number, synth_number, keys_number)));
        {
            // The host connects its audio to the server that runs now.
            const EngineOnLiveCycles host(engine);
            ASSERT_TRUE(wait_until([&] { return engine.printed("waiting"); })) << engine.output();
            const int asked = jack_clients_asked();
            jack.stop();
            ASSERT_TRUE(wait_until([&] { return engine.printed("gone"); })) << engine.output();
            EXPECT_EQ(jack_clients_asked(), asked) << "round " << round;
        }
        EXPECT_THAT(engine.lines(), AllOf(Contains("opened 1 1"), Contains("gone 0 0"))) << "round " << round;
    }
}

TEST_P(OrdinaryServers, AScriptThatRetriesGetsItsPortsOnceTheServerHasStoodStillDuringAnOpen) {
    // A server stands still while the machine is too busy to run it, here as if stopped. As murvo-host does,
    // the engine starts on another thread before its blocks are computed in the server's cycles.
    using namespace std::chrono_literals;
    const MidiKeyboard keys;
    const MidiSynth synth;
    const int keys_number = keys.number(), synth_number = synth.number();
    struct Stall {
        std::chrono::milliseconds length;
        /// Whether it comes during the script's first open, or during a later one that needs a client.
        bool first;
    };
    for (const Stall stall : {Stall{100ms, true}, Stall{500ms, true}, Stall{2s, true}, Stall{500ms, false}}) {
        const std::string name = std::to_string(stall.length.count()) + " ms during the " +
                                 (stall.first ? "first open" : "second");
        Engine engine;
        ASSERT_TRUE(engine.run(format(R"(
            MidiIn in; MidiOut out; in.printerr(0); out.printerr(0);
            if (%d) { while (!in.open(%d)) 1::ms => now; <<< "first", "" >>>; 1::samp => now; }
            while (!in.good() || !out.good()) {
                if (!in.good()) in.open(%d);
                if (!out.good()) out.open(%d);
                10::ms => now;
            }
            <<< "both", "" >>>;)",
                                      !stall.first, keys_number, keys_number, synth_number)));
        StillPoint open(jack);
        {
            const EngineOnLiveCycles host(engine, [&] {
                if (stall.first || engine.printed("first")) open.reach();
            });
            ASSERT_TRUE(open.stand_still(stall.length)) << name;
            const auto went_on = std::chrono::steady_clock::now();
            while (!engine.printed("both") && std::chrono::steady_clock::now() < went_on + 5s)
                std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(engine.printed("both")) << name << "\n" << engine.output();
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, OrdinaryServers,
                         testing::Values(JackServer::kOrdinary, JackServer::kRealTime), kind_name);

TEST(InputCallback, KeepsThreeBytesAndDropsActiveSensing) {
    const auto ring = make_device_ring<MidiMsg>();
    RingReader<MidiMsg> reader(nullptr);
    reader.join(ring);
    for (Bytes bytes : {Bytes{0xFE}, Bytes{0xF0, 1, 2, 3, 0xF7}, Bytes{0x90, 0xFE, 0xFE}}) {
        MidiInManager::cb_midi_input(0, &bytes, ring.get());
    }
    std::vector<MidiMsg> received;
    for (MidiMsg message; reader.recv(message);) received.push_back(message);
    EXPECT_THAT(received, ElementsAre(MidiMsg(0xF0, 1, 2), MidiMsg(0x90, 0xFE, 0xFE)));
}

TEST(NoMidiSystem, OpeningFailsWithItsLine) {
    const WithoutJack no_jack;
    const CapturedOutput printed;
    EXPECT_FALSE(MidiIn().open(999));
    EXPECT_THAT(printed.err(), HasSubstr("MidiIn: couldn't open MIDI port 999...\n"));
}

TEST(NoMidiSystem, AThreadCancelledWhileTheJackLibraryAnswersEndsAfterwards) {
    // The JACK library catches the unwinding of a cancelled thread in its own calls, which ends the process.
    // Its process threads may be cancelled anywhere; others wait for a cancellation point.
    const WithoutJack slow_jack(std::chrono::milliseconds(200));
    const CapturedOutput printed;
    const std::function<void()> operations[] = {[] { MidiIn().open(0); }, [] { MidiOut().open(0); },
                                                probeMidiIn};
    for (const std::function<void()>& operation : operations) {
        for (const int cancel_type : {PTHREAD_CANCEL_DEFERRED, PTHREAD_CANCEL_ASYNCHRONOUS}) {
            struct Shared {
                const std::function<void()>& operation;
                int cancel_type;
                std::atomic<bool> working = false;
            } shared{operation, cancel_type};
            const auto body = [](void* data) -> void* {
                auto& shared = *static_cast<Shared*>(data);
                pthread_setcanceltype(shared.cancel_type, nullptr);
                shared.working = true;
                shared.operation();
                for (;;) pthread_testcancel();
            };
            pthread_t thread;
            ASSERT_EQ(pthread_create(&thread, nullptr, body, &shared), 0);
            while (!shared.working) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pthread_cancel(thread);
            pthread_join(thread, nullptr);
        }
    }
    EXPECT_EQ(std::ranges::count(split_lines(printed.err()), "[murvo]: MidiIn: couldn't open MIDI port 0..."),
              2);
}

}  // namespace
}  // namespace murvo::test
