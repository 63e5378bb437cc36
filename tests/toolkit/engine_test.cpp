// The toolkit inside a whole engine, where a test script cannot go.
#include "support/engine.h"

#include "support/wait.h"
#include "toolkit/sound_files.h"

namespace murvo::zil {
namespace {

using test::Engine;

// Runs whole scripts through an Engine and judges them by what comes out: a recording read back
// from disk, or the lines that the script prints. Scripts wait in samples, so a test pulls at
// least as many frames as its script waits for. The second test pulls on a thread of its own while
// the main thread detaches the engine, and the third assembles its script from a table of
// statements.
TEST(ToolkitInEngine, ComputesAndRecordsAtTheHostsRate) {
    test::TempFolder folder;
    Engine engine({.rate = 48000});
    ASSERT_TRUE(engine.run(R"(
        WaveLoop sine => WvOut out => dac;
        "special:sinewave" => sine.path;
        12000 => sine.freq;
        "take" => out.wavFilename;
        5::samp => now;)"));
    engine.pull(64);
    const Sound take = read_sound("take.wav");
    EXPECT_EQ(take.rate, 48000);
    // 48000 / 12000 is four samples a cycle, hence 0, 1, 0, -1, 0 at 16-bit full scale. The script
    // ends after 5 samples, so the other 59 pulled are not recorded.
    EXPECT_THAT(take.samples, testing::ElementsAre(0, 32767, 0, -32767, 0));
}

TEST(ToolkitInEngine, TheHostCanCompleteARecordingWhileAudioRuns) {
    test::TempFolder folder;
    Engine engine;
    ASSERT_TRUE(
        engine.run(R"(Step s => WvOut out => dac; 1 => s.next; "take" => out.wavFilename; week => now;)"));
    std::atomic<size_t> pulled = 0;
    std::jthread audio([&](std::stop_token stop) {
        while (!stop.stop_requested()) pulled += engine.pull(64).frames();
    });
    // The count grows after a block of 64 has returned, so passing 100 takes two finished blocks.
    ASSERT_TRUE(test::wait_until([&] { return pulled > 100; }));
    const size_t least = pulled;
    // The audio thread is still pulling here. The file is read straight after this call, so it
    // must be complete when the call returns.
    engine.detach();
    const Signal take = read_sound("take.wav").samples;
    // Assigning an empty jthread asks the old thread to stop and joins it.
    audio = {};

    EXPECT_GE(take.size(), least);
    EXPECT_EQ(take, Signal(take.size(), 32767));
    // A 44-byte WAV header, then two bytes for each mono sample.
    EXPECT_EQ(std::filesystem::file_size("take.wav"), 44 + 2 * take.size());
}

TEST(ToolkitInEngine, NoValueOfAnyControlStopsTheAudio) {
    // Statements on a unit `u` with a float `x`, a duration `d` and an int `n`.
    const std::pair<std::string, std::vector<std::string>> classes[] = {
        {"Delay", {"u.delay(d)", "u.max(d)"}},
        {"DelayA", {"u.delay(d)", "u.max(d)"}},
        {"DelayL", {"u.delay(d)", "u.max(d)"}},
        {"Echo", {"u.delay(d)", "u.max(d)", "u.mix(x)"}},
        {"Chorus", {"u.modFreq(x)", "u.modDepth(x)", "u.baseDelay(d)", "u.max(d, 1)", "u.max(9::samp, x)"}},
        {"PitShift", {"u.shift(x)"}},
        {"ADSR", {"u.set(x, x, x, x); u.keyOn()", "u.value(x); u.keyOff()", "u.rate(x)", "u.target(x)"}},
        {"Modulate", {"u.vibratoRate(x)"}},
        {"SubNoise", {"u.rate(n)"}},
        {"Blit", {"u.freq(x)", "u.phase(x)", "u.harmonics(n)"}},
        {"BlitSquare", {"u.freq(x)", "u.phase(x)", "u.harmonics(n)"}},
        {"WvIn", {"u.rate(x)", "u.path(\"special:aah\"); u.rate(x)"}},
        {"WaveLoop",
         {"u.addPhase(x)", "u.path(\"special:aah\"); u.rate(x)", "u.path(\"special:aah\"); u.freq(x)",
          "u.path(\"special:aah\"); u.addPhase(x); u.addPhaseOffset(x)"}},
        {"Shakers",
         {"u.which(n); u.noteOn(x)", "u.controlChange(1071, x); u.noteOn(1)",
          "u.which(3); u.noteOn(1); u.energy(x)"}},
    };
    std::string script = R"(
        0.0 => float zero;
        Step source;
        [0.0, -1.0, -3.0, -0.000000000000001, 2147483647.0, -2147483649.0, 1000000000000000000000000000000.0, 1 / zero,
         -1 / zero, zero / zero] @=> float wild[];
        for (0 => int i; i < wild.size(); i++) {
            wild[i] => float x;
            x::samp => dur d;
            x $ int => int n;
    )";
    // Each statement gets a block of its own, so every block can name its unit `u`. The loop over
    // `wild` stays open until the text appended last closes it.
    for (const auto& [name, statements] : classes) {
        for (const std::string& statement : statements) {
            script += "{ source => " + name + " u => blackhole; " + statement + "; }\n";
        }
    }
    script += R"(100::samp => now; } <<< "survived" >>>;)";

    Engine engine;
    ASSERT_TRUE(engine.run(script));
    // Ten wild values at 100 samples each need 1000 frames, so 1100 reach the final print.
    engine.pull(1100);
    EXPECT_TRUE(engine.printed("survived"));
    // The script runs 36 statements for 10 values, 360 blocks in all. Fewer than 500 lines leaves
    // no room for a message that repeats with every sample.
    EXPECT_LT(engine.lines().size(), 500u);
}

}  // namespace
}  // namespace murvo::zil
