// MIDI on a JACK server that is stopped while engines come and go: what they keep, and for how long.
#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <string>

#include "base/util_string.h"
#include "lib/midi/midiio_rtmidi.h"
#include "midi/midi_peer.h"
#include "support/engine.h"
#include "support/jack_server.h"
#include "support/process_state.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;

/// On an ordinary server, with real-time scheduling and without.
class StoppedServers : public testing::TestWithParam<JackServer::Kind> {
protected:
    /// The ports must close while the server still runs, and before `changes` does.
    ~StoppedServers() override { midi_detach(); }

    JackServer jack{44100, 256, GetParam()};
    std::optional<JackChanges> changes;
};

TEST_P(StoppedServers, KeepNothingOfTheEnginesLeftMeanwhileOnceTheyGoOn) {
    // A host may start and leave engine copies while the server is stopped, or use its own engine again,
    // and each first open there waits for a watch that cannot start until the server goes on.
    constexpr int kRounds = 4;
    const MidiKeyboard keys;
    const MidiSynth synth;
    const int keys_number = keys.number(), synth_number = synth.number();
    changes.emplace();
    const std::string opening =
        format("MidiIn in; MidiOut out; in.printerr(0); out.printerr(0); <<< in.open(%d), out.open(%d) >>>;",
               keys_number, synth_number);
    for (const bool copies : {true, false}) {
        const std::string name = copies ? "engine copies" : "the test's own engine";
        // The rounds begin without a watch in use by the test's own engine. The one that the keyboard and
        // the synth use stays with them.
        midi_detach();
        const size_t threads = threads_of_process();
        const int watches = changes->still_open("Murvo MIDI watch");
        std::optional<StandStill> still(std::in_place, jack, std::chrono::seconds(60));
        // With the thread that lets the server go on.
        const size_t standing = threads_listed();
        size_t most_threads = 0;
        for (int round = 0; round < kRounds; ++round) {
            if (copies) {
                Engine engine;
                ASSERT_TRUE(engine.run("MidiIn in; in.printerr(0); <<< in.open(" +
                                       std::to_string(keys_number) + ") >>>;"));
                engine.pull(64);
                EXPECT_THAT(engine.lines(), ElementsAre("0 :(int)")) << name;
            } else {
                MidiIn in;
                in.quiet = true;
                EXPECT_FALSE(in.open(keys_number)) << name;
                midi_detach();
            }
            most_threads = std::max(most_threads, threads_listed());
        }
        still.reset();
        if (!copies) {
            EXPECT_LE(most_threads, standing + 1) << "a new watch waits for the one still starting";
        }
        EXPECT_TRUE(wait_until([&] { return threads_listed() <= threads; }))
            << name << ": " << threads << " threads before, " << threads_listed() << " after";
        EXPECT_EQ(changes->still_open("Murvo MIDI watch"), watches) << name;

        // Every later open works.
        if (copies) {
            Engine engine;
            ASSERT_TRUE(engine.run(opening));
            engine.pull(64);
            EXPECT_THAT(engine.lines(), ElementsAre("1 1")) << name;
        } else {
            MidiIn in;
            MidiOut out;
            EXPECT_TRUE(in.open(keys_number) && out.open(synth_number)) << name;
        }
    }
}

std::string kind_name(const testing::TestParamInfo<JackServer::Kind>& kind) {
    return kind.param == JackServer::kRealTime ? "RealTime" : "Ordinary";
}

INSTANTIATE_TEST_SUITE_P(Servers, StoppedServers,
                         testing::Values(JackServer::kOrdinary, JackServer::kRealTime), kind_name);

}  // namespace
}  // namespace murvo::test
