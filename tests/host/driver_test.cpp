/*
 * Tests the audio driver from both of its sides, mostly without a device. HostPull stands in for a
 * host that pulls the linked engine, and Driver plays both the machine that writes samples and the
 * stream that calls back for them. The driver keeps its state in static members, so settings are
 * put back after a test and each call builds on the ones before it. The remaining tests cover the
 * watchdog, sample buffers, range mapping and the listing of devices.
 */
#include <gmock/gmock.h>
#include <sched.h>

#include <numeric>

#include "base/murvo_errmsg.h"
#include "host/audio/audio_buffer.h"
#include "host/audio/bbq.h"
#include "host/audio/device_list.h"
#include "host/audio/range_mapper.h"
#include "host/audio/watchdog.h"
#include "host/engine.h"
#include "support/captured_output.h"
#include "support/jack_server.h"
#include "support/linked_engine.h"
#include "support/restore.h"
#include "support/wait.h"

namespace murvo::test {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using Block = std::vector<float>;

constexpr unsigned kFrames = 4;

Block ramp(size_t samples, float first = 1) {
    Block block(samples);
    std::iota(block.begin(), block.end(), first);
    return block;
}

/// Keeps the engine's threads at the priority they were started with, for as long as it lives.
class PrioritiesLeftAlone {
public:
    // kept_ is initialised before this body runs, so it holds the old value and not INT32_MAX.
    PrioritiesLeftAlone() { Murvo_VM::our_priority = INT32_MAX; }

private:
    const Restore<std::atomic<int32_t>> kept_{Murvo_VM::our_priority};
};

/// Gives the driver back the settings that a machine or a test gave it, which would outlive them.
class DriverSettingsKept {
    const Restore<unsigned> rate_{Digitalio::m_sampling_rate}, block_{Digitalio::m_buffer_size},
        buffers_{Digitalio::m_num_buffers}, dac_{Digitalio::m_dac_n}, adc_{Digitalio::m_adc_n},
        outputs_{Digitalio::m_num_channels_out}, inputs_{Digitalio::m_num_channels_in};
    const Restore<bool> blocking_{Digitalio::m_block};
};

/// A machine that passes its input through.
void start_pass_through(const Audio_Settings& audio = {.buffer_size = kFrames}) {
    start_engine({.audio = audio});
    g_vm->spork(*compile_text(*g_compiler, "", "adc => dac; 1::day => now;"), nullptr);
}

Block pull(Block block) {
    // The same memory is input and output, and the frame count comes from the output channels: 20
    // samples with 4 channels are 5 frames. With fewer inputs, the caller packs the input at the
    // front.
    Digitalio::cb2(block.data(), block.size() / Digitalio::m_num_channels_out, *g_vm);
    return block;
}

/// The engine linked into this program, pulled by the test in the place of a host. It is stopped again, and
/// the host's buffers and priority are given back, when the test ends.
struct HostPull : testing::Test {
    const PrioritiesLeftAlone priorities_;
    const DriverSettingsKept settings_;
    const Restore<float*> extern_in_{Digitalio::m_extern_in}, extern_out_{Digitalio::m_extern_out};
    // Declared last and so destroyed first: the engine stops before the buffers, settings and
    // priority are given back.
    const StopsEngine stops_;
};

TEST_F(HostPull, OverrunsRepeatTheLastBlockUntilTheCountHasFallen) {
    start_pass_through();
    EXPECT_EQ(pull(ramp(8)), ramp(8));
    for (int i = 0; i < 6; ++i) Digitalio::note_overrun(i % 2);
    // After six overruns, two pulls repeat the first block while the count goes to 6 and 3; the
    // third leaves 2 and plays its own input.
    for (const unsigned left : {6, 3}) {
        EXPECT_EQ(pull(ramp(8, 20)), ramp(8));
        EXPECT_EQ(Digitalio::m_xrun, left);
    }
    EXPECT_EQ(pull(ramp(8, 30)), ramp(8, 30));
    EXPECT_EQ(Digitalio::m_xrun, 2u);
    // Two of the four pulls ran the machine, so its clock is at 2 * 4 = 8 frames; a repeated block
    // takes no time.
    EXPECT_EQ(g_vm->shreduler().now_system, 2 * kFrames);
}

TEST_F(HostPull, AStoppedMachineIsSilentAndTheHostGetsCopies) {
    start_pass_through();
    Block in(8), out(8);
    Digitalio::m_extern_in = in.data();
    Digitalio::m_extern_out = out.data();
    pull(ramp(8));
    EXPECT_EQ(out, ramp(8));
    g_vm->stop();
    EXPECT_THAT(pull(ramp(8, 20)), Each(0));
    EXPECT_EQ(in, ramp(8, 20));
    EXPECT_THAT(out, Each(0));
}

TEST_F(HostPull, NarrowInputIsNotOverwrittenByTheOutputOfALongCall) {
    start_pass_through({.buffer_size = 2, .dac_channels = 4, .adc_channels = 2});
    // Five frames are two and a half blocks. Input frame 2 sits at samples 4 and 5, where output
    // frame 1 goes, so the first block's output would destroy it unless the input is saved first.
    // Frame 3 shows 7 at block[12].
    Block block = ramp(10);
    block.resize(20);
    block = pull(block);
    for (size_t frame = 0; frame < 5; ++frame) EXPECT_EQ(block[4 * frame], 2 * frame + 1);
}

TEST(Watchdog, LowersAStalledAudioThreadAndRaisesItAgain) {
    const CapturedOutput output;
    const Restore level(g_loglevel);
    const Restore timeout(g_watchdog_timeout);
    const DriverSettingsKept settings;
    const StopsEngine stops;
    start_pass_through();
    EM_setlog(LOG_SEVERE);
    EXPECT_FALSE(Digitalio::watchdog_stop());
    // Where the process may not set a priority, reaches() checks the log lines alone.
    const bool privileged = Murvo_VM::set_priority(1, nullptr);
    const auto reaches = [&](int priority, const char* line) {
        sched_param parameters;
        sched_getparam(0, &parameters);
        return (!privileged || parameters.sched_priority == priority) &&
               output.err().find(line) != std::string::npos;
    };

    g_do_watchdog = true;
    g_watchdog_timeout = 0.1;
    // This pull starts the watchdog, which is why the explicit start after it returns false.
    pull(ramp(8));
    EXPECT_FALSE(Digitalio::watchdog_start());
    // Nothing is pulled while this waits, so the stall lasts until the watchdog lowers the thread
    // to 10. The next wait pulls in each poll, which brings it back to 85.
    EXPECT_TRUE(wait_until([&] { return reaches(10, "counter-measure activating..."); }));
    EXPECT_TRUE(wait_until([&] { return pull(ramp(8)), reaches(85, "real-time watchdog resting..."); }));

    stop_engine();
    EXPECT_THAT(output.err(), HasSubstr("stopping real-time watch dog process..."));
    EXPECT_FALSE(g_do_watchdog);
}

TEST(Watchdog, TheClockMovesOnlyWhenItIsUpdated) {
    const double first = get_current_time(true);
    EXPECT_NEAR(first, std::time(nullptr), 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(get_current_time(false), first);
    EXPECT_GT(get_current_time(true), first);
}

/// The driver alone, with the test in the place of both the machine and the stream.
struct Driver : testing::Test {
    void open(bool blocking) {
        bbq.configure({.buffer_size = kFrames, .blocking = blocking});
        ASSERT_TRUE(bbq.open());
        ASSERT_TRUE(bbq.prepare());
        bbq.start();
    }

    // The default samples are 9, which no expected output holds, so one that the callback leaves
    // alone shows up.
    static Block callback(Block block = Block(8, 9)) {
        Digitalio::cb(block.data(), block.size() / 2);
        return block;
    }

    const PrioritiesLeftAlone priorities_;
    const DriverSettingsKept settings_;
    BBQ bbq;
};

TEST_F(Driver, ThereIsOneAndItsOwnerFreesIt) {
    open(false);
    {
        // The second must neither change the first one's block size to 999 nor free its buffers
        // when it goes at the end of this scope.
        BBQ second;
        second.configure({.buffer_size = 999});
        EXPECT_FALSE(second.open());
    }
    EXPECT_EQ(Digitalio::m_buffer_size, kFrames);
    EXPECT_TRUE(Digitalio::m_init && Digitalio::m_start);
    EXPECT_FALSE(Digitalio::tick());
    EXPECT_TRUE(bbq.digi_out().stop() && bbq.digi_in().stop());
    EXPECT_FALSE(Digitalio::m_start);
    bbq.close();
    EXPECT_EQ(Digitalio::m_buffer_in.capacity() + Digitalio::m_buffer_out.capacity(), 0u);
    EXPECT_TRUE(bbq.open());
}

TEST_F(Driver, EveryFormOfTickTurnsTheBlockOver) {
    open(false);
    DigitalOut& out = bbq.digi_out();
    const Block samples = ramp(4, 10);
    out.tick_out(1);
    out.tick_out(2, 3);
    out.tick_out(samples.data(), 0);
    out.tick_out(samples.data() + 2, 2);
    // Seven samples precede this call, so 4 fills the eighth place and 5 starts the next block,
    // overwriting the 1.
    out.tick_out(4, 5);
    EXPECT_THAT(Digitalio::m_buffer_out, ElementsAre(5, 2, 3, 10, 11, 12, 13, 4));

    DigitalIn& in = bbq.digi_in();
    std::ranges::copy(ramp(8), Digitalio::m_buffer_in.begin());
    EXPECT_EQ(in.tick(), 1);
    // The first tick took the whole block, so this new content is heard only after 2 to 8 have
    // been read, as the closing 20.
    std::ranges::copy(ramp(8, 20), Digitalio::m_buffer_in.begin());
    Block got(8);
    // A count of 0 gives one frame of two samples. A plain 0 would also match the overload that
    // takes two pointers.
    in.tick_in(&got[0], size_t{0});
    in.tick_in(&got[2], 4);
    in.tick_in(&got[6], &got[7]);
    EXPECT_THAT(got, ElementsAre(2, 3, 4, 5, 6, 7, 8, 20));
}

TEST_F(Driver, ABlockingMachineFadesInAfterTheWarmUpAndIsFreedByAStop) {
    open(true);
    const std::jthread machine([&] {
        for (float level = 8; !Digitalio::m_end; level += 8) bbq.write(Block(8, level).data(), kFrames);
    });
    const auto next_block = [] {
        EXPECT_TRUE(wait_until([] { return Digitalio::m_out_ready.load(); }));
        return callback();
    };
    EXPECT_THAT(next_block(), Each(0));
    EXPECT_THAT(next_block(), Each(0));
    // The first block written has level 8, and sample i of it is scaled by i / 8, which gives 0 to
    // 7. The blocks after it pass at full level.
    EXPECT_EQ(next_block(), ramp(8, 0));
    EXPECT_THAT(next_block(), Each(16));
    EXPECT_THAT(next_block(), Each(24));
    // Ends the machine's loop; without it the jthread's destructor would wait for ever.
    bbq.end();
    EXPECT_THAT(callback(), Each(0));
}

TEST_F(Driver, NeitherSideOfTheHandshakeWaitsLongForALateOther) {
    open(true);
    // No machine writes, so the output is silent, but the input is kept for the reads below: the
    // second read gets the same block when no new one comes.
    EXPECT_THAT(callback(ramp(8)), Each(0));
    Block heard(8);
    for (int i = 0; i < 2; ++i) {
        bbq.read(heard.data(), kFrames);
        EXPECT_EQ(heard, ramp(8));
    }
    for (int i = 0; i < 52; ++i) EXPECT_THAT(callback(Block(20, 9)), Each(0));
}

TEST(AudioBuffer, EverySampleIsUsedAndNoneBeyond) {
    AudioBufferOut out(5);
    const Block samples = ramp(3, 3);
    EXPECT_TRUE(out.tick_out(1, 2));
    // Four do not fit in the three places left, and none of them is written: the next call still
    // has all three.
    EXPECT_FALSE(out.tick_out(samples.data(), 4));
    EXPECT_TRUE(out.tick_out(samples.data(), 3));
    EXPECT_FALSE(out.tick_out(6));
    EXPECT_TRUE(out.reset() && out.tick_out(7));
    EXPECT_THAT(Block(out.data(), out.data() + out.size()), ElementsAre(7, 2, 3, 4, 5));

    AudioBufferIn in(5);
    std::copy_n(out.data(), 5, in.data());
    Block got(5);
    EXPECT_TRUE(in.tick_in(&got[0], 3) && in.tick_in(&got[3], &got[4]));
    EXPECT_THAT(got, ElementsAre(7, 2, 3, 4, 5));
    EXPECT_EQ(in.tick(), 0);
    in.reset();
    EXPECT_EQ(in.tick(), 7);
    in.cleanup();
    EXPECT_FALSE(in.tick_in(&got[0], &got[1]));
    EXPECT_FALSE(AudioBufferOut(0).tick_out(1));
}

TEST(RangeMapper, IsALineOrTheHighEnd) {
    // 1.5 is a quarter of the way from 1 to 3, and 10 + 0.25 * (-20) = 5. The second input range
    // is too narrow to divide by, so even 99 gives the high end.
    EXPECT_FLOAT_EQ(RangeMapper(1, 3, 10, -10).map(1.5), 5);
    EXPECT_EQ(RangeMapper(0, 1e-7, 10, 20).map(99), 20);
}

TEST(Devices, ADeviceIsDescribedLineByLine) {
    CapturedOutput output;
    const auto described = [&](const RtAudio::DeviceInfo& device) {
        output.clear();
        print(device);
        std::vector<std::string> lines = split_lines(output.text());
        for (std::string& line : lines) line.erase(0, std::string("[murvo]: ").size());
        return lines;
    };
    EXPECT_THAT(described({.probed = false, .name = "%s", .sampleRates = {}}),
                ElementsAre("device name = \"%s\"", "probe [failed] ..."));
    // 0x12 is two flags, 0x2 for 16-bit integers and 0x10 for 32-bit floats.
    EXPECT_THAT(described({true, "Desk", 8, 4, 2, true, false, {44100, 96000}, 0, 0x12}),
                ElementsAre("device name = \"Desk\"", "probe [success] ...", "# output channels = 8",
                            "# input channels  = 4", "# duplex Channels = 2", "default device = YES",
                            "natively supported data formats:", "  16-bit int", "  32-bit float",
                            "supported sample rates:", "  44100 Hz", "  96000 Hz"));
    EXPECT_THAT(described({.probed = true, .name = "", .sampleRates = {}}),
                testing::IsSupersetOf({"default device = NO", "no natively supported data formats(?)!",
                                       "no supported sample rates found!"}));
}

TEST(Devices, ARealDeviceIsListedAndMustFitTheSettings) {
    const JackServer jack(44100, 256);
    const CapturedOutput output;
    const DriverSettingsKept settings;
    Digitalio::probe();
    EXPECT_THAT(output.text(), HasSubstr("[murvo]: found 1 device(s) ...\n"
                                         "[murvo]: ------( murvo -- dac1 )---------------\n"
                                         "[murvo]: device name = \"system\"\n"));
    Digitalio::m_buffer_size = 100;
    EXPECT_FALSE(AudioStream::open(nullptr));
    EXPECT_THAT(output.text(), HasSubstr("needs a buffer size of 256"));

    Digitalio::m_buffer_size = 256;
    Digitalio::m_dac_n = 2;
    EXPECT_FALSE(AudioStream::open(nullptr));
    Digitalio::m_dac_n = 1;
    ASSERT_TRUE(Digitalio::m_rtaudio = AudioStream::open(nullptr));
    Digitalio::start();
    EXPECT_TRUE(wait_until(Digitalio::tick));
    EXPECT_TRUE(Digitalio::stop());
    EXPECT_FALSE(Digitalio::tick());
    // The stream is held in a static member, so it is closed here, before the server goes at the
    // end of the test.
    Digitalio::m_rtaudio.reset();
}

}  // namespace
}  // namespace murvo::test
