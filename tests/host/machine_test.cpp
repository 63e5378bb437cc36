// The Machine library. Shred 1 is the one that keeps the engine alive, so a test's own is shred 2.

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "support/engine.h"
#include "support/files.h"
#include "support/forking.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

struct Machine : testing::Test {
    Machine() { write_file("ticker.mz", "while (true) { <<< \"tick\", me.id() >>>; 10::samp => now; }"); }

    /// What the script and the machine print during the next block.
    std::vector<std::string> lines_of(const std::string& script) {
        engine.captured().clear();
        EXPECT_TRUE(engine.run(script));
        engine.pull(64);
        return engine.lines();
    }

    TempFolder folder;
    Engine engine;
};

TEST_F(Machine, AnAddedFileGetsItsArgumentsAndOutlivesTheAdder) {
    write_file("a:b/args.mz", "1::samp => now; <<< me.args(), me.arg(0), me.arg(1) >>>;");
    EXPECT_THAT(lines_of(R"(<<< Machine.add("a\\:b/args:1:foo") >>>;)"),
                ElementsAre("[murvo](VM): sporking incoming shred: 3 (args)...", "3 :(int)", "2 1 foo"));
}

TEST_F(Machine, WhatCannotBeAddedGivesZeroAndALine) {
    write_file("bad.mz", "\nnonsense;");
    mkfifo("pipe", 0600);
    const std::pair<std::string, std::string> kCases[] = {
        {"missing", "[murvo]: cannot open file 'missing'..."},
        {"", "[murvo]: cannot open file ''..."},
        {"pipe", "[murvo]: cannot open file 'pipe'..."},
        {"/dev/zero", "[murvo]: cannot open file '/dev/zero'..."},
        {".", "[murvo]: cannot open file '.'..."},
        {"bad.mz", "[bad.mz]:line(2):"},
        {":x", "[murvo]: malformed filename with argument list..."},
        {"ticker.mz:" + std::string(502, 'x'), "[murvo]: filename + argument list is longer than 511"},
    };
    for (const auto& [path, line] : kCases) {
        const auto lines = lines_of("<<< Machine.add(\"" + path + "\") >>>;");
        EXPECT_THAT(lines.front(), StartsWith(line));
        EXPECT_THAT(lines.back(), testing::EndsWith("0 :(int)"));
    }
    EXPECT_THAT(
        lines_of("string none[0]; <<< Machine.add(none[\"a\"]), Machine.replace(1, none[\"a\"]) >>>;"),
        ElementsAre("0 0"));
}

TEST_F(Machine, ShredsAreReplacedUnderTheirIdAndRemoved) {
    write_file("quiet.mz", "1::day => now;");
    EXPECT_THAT(lines_of(R"(Machine.add("quiet") => int id;
                            <<< Machine.replace(id, "ticker"), Machine.replace(9, "ticker") >>>;
                            15::samp => now;
                            <<< Machine.remove(-1), Machine.remove(id) >>>;)"),
                ElementsAre("[murvo](VM): sporking incoming shred: 3 (quiet)...",
                            "[murvo](VM): replacing shred 3 (quiet) with 3 (ticker)...",
                            "[murvo](VM): error replacing shred: no shred with id 9...", "3 0", "tick 3",
                            "tick 3", "[murvo](VM): removing recent shred: 3 (ticker)...",
                            "[murvo](VM): cannot remove: no shred with id 3...", "3 0"));
}

TEST_F(Machine, AShredCanRemoveButNotReplaceItself) {
    EXPECT_THAT(lines_of(R"(<<< Machine.replace(me.id(), "ticker") >>>;
                            <<< "held" + 1, Machine.remove(me.id()) >>>; <<< "not reached" >>>;)"),
                ElementsAre("[murvo](VM): shreduler ERROR replacing shred 2...", "0 :(int)",
                            "[murvo](VM): removing shred: 2 (max-msp)..."));
}

TEST_F(Machine, AChildEndsWithTheParentThatItRemovesOrReplaces) {
    write_file("heir.mz", "<<< \"heir\", me.id() >>>;");
    const auto child_does = [&](const std::string& call) {
        return lines_of(
            "me.id() => int parent; fun void child() { \"held\" + 1 => string s; " + call +
            "; <<< \"not reached\" >>>; } spork ~ child(); 5::samp => now; <<< \"nor this\" >>>;");
    };
    EXPECT_THAT(child_does("Machine.replace(parent, \"heir\")"),
                ElementsAre("[murvo](VM): replacing shred 2 (max-msp) with 2 (heir)...", "heir 2"));
    EXPECT_THAT(child_does("Machine.remove(parent)"),
                ElementsAre("[murvo](VM): removing shred: 4 (max-msp)..."));
}

TEST_F(Machine, AScriptMayAddItselfToAnyDepth) {
    write_file("again.mz", R"(if (me.arg(0).length() < 300) Machine.add("again:x" + me.arg(0));
                              else <<< "last", me.id(), now >>>;)");
    EXPECT_EQ(lines_of("Machine.add(\"again:x\");").back(), "last 302 0.000000");
}

TEST_F(Machine, StatusListsTheShredsUnderTheOldNameToo) {
    const auto lines = lines_of("<<< machine.status() >>>;");
    EXPECT_THAT(lines.front(), HasSubstr("deprecated"));
    EXPECT_THAT(engine.captured().out(), HasSubstr("[shred id]: 1"));
    EXPECT_EQ(lines.back(), "-16 :(int)");
}

TEST_F(Machine, CrashEndsTheHost) {
    SKIP_WHERE_A_COPY_CANNOT_START_THREADS();
    EXPECT_DEATH(lines_of("Machine.crash();"), "crashing...");
}

}  // namespace
}  // namespace murvo::test
