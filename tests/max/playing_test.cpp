// The built external with the built engine: audio, bangs, lists, inlet values and restarts.

#include <thread>

#include "max/fixture.h"
#include "support/wait.h"

namespace murvo::max {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;

// Plays scripts on the built engine and checks the frames, the info messages and the reports that
// come out. A test calls start(), then run() to put a script in buffer 0 and bang it, then
// process() for each vector of audio. What box sends out gathers in info as text: a list arrives
// during process(), a bang only once the patcher's deferred queue has run.
struct Playing : MaxTest {
    Playing() {
        box->on_outlet = [this](Atoms atoms) { info.push_back(format_atoms(atoms)); };
    }

    /// Starts signal processing, and takes the silent vector with which an engine begins.
    void start(std::vector<Box*> boxes = {}, int rate = kRate) {
        patcher.start_dsp(rate, kVector);
        if (boxes.empty()) boxes = {box};
        // With 1 on both inputs, a vector that was merely passed through would show up as 1
        // instead of 0.
        for (Box* started : boxes) EXPECT_THAT(process(started, 1, 1), Each(0.0f));
    }

    // Only for scripts that compile, since a report of any kind fails the test here.
    void run(Box* target, const std::string& text) {
        type(target, 0, text);
        EXPECT_EQ(send(target, "bang"), Lines{});
    }

    /// Computes one vector of steady input, and returns its last frame.
    static std::vector<float> process(Box* target, float left = 0, float right = 0) {
        std::vector<float> frames;
        for (int i = 0; i < kVector; ++i) frames.insert(frames.end(), {left, right});
        target->process(frames);
        return {frames.end() - kChannels, frames.end()};
    }

    // The day-long wait keeps the script from ending, so the level holds for as long as a test
    // listens.
    static std::string steady(const std::string& level) {
        return "Step s => dac; " + level + " => s.next; 1::day => now;";
    }

    Box* box = create("murvo~ 2 2");
    Lines info;
};

TEST_F(Playing, AudioGoesFromTheInletsToTheOutlets) {
    const std::string crossed = "adc.left => dac.right; adc.right => dac.left; 1::day => now;";
    box->connect_signal(0);
    box->connect_signal(1);
    start();
    EXPECT_EQ(window(), Lines{});
    run(box, crossed);
    std::vector<float> frames(kChannels * kVector);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = i / 64.0f;
    box->process(frames);
    // Frames are interleaved, left at even and right at odd places, so i ^ 1 is the other channel
    // of the same frame: sample 6 must hold what went in as sample 7. Division by 64 is exact in a
    // float, which allows a strict comparison.
    for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(frames[i], (i ^ 1) / 64.0f) << i;

    box->connect_signal(0, false);
    start();
    run(box, crossed);
    // The right input of 0.25 leaves on the left, while the 0.5 at the disconnected left inlet
    // counts as silence.
    EXPECT_THAT(process(box, 0.5, 0.25), ElementsAre(0.25f, 0.0f));
}

TEST_F(Playing, AListLeavesAtOnceAndTheBangAfterIt) {
    start({}, 48000);
    run(box,
        "MaxBang b; MaxMessage m; b.bangout(1); b.bangout(1);"
        "m.floatout(1); m.floatout(-0.5); m.floatout(second / samp);");
    box->set_disabled(true);
    process(box);
    EXPECT_EQ(info, Lines{});

    box->set_disabled(false);
    process(box);
    // The script ran only once the object was enabled again. Its three floats leave as one list,
    // and second / samp shows that the rate of 48000 reached the engine.
    EXPECT_EQ(info, Lines{"1.0 -0.5 48000.0"});
    process(box);
    patcher.run_deferred();
    EXPECT_EQ(info, (Lines{"1.0 -0.5 48000.0", "bang"}));
}

TEST_F(Playing, InletValuesLastUntilTheNextStart) {
    const std::string report =
        "MaxInlet i; MaxMessage m; m.floatout(i.inletval(1)); m.floatout(i.inletval(2));";
    // Inlets 0 and 1 carry audio, so inlet 3 is inletval(2). This 9 comes before the start and is
    // lost, hence 5.0 0.0 in the first report.
    send(box, "9", 3);
    start();
    send(box, "5", 2);
    run(box, report);
    process(box);
    send(box, "0.25", 3);
    run(box, report);
    process(box);
    start();
    run(box, report);
    process(box);
    EXPECT_EQ(info, (Lines{"5.0 0.0", "5.0 0.25", "0.0 0.0"}));
}

TEST_F(Playing, AScriptThatDoesNotCompileDisturbsNothing) {
    start();
    run(box, steady("0.5"));
    EXPECT_EQ(send(box, "text nonsense => here;"), Lines{"error: problem parsing Murvo script"});
    EXPECT_THAT(printed.err(), HasSubstr("[max-msp]:line(1)"));
    EXPECT_THAT(process(box), Each(0.5f));
}

TEST_F(Playing, TwoObjectsShareNothing) {
    Box* other = create("murvo~ 2 2");
    start({box, other});
    run(box, "public class Mine {} MaxInlet i;" + steady("i.inletval(1)"));
    run(other, "MaxInlet i; MaxBang b; b.bangout(1);" + steady("i.inletval(1) - 0.25"));
    send(box, "0.5", 2);
    // The other object's inletval(1) is still 0, which gives 0 - 0.25. Had the 0.5 sent to box
    // reached it, the level would be 0.25.
    EXPECT_THAT(process(other), Each(-0.25f));
    EXPECT_THAT(process(box), Each(0.5f));
    EXPECT_EQ(send(box, "text Mine m;"), Lines{});
    EXPECT_EQ(send(other, "text Mine m;"), Lines{"error: problem parsing Murvo script"});
    EXPECT_EQ(info, Lines{});
}

TEST_F(Playing, EachOfAHundredStartsBringsAFreshEngine) {
    for (int round = 1; round <= 100; ++round) {
        start();
        ASSERT_THAT(process(box), Each(0.0f));
        send(box, "var 1 " + std::to_string(round));
        run(box, "public class Once {}" + steady("$1 / 128"));
        ASSERT_THAT(process(box), Each(round / 128.0f));
        // Stopping after odd rounds only makes the starts alternate between a stopped host and one
        // that is still playing.
        if (round % 2) patcher.stop_dsp();
    }
}

TEST_F(Playing, AnEngineThatIsLeftBehindCompletesItsFiles) {
    const auto record = [&](const std::string& name) {
        run(box, '"' + name + R"(" => string name;
            FileIO f; f.open(name, FileIO.WRITE); f <= "take";
            WvOut out => blackhole; name => out.rawFilename;
            10::samp => now;
            0 => out.record;
            1::day => now;)");
        // This vector carries the script past its ten samples and into the long wait, with neither
        // file closed by the script itself.
        process(box);
    };
    const auto expect_complete = [](const std::string& name) {
        EXPECT_EQ(test::read_file(name), "take") << name;
        EXPECT_EQ(test::read_file(name + ".raw").size(), 10 * sizeof(int16_t)) << name;
    };
    start();
    record("restarted");
    start();
    expect_complete("restarted");
    record("freed");
    patcher.remove(box);
    expect_complete("freed");
}

TEST_F(Playing, TheMainThreadWorksWhileTheAudioThreadPlays) {
    // The thread is stopped and joined when this local is destroyed, before the fixture frees the
    // box it plays.
    const std::jthread audio([&](const std::stop_token& stop) {
        for (; !stop.stop_requested(); std::this_thread::yield()) process(box);
    });
    for (size_t round = 1; round <= 5; ++round) {
        patcher.start_dsp(kRate, kVector);
        run(box, "MaxInlet i; MaxBang b; while (i.inletval(1) == 0) 1::samp => now; b.bangout(1);");
        send(box, "1", 2);
        // The bang is added to info by run_deferred() on this thread, so info needs no lock. A
        // list would be added from the audio thread and race with info.size().
        ASSERT_TRUE(test::wait_until([&] {
            patcher.run_deferred();
            return info.size() == round;
        }));
    }
}

}  // namespace
}  // namespace murvo::max
