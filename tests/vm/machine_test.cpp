// The machine's life cycle, its run loop and its control messages.
#include "vm/machine.h"

#include <ctime>
#include <future>
#include <random>

#include "base/murvo_errmsg.h"
#include "support/restore.h"

namespace murvo::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

// The wait of a day outlasts every run in these tests, so a shred of this code stays in the
// machine until something removes or replaces it.
constexpr const char* kSleeper = "1::day => now;";

// The steps have to come as initialize, then the compiler's type system, then synthesis, then run.
// Each refused step returns false and leaves its reason in last_error(), which is read before the
// next call can replace it.
TEST(Machine, RefusesStepsOutOfOrder) {
    {
        Murvo_VM vm(std::make_unique<Recording_IO>());
        EXPECT_FALSE(vm.initialize_synthesis());
        EXPECT_EQ(vm.last_error(), "VM initialize_synthesis() called on raw VM");
        ASSERT_TRUE(vm.initialize({}));
        EXPECT_FALSE(vm.initialize({}));
        EXPECT_EQ(vm.last_error(), "VM already initialized!");
        EXPECT_FALSE(vm.initialize_synthesis());
        EXPECT_EQ(vm.last_error(), "VM initialize_synthesis() called before type system initialized");
        EXPECT_FALSE(vm.run());
        EXPECT_EQ(vm.last_error(), "VM and/or synthesis not initialized...");
        EXPECT_FALSE(Murvo_VM::set_priority(1000, &vm));
        EXPECT_EQ(vm.last_error(), "could not set new scheduling parameters");
        EXPECT_TRUE(vm.shutdown());
        EXPECT_FALSE(vm.shutdown());
    }
    // The fixture's constructor has already gone through all the steps, including run(), because
    // its default settings are not blocking. Repeating either of the last two is therefore
    // refused.
    Machine machine;
    EXPECT_FALSE(machine.vm.initialize_synthesis());
    EXPECT_EQ(machine.vm.last_error(), "VM synthesis already initialized");
    EXPECT_FALSE(machine.vm.run());
    EXPECT_EQ(machine.vm.last_error(), "virtual machine already running...");
}

// With halt set, run() returns false when there is no shred to run and true when the last one ends
// on its way. The clock moves in both cases: 10 empty samples, then 5 with the shred, give 15, and
// the 95 samples left of the second request are not played.
TEST(Machine, HaltsWithItsLastShredAndThenOnlyKeepsTime) {
    Machine machine({.halt = true});
    EXPECT_FALSE(machine.vm.run(10));
    machine.spork("Step s => dac; 5::samp => now;");
    EXPECT_TRUE(machine.vm.run(100));
    EXPECT_EQ(machine.vm.shreduler().now_system, 15);

    // A shred added after the halt is not run: its print never shows, while the clock still goes
    // on by the full 100 samples, from 15 to 115.
    machine.spork("<<< 1 >>>;");
    EXPECT_FALSE(machine.vm.run(100));
    EXPECT_EQ(machine.vm.shreduler().now_system, 115);
    EXPECT_THAT(machine.lines(), ElementsAre());
    // Step puts out 1.0 for the five samples its shred lives, and each frame holds two channels,
    // hence ten such values in the whole recording.
    EXPECT_EQ(std::ranges::count(machine.io->output, 1.0f), 2 * 5);
}

TEST(Machine, InBlockingModeRunsUntilItHaltsAndKeepsToTheBlockLimit) {
    Machine machine({.audio = {.blocking = true}, .halt = true, .adaptive = 16});
    machine.spork("adc => dac; 0.5 => adc.gain; 100::samp => now;");
    EXPECT_TRUE(machine.vm.run());
    // The 100 samples give 200 interleaved floats. With a limit of 16 they cannot go out in one
    // run, and the longest run written is exactly that limit.
    ASSERT_EQ(machine.io->output.size(), 200u);
    EXPECT_EQ(machine.io->longest_run, 16u);
    // The gain of `adc` acts on the unit and on its channels.
    EXPECT_EQ(machine.io->output[2 * 99], 99 * 0.25f);
    EXPECT_EQ(machine.io->output[2 * 99 + 1], -99 * 0.25f);
}

// A successful abort ends only the shred in progress and the machine goes on, while stop() ends
// the run loop itself. Both are called from a second thread, since the first is held inside run()
// by a shred that never gives way.
TEST(Machine, AnotherThreadCanAbortOrStopAnEndlessShred) {
    Machine machine;
    EXPECT_FALSE(machine.vm.abort_current_shred());
    machine.spork("fun void f() {} while (true) { \"held\" + 1 => string s; f(); }");
    machine.spork("<<< 1 >>>;");
    // The abort returns false as long as no shred is executing, so the thread tries again until
    // run() has begun the endless one.
    std::jthread other([&] {
        while (!machine.vm.abort_current_shred()) std::this_thread::yield();
    });
    machine.vm.run(1);
    other.join();
    // The second shred was waiting behind the aborted one, so its output shows that the same run
    // carried on after the abort.
    EXPECT_THAT(machine.lines(), ElementsAre("1 :(int)"));

    machine.spork("<<< 2 >>>; while (true) {}");
    // Waiting for the printed 2 makes sure that the shred is already executing when the stop
    // arrives. The earlier output was cleared by lines(), and the number differs from the first
    // one, so old text cannot satisfy the search.
    other = std::jthread([&] {
        while (machine.captured.text().find("2 :(int)") == std::string::npos) std::this_thread::yield();
        machine.vm.stop();
    });
    machine.vm.run(-1);
    EXPECT_FALSE(machine.vm.is_running());
}

// Neither loop lets the clock move, so run(1) can finish its single sample only once the shred is
// gone. The thread stops asking after the first abort that returns true, so that one has to be
// enough.
TEST(Machine, OneAbortEndsALoopThatYieldsWithoutLettingTimePass) {
    Machine machine;
    for (int attempt = 0; attempt < 20; ++attempt) {
        machine.spork(attempt % 2 ? "while (true) me.yield();" : "while (true) 0::ms => now;");
        // The promise is declared before the thread, so the thread is joined before the promise is
        // destroyed at the end of each attempt.
        std::promise<void> freed;
        const std::jthread other([&] {
            while (!machine.vm.abort_current_shred()) std::this_thread::yield();
            // This keeps a failure from hanging the test. If run() has not come back after 20
            // seconds, the machine is stopped, and the check of is_running() below then fails.
            if (freed.get_future().wait_for(std::chrono::seconds(20)) != std::future_status::ready)
                machine.vm.stop();
        });
        machine.vm.run(1);
        // Must come before the thread is joined at the end of the attempt, or the thread would
        // wait out its 20 seconds and stop a healthy machine.
        freed.set_value();
        ASSERT_TRUE(machine.vm.is_running());
    }
}

TEST(Machine, VoicesThatEndTogetherAreSilencedInLinearTime) {
    Machine machine;
    machine.spork(
        "fun void voice() { Gain g => dac; day => now; } repeat (30000) spork ~ voice(); day => now;");
    // The time taken to start the voices is the yardstick for the time taken to end them, so the
    // limit does not depend on the speed of the computer. std::clock() counts processor time,
    // which leaves out waiting for other processes.
    const std::clock_t start = std::clock();
    machine.vm.run(1);
    const std::clock_t sounding = std::clock();
    // Shred 1 is the parent of all 30000 voices, and removing it takes them along, so their links
    // to dac are all undone within one message and one run.
    machine.send({.type = MSG_REMOVE, .param = 1});
    machine.vm.run(1);
    // If each voice went through the sources of dac, it would take well over ten times as long.
    EXPECT_LT(std::clock() - sounding, 5 * (sounding - start));
    EXPECT_EQ(machine.vm.m_dac->channel(0).get_num_src(), 0u);
}

TEST(Machine, RefusesCodeThatCannotFitOnItsStacks) {
    Machine machine;
    std::string values = "[0";
    // The literal gets one value more than the operand stack has slots: the leading 0 plus one for
    // each slot.
    for (size_t i = 0; i < kOperandStackBytes / sizeof(Slot); ++i) values += ",0";
    machine.spork(values + "];");
    machine.vm.run(1);
    EXPECT_THAT(machine.lines(),
                ElementsAre("[murvo](VM): Exception StackOverflow in shred[id=1:test.mz], PC=[0]"));

    // An add message names the shred before its code is refused.
    machine.send({.type = MSG_ADD, .code = &machine.compile(values + "];", "large.mz")});
    // No run is needed before reading the lines, because send() has the message processed at once.
    // The id is 1 again, as the first refused shred has left none behind.
    EXPECT_THAT(machine.lines(),
                ElementsAre("[murvo](VM): sporking incoming shred: 1 (large.mz)...",
                            "[murvo](VM): Exception StackOverflow in shred[id=1:large.mz], PC=[0]"));
}

TEST(Machine, AFilesObjectsGoWithItsShredUnlessItsPublicClassCanReachThem) {
    Machine machine;
    machine.spork(
        "\"kept\" => string word; public class Box { static Object @ held; fun string say() { return word; } "
        "}");
    // The object has two owners while this shred lives, its variable and the static member. Only
    // the static one may remain afterwards, which the count of 1 at the end confirms.
    machine.spork("Object mine @=> Box.held;");
    machine.vm.run(1);
    // The shred that made the string has ended by now, yet the method of the public class still
    // reads it, so that file's variable must have outlived its shred.
    machine.spork("<<< (new Box).say() >>>;");
    machine.vm.run(1);
    EXPECT_THAT(machine.lines(), ElementsAre("\"kept\" : (string)"));
    const Murvo_Type* box = machine.compiler.env->global()->lookup_type("Box", Climb::Outward);
    EXPECT_EQ(box->info->class_data[0].object->ref_count(), 1u);
}

TEST(Shreduler, OrdersByTimeThenArrivalThroughAnyRemovals) {
    Murvo_VM_Shreduler shreduler;
    std::vector<Ref<Murvo_VM_Shred>> shreds;
    std::vector<Murvo_VM_Shred*> expected;
    // The generator keeps its default seed, so each run of the test sees the same sequence. With
    // 500 shreds on 40 possible times, many are due together.
    std::minstd_rand random;
    while (shreds.size() < 500) shreduler.shredule(*shreds.emplace_back(new Murvo_VM_Shred), random() % 40);
    for (const Ref<Murvo_VM_Shred>& shred : shreds) {
        // About two in three are removed, from places all over the queue. The others are noted in
        // the order they arrived.
        random() % 3 ? void(shreduler.remove(*shred)) : expected.push_back(shred.get());
    }
    // The sort has to be stable: shreds with equal wake times must keep their order of arrival,
    // which is the order the queue promises.
    std::ranges::stable_sort(expected, {}, &Murvo_VM_Shred::wake_time);

    // Wake times go up to 39 and the clock stands half a sample before that, so a shred due within
    // that half sample must be handed out too.
    shreduler.now_system = 38.5;
    for (Murvo_VM_Shred* shred : expected) ASSERT_EQ(shreduler.get(), shred);
    EXPECT_EQ(shreduler.get(), nullptr);
    // The first shred was either removed or handed out above, so in both cases there is nothing
    // left to remove.
    EXPECT_FALSE(shreduler.remove(*shreds[0]));
    // The vector is the only owner left, so the queue has kept no reference through either way
    // out.
    for (const Ref<Murvo_VM_Shred>& shred : shreds) EXPECT_EQ(shred->ref_count(), 1u);
}

TEST(Messages, AddRemoveAndReplaceShredsById) {
    Machine machine;
    Murvo_VM_Code &a = machine.compile(kSleeper, "songs/a.mz"),
                  &b = machine.compile("<<< me.arg(0) >>>; new Event => now;", "b.mz");
    for (const int id : {1, 2, 3}) EXPECT_EQ(machine.send({.type = MSG_ADD, .code = &a}), id);
    machine.vm.run(44100);
    // The replacement keeps id 2. Its argument is printed only when the machine next runs, which
    // is why "x" comes after the lines of the three messages that follow.
    EXPECT_EQ(machine.send({.type = MSG_REPLACE, .param = 2, .code = &b, .args = {"x"}}), 2);
    EXPECT_EQ(machine.send({.type = MSG_REPLACE, .param = 9, .code = &b}), 0);
    EXPECT_EQ(machine.send({.type = MSG_REMOVE, .param = Murvo_Msg::kMostRecent}), 3);
    EXPECT_EQ(machine.send({.type = MSG_REMOVE, .param = 3}), 0);
    machine.vm.run(44100);
    EXPECT_EQ(machine.send({.type = MSG_STATUS}), -16);
    machine.send({.type = MSG_RESET_ID});
    // After the reset, numbering goes on from the highest shred still present: 1 and 2 are left,
    // so the next is 3.
    EXPECT_EQ(machine.send({.type = MSG_ADD, .code = &a}), 3);
    EXPECT_EQ(machine.send({.type = MSG_REMOVE, .param = 1}), 1);
    machine.send({.type = MSG_REMOVEALL});
    machine.send({.type = MSG_REMOVE, .param = Murvo_Msg::kMostRecent});
    // A message of this type prints nothing, so it has no line in the list below.
    EXPECT_EQ(machine.send({.type = 6}), -16);
    EXPECT_EQ(machine.send({.type = MSG_ADD, .code = &a}), 1);

    // The sources appear without their folder. Shred 2 is one second old at two seconds because
    // its age counts from the replacement, and it is blocked because it waits on an event instead
    // of a time.
    const std::vector<std::string> expected = {
        "[murvo](VM): sporking incoming shred: 1 (a.mz)...",
        "[murvo](VM): sporking incoming shred: 2 (a.mz)...",
        "[murvo](VM): sporking incoming shred: 3 (a.mz)...",
        "[murvo](VM): replacing shred 2 (a.mz) with 2 (b.mz)...",
        "[murvo](VM): error replacing shred: no shred with id 9...",
        "[murvo](VM): removing recent shred: 3 (a.mz)...",
        "[murvo](VM): cannot remove: no shred with id 3...",
        "\"x\" : (string)",
        "[murvo](VM): status (now == 0h0m2s, 88200.0 samps) ...",
        "    [shred id]: 1  [source]: a.mz  [spork time]: 2.00s ago",
        "    [shred id]: 2  [source]: b.mz  [spork time]: 1.00s ago (blocked)",
        "[murvo](VM): reseting shred id to 3...",
        "[murvo](VM): sporking incoming shred: 3 (a.mz)...",
        "[murvo](VM): removing shred: 1 (a.mz)...",
        "[murvo](VM): removing all (2) shreds...",
        "[murvo](VM): no shreds to remove...",
        "[murvo](VM): sporking incoming shred: 1 (a.mz)...",
    };
    EXPECT_EQ(machine.lines(), expected);
    machine.send({.type = MSG_TIME});
    // 88200 samples at 44100 a second are 2 seconds, and 2 / 60 gives 0.033333.
    EXPECT_THAT(machine.lines(), Contains("      = 0.033333 (minute)"));
}

TEST(Messages, AreAnsweredOnRequestAndRefusedWhenTheQueueIsFull) {
    Machine machine;
    const auto queue = [&](Murvo_Msg msg) {
        return machine.vm.queue_msg(std::make_unique<Murvo_Msg>(std::move(msg)));
    };
    machine.spork(kSleeper);
    const Ref<Murvo_VM_Shred> prepared = make_ref<Murvo_VM_Shred>();
    // This shred is set up by the test instead of the machine, and the message hands it over ready
    // to run in place of code.
    prepared->initialize(machine.compile("<<< now >>>; 1::day => now;", "prepared"));
    Murvo_VM_Status status;
    queue({.type = MSG_REPLACE, .param = 1, .shred = prepared, .reply = true});
    queue({.type = MSG_STATUS, .status = &status, .reply = true});
    size_t queued = 2;
    while (queue({.type = 6})) ++queued;
    // The two requests above count towards the total, so the queue took 1021 of the fillers before
    // refusing one.
    EXPECT_EQ(queued, 1023u);

    machine.vm.run(1);
    EXPECT_THAT(machine.lines(), Contains("0.000000 :(time)"));
    // One reference is the test's own and the other is held on behalf of the running machine.
    EXPECT_EQ(prepared->ref_count(), 2u);
    // Replies come back in the order the messages were queued, and only for those that asked, so
    // the fillers yield none. The value 1 is the id that the new shred took over.
    EXPECT_EQ(machine.vm.get_reply()->reply_value, 1);
    EXPECT_EQ(machine.vm.get_reply()->type, MSG_STATUS);
    EXPECT_EQ(machine.vm.get_reply(), nullptr);
    ASSERT_EQ(status.list.size(), 1u);
    EXPECT_EQ(status.list[0].name, "prepared");
}

TEST(Objects, LosingALockedOneStopsTheProcess) {
    // The locks are in effect from the start of a machine to its shut-down, which may have come before.
    const auto lose = [] {
        Murvo_VM_Object::lock_all();
        // The temporary is the object's only owner and goes at the end of this statement, while
        // the lock is still on. That ends the process, so the function is run in the child process
        // of a death test.
        make_ref<Murvo_Object>()->lock();
    };
    EXPECT_DEATH(lose(), "internal error: releasing locked VM object!");
}

TEST(Objects, AreLoggedAtTheFinestLevels) {
    Machine machine;
    machine.spork("Event e;");
    {
        // The level goes back when this block ends, so the log covers only the run, in which the
        // shred both creates its event and is freed.
        const Restore level(g_loglevel);
        EM_setlog(LOG_ALL);
        machine.vm.run(1);
    }
    EXPECT_THAT(machine.captured.text(), HasSubstr("adding 'Murvo_Event' (0x"));
    EXPECT_THAT(machine.captured.text(), HasSubstr("freeing 'Murvo_VM_Shred' (0x"));
}

}  // namespace
}  // namespace murvo::test
