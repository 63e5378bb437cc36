// The program murvo-host, as its user meets it.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sndfile.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include "base/sanitizers.h"
#include "support/captured_output.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/jack_server.h"
#include "support/process_state.h"
#include "support/restore.h"
#include "support/wait.h"

namespace murvo::test {
namespace {

namespace fs = std::filesystem;
using testing::AnyOf;
using testing::Each;
using testing::HasSubstr;
using testing::Not;

// Samples are interleaved, so their number is frames times channels. The defaults, a rate of 0 and
// no samples, are what read_sound() returns for a file it cannot open.
struct Sound {
    int rate = 0, channels = 0;
    std::vector<float> samples = {};
};

Sound read_sound(const char* path) {
    SF_INFO facts{};
    SNDFILE* file = sf_open(path, SFM_READ, &facts);
    if (!file) return {};
    Sound sound{facts.samplerate, facts.channels, std::vector<float>(facts.frames * facts.channels)};
    sf_readf_float(file, sound.samples.data(), facts.frames);
    sf_close(file);
    return sound;
}

void write_sound(const char* path, const Sound& sound) {
    // Floats keep values beyond 1, such as the 1.5 that the clipping test puts at the end of its
    // input. The frame count can stay 0, as libsndfile works it out from what is written.
    SF_INFO facts{0, sound.rate, sound.channels, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0, 0};
    SNDFILE* file = sf_open(path, SFM_WRITE, &facts);
    sf_write_float(file, sound.samples.data(), sound.samples.size());
    sf_close(file);
}

std::vector<std::string> host(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), built("murvo-host"));
    return arguments;
}

/// How many lines the program said in its own name.
long own_lines(const std::string& output) {
    // Counts the lines that start with the program's name, not those of the object or its scripts.
    // The tests use it to hold a failure to exactly one line of explanation.
    return std::ranges::count_if(split_lines(output),
                                 [](const std::string& said) { return said.starts_with("murvo-host:"); });
}

/// A script of exactly `length` bytes, which says when it runs. Its comment repeats `filler` as often as
/// fits.
std::string script_of_length(size_t length, std::string_view filler = "-") {
    // The code takes 36 bytes and ends in an open comment, so the length asked for must be at
    // least 36. The rest is filler inside that comment, which changes the size and not what runs.
    std::string script = "<<< \"ran\", \"\" >>>; 1::day => now; //";
    while (script.size() + filler.size() <= length) script += filler;
    // A filler of two bytes may leave one byte over, which a dash makes up, so no letter is cut in
    // half.
    script.resize(length, '-');
    return script;
}

/// Keeps a line in an open file's buffer, and says when it has.
constexpr char kNoteTaker[] = R"(
    FileIO notes; notes.open("notes.txt", FileIO.WRITE); notes <= "kept";
    <<< "playing", "" >>>;
    1::day => now;)";

// Members are built before the constructor's body runs, so steady.mz is written into the new
// temporary folder, which the tests then use by bare file names. The script plays a constant 0.25,
// which makes a single wrong sample visible.
struct MurvoHost : testing::Test {
    MurvoHost() { write_file("steady.mz", "Step s => dac; 0.25 => s.next; 1::day => now;"); }

    TempFolder folder;
};

TEST_F(MurvoHost, RendersExactlyWhatIsAskedFor) {
    // Half a second at 22050 Hz is 11025 frames, which 100 does not divide: after 110 vectors 25
    // frames remain, and the output must stop inside the last vector.
    const auto result = run_program(
        host({"steady.mz", "--out", "out.wav", "--seconds", "0.5", "--rate", "22050", "--vector", "100"}));
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("murvo~ -- Murvo music language"));
    const Sound sound = read_sound("out.wav");
    EXPECT_EQ(sound.rate, 22050);
    EXPECT_EQ(sound.samples.size(), 2 * 11025u);
    EXPECT_THAT(sound.samples, Each(0.25f));
}

TEST_F(MurvoHost, OutputLinesUpWithInputAndClips) {
    Sound input{48000, 2};
    // Left samples fall and right samples rise by 2 / 4096 a frame, so a shift of one frame or a
    // swap of the channels would show. The greatest is 1999 / 4096 = 0.488, well clear of
    // clipping.
    for (int i = 0; i < 2 * 1000; ++i) input.samples.push_back((i % 2 ? i : -i) / 4096.0f);
    input.samples.back() = 1.5f;
    write_sound("in.wav", input);
    write_file("through.mz", "adc => dac; 1::day => now;");
    // Without --seconds or --rate the output takes both from the input: 1000 frames at 48000 Hz.
    EXPECT_EQ(run_program(host({"through.mz", "--in", "in.wav", "--out", "out.wav"})).status, 0);

    input.samples.back() = 1;
    const Sound output = read_sound("out.wav");
    EXPECT_EQ(output.rate, 48000);
    // The file holds 24 bits a sample, whose greatest value is 1 - 2^-23, about 0.99999988; the
    // tolerance lets that pass for the 1 to which 1.5 is cut.
    EXPECT_THAT(output.samples, testing::Pointwise(testing::FloatNear(1e-6), input.samples));
}

TEST_F(MurvoHost, TakesMessagesAndSavesAPatchThatPlaysAgain) {
    write_file("sum.mz",
               "MaxInlet i; MaxMessage m; MaxBang b;\n"
               "m.floatout($1 + i.inletval(2)); b.bangout(1); <<< \"quoted\" >>>;\n");
    // The script runs after the lines that a rendering is given, and so finds its variable.
    const auto first = run_program(host({"sum.mz", "--inlets", "2", "--out", "a.wav", "--seconds", "0.1"}),
                                   "var 1 440\ninlet 2 0.5\ninlet 3 1\nsave set.patch");
    // The complaint about inlet 3 is no failure: it is printed, the other lines take effect, and
    // 440 + 0.5 comes out.
    EXPECT_EQ(first.status, 0);
    EXPECT_THAT(first.output, HasSubstr("error: the object has 2 value inlets\n"));
    EXPECT_THAT(first.output, HasSubstr("info: 440.5\ninfo: bang\n"));

    const auto second = run_program(host({"set.patch", "--out", "b.wav", "--seconds", "0.1"}),
                                    "inlet 2 7\ndsp off\nbang\ndsp on\nvarlist 3\nbang\nsave again.patch\n");
    EXPECT_EQ(second.status, 0);
    // The sum is 3 + 0. The 7 went to the engine that was running before dsp off, and the one that
    // starts at dsp on has not received it.
    EXPECT_THAT(second.output, HasSubstr("info: 3.0\ninfo: bang\n"));
    EXPECT_THAT(second.output, Not(HasSubstr("error")));
    // Loading and saving again must not change a byte of the patch.
    EXPECT_EQ(read_file("again.patch"), read_file("set.patch"));
}

TEST_F(MurvoHost, APromptOfTheScriptGetsTheNextLineAndNoMore) {
    write_file("ask.mz", R"(
        ConsoleInput input;
        for (0 => int i; i < 5; i++) {
            input.prompt("question " + i) => now;
            <<< "heard", input.getLine() >>>;
        }
        1::day => now;)");
    // A rendering that outlasts the test.
    ChildProcess program(
        host({"ask.mz", "--out", "/dev/null", "--seconds", "1000000", "--rate", "700", "--vector", "1"}));
    // The answer is sent after the question has appeared, because a line takes its meaning when
    // the host reads it: a prompt that waits gets it, and otherwise it is a message to the object.
    for (const std::string turn : {"0", "1", "2", "3", "4"}) {
        ASSERT_TRUE(program.wait_for_output("question " + turn)) << program.output();
        // With the last answer goes a second line in one piece. The prompt must take one line of
        // it, and the host must obey the version that follows.
        program.send("answer " + turn + (turn == "4" ? "\nversion\n" : "\n"));
        ASSERT_TRUE(program.wait_for_output("heard answer " + turn)) << program.output();
    }
    EXPECT_TRUE(program.wait_for_output("murvo~, v. ")) << program.output();
    EXPECT_THAT(program.output(), Not(HasSubstr("error")));
}

TEST_F(MurvoHost, FailsWithAPlainLine) {
    write_file("bad.mz", "1 +;");
    write_file("bad.patch", "#N other~\n");
    write_file("cut.patch", "#N murvo~ 2 8\n#X restore 0 14 14 \"1::day => n");
    // The text has 14 characters and its line counts 20, as if 6 had been lost.
    write_file("miscounted.patch", "#N murvo~ 2 8\n#X restore 0 20 20 \"1::day => now;\"\n");
    write_file("long.mz", script_of_length(16385));
    // The length is given because the zero byte would end the literal: 16 bytes, the zero and 16
    // more make 33.
    write_file("zero.mz", std::string("SinOsc s => dac;\0<<< \"after\" >>>;", 33));
    // Opening a named pipe that has no writer would wait without end, so the host has to look at
    // the kind of file before it reads.
    ASSERT_EQ(mkfifo("pipe.mz", 0600), 0);
    fs::create_directory("folder.mz");
    // Many of the cases name this file as their output, and the check after the loop shows that a
    // run that fails does not touch it.
    write_file("out.wav", "an earlier take");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "name a script or a patch"},
        {{"steady.mz", "--loud"}, "what is --loud?"},
        {{"steady.mz", "--out"}, "--out needs a value"},
        {{"steady.mz", "--vector", "0"}, "--vector takes a number from 1 to"},
        {{"missing.mz", "--out", "out.wav"}, "cannot read missing.mz: No such file"},
        {{"steady.mz", "--in", "missing.wav", "--out", "out.wav"}, "cannot read missing.wav"},
        {{"bad.mz", "--out", "out.wav"}, "bad.mz does not compile"},
        {{"bad.patch", "--out", "out.wav"}, "bad.patch is not a patch of one murvo~ object"},
        {{"cut.patch", "--out", "out.wav"}, "cut.patch is damaged"},
        {{"miscounted.patch", "--out", "out.wav"}, "miscounted.patch is damaged"},
        {{"long.mz", "--out", "out.wav"}, "long.mz is too long for a script"},
        {{"zero.mz", "--out", "out.wav"}, "zero.mz is not a text: it holds a zero byte"},
        {{"pipe.mz", "--out", "out.wav"}, "cannot read pipe.mz: it is not a file"},
        {{"folder.mz", "--out", "out.wav"}, "cannot read folder.mz: it is not a file"},
        {{"/dev/zero", "--out", "out.wav"}, "cannot read /dev/zero: it is not a file"},
        {{"steady.mz", "--out", "no/folder.wav"}, "cannot write no/folder.wav"},
        {{"steady.mz", "--out", "/dev/full"}, "cannot write /dev/full"},
        {{"steady.mz", "--out", "out.wav", "--seconds", "99999"}, "cannot write out.wav: that is too long"},
    };
    for (const auto& [arguments, line] : cases) {
        const auto result = run_program(host(arguments));
        EXPECT_EQ(result.status, 1) << line;
        EXPECT_THAT(result.output, HasSubstr("murvo-host: " + line)) << result.output;
        EXPECT_EQ(own_lines(result.output), 1) << result.output;
    }
    EXPECT_EQ(read_file("out.wav"), "an earlier take");
    EXPECT_EQ(run_program(host({"--help"})).status, 0);
}

TEST_F(MurvoHost, RunsTheLongestScriptThatMurvoTakes) {
    // The limit counts bytes, and a letter of two bytes takes two of them.
    std::vector<std::string> longest = {script_of_length(16384), script_of_length(16384, "\u00e9")};
    // A line end of CR LF is one byte in the script.
    std::string lines = "<<< \"ran\", \"\" >>>; 1::day => now;";
    // The script has 33 bytes of code, so 16351 line ends follow. With CR LF the file is 33 + 2 *
    // 16351 = 32735 bytes long and still counts as 16384.
    for (size_t line_ends = 16384 - lines.size(); line_ends > 0; --line_ends) lines += "\r\n";
    longest.push_back(lines);
    for (const std::string& script : longest) {
        write_file("longest.mz", script);
        const auto result = run_program(host({"longest.mz", "--out", "out.wav", "--seconds", "0.01"}));
        EXPECT_EQ(result.status, 0) << script.size() << result.output;
        EXPECT_THAT(result.output, HasSubstr("ran")) << script.size();
    }
    // One more line end makes 16385, the first length that is refused.
    write_file("longer.mz", lines + "\n");
    EXPECT_THAT(run_program(host({"longer.mz", "--out", "out.wav"})).output,
                HasSubstr("murvo-host: longer.mz is too long for a script"));
}

TEST_F(MurvoHost, RunsTheTextThatItCheckedAndReadsNoMoreThanItTakes) {
    // The piped lines come first, and one of them puts another script in place of the file.
    write_file("checked.mz", "<<< \"checked\", \"\" >>>;");
    write_file("other.mz", "<<< \"other\", \"\" >>>;");
    const auto swapped = run_program(host({"checked.mz", "--out", "out.wav", "--seconds", "0.01"}),
                                     "read 1 other.mz\nsavescriptas 1 checked.mz\n");
    EXPECT_EQ(swapped.status, 0) << swapped.output;
    EXPECT_THAT(swapped.output, HasSubstr("checked"));
    EXPECT_THAT(swapped.output, Not(HasSubstr("other")));
    // Shows that the swap did take place, so the text that ran came from the read before it.
    EXPECT_EQ(read_file("checked.mz"), read_file("other.mz"));

    // A file of a gigabyte that takes no room, either way. It takes no more memory than a small file, but
    // for the 64 MB that a patch may hold.
    using namespace std::chrono_literals;
    const auto largest_child = [] {
        // Linux gives the peak in kilobytes, and for the largest child waited for so far. The
        // figure cannot fall, so the small runs have to come before the huge ones.
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        return children.ru_maxrss * 1024;
    };
    const long small = largest_child();
    const std::pair<std::string, std::string> cases[] = {
        {"", "huge.mz is too long for a script"},
        {"#N murvo~ 2 8\n", "huge.mz is too long for a patch"},
    };
    for (const auto& [start, line] : cases) {
        write_file("huge.mz", start);
        // Growing a file in this way leaves a hole that reads as zero bytes. The first bytes
        // decide the limit: with the head of a patch it is 64 MB, without it that of a script.
        fs::resize_file("huge.mz", size_t{1} << 30);
        const auto begun = std::chrono::steady_clock::now();
        const auto result = run_program(host({"huge.mz", "--out", "out.wav"}));
        EXPECT_LT(std::chrono::steady_clock::now() - begun, 2s) << line;
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_THAT(result.output, HasSubstr("murvo-host: " + line)) << result.output;
    }
    // The thread sanitizer keeps several shadow bytes for each byte that a program touches.
    if (!MURVO_THREAD_SANITIZER) {
        // A gigabyte read whole would go beyond this; 256 MB leave room for a patch of 64 MB and
        // copies of it.
        EXPECT_LT(largest_child(), small + (256l << 20));
    }
}

TEST_F(MurvoHost, APatchIsTakenUpToItsLimitOf64MBAndNoFurther) {
    // Lines of blanks, which restore nothing and say nothing.
    constexpr size_t kLimit = size_t{64} << 20;
    std::string patch = "#N murvo~ 2 8\n";
    // Whole lines have 1024 bytes. After the head of 14 bytes 65535 of them fit, and the last line
    // is cut to 1009 blanks and its line end, which makes exactly 64 MB.
    while (patch.size() < kLimit)
        patch += std::string(std::min<size_t>(1023, kLimit - patch.size() - 1), ' ') + '\n';
    ASSERT_EQ(patch.size(), kLimit);
    for (const bool longer : {false, true}) {
        write_file("long.patch", longer ? patch + "\n" : patch);
        const auto result = run_program(host({"long.patch", "--out", "out.wav", "--seconds", "0"}));
        EXPECT_EQ(result.status, longer ? 1 : 0) << result.output;
        // The complaint has to be there for the longer patch and absent for the other, so one
        // comparison serves both.
        EXPECT_EQ(result.output.find("murvo-host: long.patch is too long for a patch") != std::string::npos,
                  longer)
            << result.output;
    }
}

TEST_F(MurvoHost, AScriptRunsAfterTheLinesThatARenderingIsGiven) {
    write_file("tuned.mz", "SinOsc s => dac; $1 => s.freq; 1::day => now;");
    const auto result = run_program(
        host({"tuned.mz", "--out", "out.wav", "--seconds", "1", "--rate", "44100"}), "var 1 330\n");
    EXPECT_EQ(result.status, 0) << result.output;
    const Sound sound = read_sound("out.wav");
    int rises = 0;
    // Steps over the left samples, as two channels are interleaved, and counts where the sine
    // passes from below zero to zero or above. The start at zero has no sample before it, so one
    // second of 330 Hz gives 330, give or take one.
    for (size_t i = 2; i < sound.samples.size(); i += 2)
        rises += sound.samples[i - 2] < 0 && sound.samples[i] >= 0;
    EXPECT_NEAR(rises, 330, 1);
}

TEST_F(MurvoHost, TheStatusSaysWhatDidNotRun) {
    write_file("empty.mz", "");
    write_file("tuned.mz", "SinOsc s => dac; $1 => s.freq; 1::day => now;");
    write_file("bad.mz", "1 +;");
    write_file("blank.patch", "#N murvo~ 2 8\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string session, line;
    };
    // The session is fed in as the piped lines, and what it fails to run is named before the
    // script of the command line, which runs after it. Two failures share one line, parted by a
    // semicolon.
    const Case cases[] = {
        {{"empty.mz"}, "", "empty.mz is empty"},
        {{"tuned.mz"}, "", "tuned.mz uses a variable that has no value"},
        {{"steady.mz"}, "goscript 3\ngoscript 4\n", "\"goscript 3\" is empty; \"goscript 4\" is empty"},
        {{"tuned.mz"}, "goscript 3\n", "\"goscript 3\" is empty; tuned.mz uses a variable that has no value"},
        {{"steady.mz"},
         "savescriptas 0 /dev/full\n",
         "\"savescriptas 0 /dev/full\" did not write its file: No space left on device"},
        {{"steady.mz"}, "read 1 missing.mz\n", "\"read 1 missing.mz\" finds no file"},
        {{"blank.patch"}, "read 2 bad.mz\ngoscript 2\n", "\"goscript 2\" does not compile"},
    };
    for (auto [arguments, session, line] : cases) {
        for (const char* more : {"--out", "out.wav", "--seconds", "0.01"}) arguments.push_back(more);
        const auto result = run_program(host(arguments), session);
        EXPECT_EQ(result.status, 1) << line << "\n" << result.output;
        EXPECT_THAT(result.output, HasSubstr("murvo-host: " + line + "\n")) << result.output;
        EXPECT_EQ(own_lines(result.output), 1) << result.output;
    }
}

/// A script that prints `word`, in a patch's restore line of buffer 0.
std::string restore_printing(std::string_view word) {
    const std::string text = "<<< xMURVO_DQx" + std::string(word) + "xMURVO_DQx >>>;";
    // An escape word has 10 characters and counts as the one it stands for, so two of them take 2
    // * 9 off. For the word nine the text has 33 characters here and counts as 15.
    const std::string count = std::to_string(text.size() - 2 * 9);
    return "#X restore 0 " + count + " " + count + " \"" + text + "\"\n";
}

TEST_F(MurvoHost, LoadsEveryFormOfPatchThatTheObjectTakes) {
    // A buffer of three chunks.
    const std::string padding = "<<< xMURVO_DQxlongxMURVO_DQx >>>; //" + std::string(4982, 'a');
    const std::string chunks = "#X restore 0 5000 10012 \"" + padding + "\"\n#X restore 0 5000 10012 \"" +
                               std::string(5000, 'a') + "\"\n#X restore 0 12 10012 \"" +
                               std::string(12, 'b') + "\"\n";
    struct Case {
        std::string patch, session;
        std::vector<std::string> said;
        int status;
    };
    // The cases cover a head with other numbers, a head without numbers, lines that are skipped
    // with a report, a buffer in chunks, an escaped carriage return and CR LF line ends. The head
    // that asks for nine inlets is refused, and that run fails.
    const Case cases[] = {
        {"#N murvo~ 1 3\n#X restore 0 38 38 \"MaxInlet i; <<< i.inletval(3), xMURVO_DQxxMURVO_DQx >>>;\"\n",
         "inlet 3 7\ninlet 4 1\ngoscript 0\n",
         {"error: sorry, murvo~ only does stereo i/o right now.\n", "error: the object has 3 value inlets\n",
          "7.000000"},
         0},
        {"#N murvo~ 2 9\n" + restore_printing("nine"),
         "goscript 0\n",
         {"sorry, only 10 total inlets are allowed!",
          "murvo-host: form.patch is not a patch of one murvo~ object"},
         1},
        {"#N murvo~\n#X foo 1 2\n#X goscript 0\n\n" + restore_printing("after"),
         "goscript 0\n",
         {"error: skipping a patch line that restores nothing: #X foo 1 2\n",
          "error: skipping a patch line that restores nothing: #X goscript 0\n", "\"after\""},
         0},
        {"#N murvo~ 2 8\n" + chunks, "goscript 0\n", {"\"long\""}, 0},
        {"#N murvo~ 2 8\n#X restore 0 28 28 \"<<< xMURVO_DQxcrxMURVO_DQx >>>;xMURVO_CRx<<< 1 + 1 >>>;\"\n",
         "goscript 0\n",
         {"\"cr\"", "2 :(int)"},
         0},
        {"#N murvo~ 2 8\r\n" + std::regex_replace(restore_printing("crlf"), std::regex("\n"), "\r\n"),
         "goscript 0\n",
         {"\"crlf\""},
         0},
    };
    for (const auto& [patch, session, said, status] : cases) {
        write_file("form.patch", patch);
        const auto result =
            run_program(host({"form.patch", "--out", "out.wav", "--seconds", "0.01"}), session);
        EXPECT_EQ(result.status, status) << patch << result.output;
        for (const std::string& line : said) EXPECT_THAT(result.output, HasSubstr(line)) << patch;
        // Works for both outcomes: status 0 goes with no line of the program's own, status 1 with
        // exactly one.
        EXPECT_EQ(own_lines(result.output), status) << result.output;
    }
}

TEST_F(MurvoHost, ADamagedPatchNeverReachesTheObject) {
    const std::string head = "#N murvo~ 2 8\n";
    // The first 31 characters of the third case end exactly after a statement, so a reader that
    // went by the count alone would run a shorter script that compiles and plays at a gain of 0.1.
    // The text has to be compared with its count.
    const std::pair<std::string, std::string> cases[] = {
        {"#N murvo~ 2 ", "line 1: it has no line end, so the patch is cut short"},
        {"#N murvo~ 2 8\r#X restore 0 14 14 \"1::day => now;\"\r",
         "line 1: a carriage return stands in it alone"},
        {head + "#X restore 0 31 31 \"SinOsc s => dac; 0.1 => s.gain; 0.9 => s.gain; 1::day => now;\"\n",
         "line 2: its text holds more than the 31 characters that it counts"},
        {head + "#X restore 0 4 11 \"abcd\"\n", "line 2: buffer 0 ends after 4 of its 11 characters"},
        {head + "#X restore 0 14 14 \"1::day => n\n", "line 2: it ends inside its quotes"},
    };
    for (const auto& [patch, why] : cases) {
        write_file("damaged.patch", patch);
        const auto result = run_program(host({"damaged.patch", "--out", "out.wav"}), "goscript 0\n");
        EXPECT_EQ(result.status, 1) << patch;
        EXPECT_THAT(result.output, HasSubstr("murvo-host: damaged.patch is damaged at " + why + "\n"))
            << patch;
        EXPECT_EQ(own_lines(result.output), 1) << result.output;
        // The banner comes with the making of the object, so its absence shows that the patch was
        // judged before that.
        EXPECT_THAT(result.output, Not(HasSubstr("murvo~ --"))) << "the object was made for " << patch;
        EXPECT_FALSE(fs::exists("out.wav")) << patch;
    }
}

TEST_F(MurvoHost, APatchCutShortIsRefusedWhereverTheCutFalls) {
    // Buffer 0 in three chunks, then quotes and a carriage return, then a last buffer.
    write_file("zero.mz", "SinOsc s => dac; 1::day => now; //" + std::string(10000, '-'));
    write_file("one.mz", "<<< \"one\", \"\" >>>;\r<<< \"and\", \"\" >>>;");
    write_file("two.mz", "Step s => dac; 0.25 => s.next; 1::day => now;");
    // The patch under test is written by the host itself: the script of the command line is in
    // buffer 0, and the piped lines fill 1 and 2.
    ASSERT_EQ(run_program(host({"zero.mz", "--out", "/dev/null", "--seconds", "0"}),
                          "read 1 one.mz\nread 2 two.mz\nsave whole.patch\n")
                  .status,
              0);
    const std::string patch = read_file("whole.patch");
    const std::string session = "goscript 0\ngoscript 1\ngoscript 2\n";
    const auto arguments = [](const std::string& name) {
        return host({name + ".patch", "--out", name + ".wav", "--seconds", "0.01"});
    };
    ASSERT_EQ(run_program(arguments("whole"), session).status, 0);
    const std::string whole = read_file("whole.wav");

    // Every length; under the sanitizers, those near a line end, a quote or an escape word, and a sample of
    // the long runs of letters.
    constexpr size_t kStep = MURVO_ADDRESS_SANITIZER || MURVO_THREAD_SANITIZER ? 13 : 1;
    std::set<size_t> lengths;
    // Cuts from 12 bytes before a landmark to 11 after it are taken, where a cut may leave a line,
    // a text or an escape word that looks complete. With a step of 1 each length is in the set
    // anyway, and the set drops the repeats.
    for (size_t at = 0; at < patch.size(); ++at) {
        const bool landmark = patch[at] == '\n' || patch[at] == '"' || patch.compare(at, 7, "xMURVO_") == 0;
        // The position is unsigned, so 12 can be taken off only down to zero: at 5 the window
        // starts at 0 and not near the greatest size_t.
        for (size_t near = at - std::min<size_t>(at, 12); landmark && near < std::min(at + 12, patch.size());
             ++near) {
            lengths.insert(near);
        }
        if (at % kStep == 0) lengths.insert(at);
    }
    constexpr size_t kAtOnce = 8;
    // Starts up to eight programs, gives each its lines, then waits for them in turn. Names carry
    // the length, so programs that run together do not share a patch or an output.
    for (auto batch = lengths.begin(); batch != lengths.end();) {
        std::vector<std::pair<size_t, std::unique_ptr<ChildProcess>>> programs;
        for (; batch != lengths.end() && programs.size() < kAtOnce; ++batch) {
            const std::string name = "cut-" + std::to_string(*batch);
            write_file(name + ".patch", patch.substr(0, *batch));
            programs.emplace_back(*batch, std::make_unique<ChildProcess>(arguments(name)));
            programs.back().second->send(session);
            programs.back().second->close_input();
        }
        for (const auto& [length, program] : programs) {
            const std::string name = "cut-" + std::to_string(length);
            EXPECT_EQ(program->wait(), 1) << length << " bytes: " << program->output();
            EXPECT_EQ(own_lines(program->output()), 1) << length << " bytes: " << program->output();
            // A cut between two buffers leaves a patch of fewer, and the first of those missing is asked for.
            const bool damaged =
                program->output().find(name + ".patch is damaged at line") != std::string::npos;
            EXPECT_TRUE(damaged || program->output().find(" is empty") != std::string::npos)
                << length << " bytes: " << program->output();
            if (damaged) {
                EXPECT_FALSE(fs::exists(name + ".wav")) << length;
            }
            // Whatever the program said, a cut patch must not yield the whole sound: either there
            // is no file or it differs.
            EXPECT_TRUE(!fs::exists(name + ".wav") || read_file(name + ".wav") != whole) << length;
        }
    }
}

TEST_F(MurvoHost, ASaveReplacesTheEarlierFileWhole) {
    write_file("set.patch", "an earlier patch");
    fs::permissions("set.patch", fs::perms(0640));
    fs::create_symlink("set.patch", "link.patch");
    write_file("script.mz", "an earlier script");
    // Saves through a link, over a plain file and into a device, and none of the three may be
    // reported as a failure.
    const auto result = run_program(host({"steady.mz", "--out", "out.wav", "--seconds", "0"}),
                                    "save link.patch\nsavescriptas 0 script.mz\nsavescriptas 0 /dev/null\n");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, Not(HasSubstr("error")));
    // The link must still be a link, and its target must carry the new text with the old
    // permissions of 0640, so a save may not simply put a new file under the name it was given.
    EXPECT_TRUE(fs::is_symlink("link.patch"));
    EXPECT_THAT(read_file("set.patch"), testing::StartsWith("#N murvo~ 2 8\n#X restore 0 "));
    EXPECT_EQ(fs::status("set.patch").permissions(), fs::perms(0640));
    EXPECT_EQ(read_file("script.mz"), read_file("steady.mz"));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename());
    // The full list of names shows that no temporary file stays behind.
    EXPECT_EQ(names, (std::set<std::string>{"link.patch", "out.wav", "script.mz", "set.patch", "steady.mz"}));

    fs::create_directory("folder.patch");
    const auto refused =
        run_program(host({"steady.mz", "--out", "out.wav", "--seconds", "0"}), "save folder.patch\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.output, HasSubstr("cannot write folder.patch: Is a directory; nothing was written"));
}

TEST_F(MurvoHost, ASaveThatFailsLeavesTheEarlierFileAsItWas) {
    // Mounting in a namespace of its own needs rights that a test machine may not grant; a command
    // that does nothing finds that out first.
    if (run_program({"unshare", "--mount", "true"}).status != 0)
        GTEST_SKIP() << "no mount namespace for a small disk";
    write_file("long.mz", script_of_length(16000));
    fs::create_directory("small");
    // A disk that is full once the earlier files are on it.
    const std::string session = R"(
        mount -t tmpfs -o size=16k none small || exit 99
        echo "an earlier patch" > small/set.patch && echo "an earlier script" > small/script.mz
        head -c 1M /dev/zero > small/filler 2> /dev/null
        printf 'save small/set.patch\nsavescriptas 0 small/script.mz\n' | "$0" long.mz --out out.wav --seconds 0
        status=$?
        cat small/set.patch small/script.mz && ls -A small && exit $status)";
    // The shell takes the first argument after the script as $0, so $0 is the path of the host.
    // The script ends with the host's status unless the listing fails, and 99 tells that the small
    // disk could not be mounted.
    const auto result = run_program({"unshare", "--mount", "sh", "-c", session, built("murvo-host")});
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_THAT(
        result.output,
        HasSubstr("cannot write small/set.patch: No space left on device; the earlier file is as it was"));
    EXPECT_THAT(result.output,
                HasSubstr("murvo-host: \"save small/set.patch\" did not write its file: No space left on "
                          "device; \"savescriptas 0 small/script.mz\" did not write its file"));
    // The texts come first and then the names in the folder: both files are as they were, and no
    // half-written one lies beside them.
    EXPECT_THAT(result.output,
                HasSubstr("an earlier patch\nan earlier script\nfiller\nscript.mz\nset.patch\n"));
    EXPECT_EQ(own_lines(result.output), 1) << result.output;
}

TEST_F(MurvoHost, AnInterruptStopsASaveIntoAStalledPipe) {
    using namespace std::chrono_literals;
    // More than a pipe holds, for a reader that never reads.
    write_file("long.mz", script_of_length(16000));
    // The rendering's own script and four more make 5 * 16000 = 80000 bytes, beyond the 65536 that
    // a Linux pipe holds by default.
    const std::string lines =
        "read 1 long.mz\nread 2 long.mz\nread 3 long.mz\nread 4 long.mz\nsave stalled.patch\n";
    ASSERT_EQ(mkfifo("stalled.patch", 0600), 0);
    // Before the rendering begins, among the piped lines, and while it plays.
    for (const bool playing : {false, true}) {
        // With a reader in place the host can open the pipe at once, and so it gets stuck in
        // writing and not in opening. O_NONBLOCK keeps this open from waiting for a writer.
        const int reader = open("stalled.patch", O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        ChildProcess program(host({"long.mz", "--out", "out.wav", "--seconds", "9000"}));
        if (playing) {
            ASSERT_TRUE(program.wait_for_output("ran")) << program.output();
        }
        program.send(lines);
        // A full pipe means that the host's next write blocks, which is the moment at which the
        // signal is to arrive.
        ASSERT_TRUE(wait_until([&] {
            int queued = 0;
            return ioctl(reader, FIONREAD, &queued) == 0 && queued >= fcntl(reader, F_GETPIPE_SZ);
        }));
        const auto interrupted = std::chrono::steady_clock::now();
        program.signal(SIGINT);
        // The shell's convention for an end by signal: 128 + 2 = 130.
        EXPECT_EQ(program.wait(), 128 + SIGINT) << program.output();
        EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 1s) << playing;
        EXPECT_THAT(program.output(),
                    HasSubstr("cannot write stalled.patch: Interrupted system call; what it "
                              "received is incomplete"))
            << playing;
        EXPECT_THAT(program.output(),
                    HasSubstr("murvo-host: \"save stalled.patch\" left its file incomplete"))
            << playing;
        // With both ends closed the pipe loses what was queued, and the next round starts with an
        // empty one.
        close(reader);
    }
}

/// Whether a thread of the program waits for the other end of a named pipe.
bool waits_at_a_pipe(pid_t program) {
    std::error_code gone;
    // Linux names in wchan the kernel function in which a thread sleeps, and wait_for_partner is
    // where opening a named pipe waits for the other end. With the error code, a process that is
    // already gone gives an empty listing and no exception.
    for (const auto& thread : fs::directory_iterator("/proc/" + std::to_string(program) + "/task", gone)) {
        // A thread may end between the listing and the look.
        std::string waits;
        if (std::ifstream(thread.path() / "wchan") >> waits && waits == "wait_for_partner") return true;
    }
    return false;
}

TEST_F(MurvoHost, AnInterruptEndsItWhereverItWaits) {
    using namespace std::chrono_literals;
    write_file("notes.mz", kNoteTaker);
    ASSERT_EQ(mkfifo("pipe.wav", 0600), 0);
    ASSERT_EQ(mkfifo("pipe.patch", 0600), 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        const char* stage;
    };
    const Case cases[] = {
        {{"steady.mz", "--in", "pipe.wav", "--out", "out.wav"}, "", "opening its input"},
        {{"steady.mz", "--out", "pipe.wav"}, "", "opening its output"},
        {{"notes.mz", "--out", "out.wav", "--seconds", "9000"}, "save pipe.patch\n", "saving the patch"},
    };
    for (const int number : {SIGINT, SIGTERM}) {
        for (const auto& [arguments, input, stage] : cases) {
            // The check of notes.txt below must see what this run wrote, not an earlier one.
            fs::remove("notes.txt");
            ChildProcess program(host(arguments));
            // The first two cases get stuck in opening a sound file, before a script can run, so
            // there is no word to wait for. The third plays first and is then sent into the pipe.
            if (!input.empty()) {
                ASSERT_TRUE(program.wait_for_output("playing")) << stage << "\n" << program.output();
                program.send(input);
            }
            ASSERT_TRUE(wait_until([&] { return waits_at_a_pipe(program.pid()); })) << stage;
            const auto interrupted = std::chrono::steady_clock::now();
            program.signal(number);
            EXPECT_EQ(program.wait(), 128 + number) << stage << "\n" << program.output();
            EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 4s) << stage;
            // The host has to end in good order here; giving up is its last resort for a thread
            // that does not come back.
            EXPECT_THAT(program.output(), Not(HasSubstr("giving up"))) << stage;
            if (!input.empty()) {
                EXPECT_EQ(read_file("notes.txt"), "kept") << stage;
            }
        }
    }
}

TEST_F(MurvoHost, AnInterruptCompletesTheFiles) {
    write_file("notes.mz", kNoteTaker);
    ChildProcess program(host({"notes.mz", "--out", "out.wav", "--seconds", "9000"}));
    ASSERT_TRUE(program.wait_for_output("playing"));
    program.signal(SIGINT);
    EXPECT_EQ(program.wait(), 128 + SIGINT);
    EXPECT_EQ(read_file("notes.txt"), "kept");
    // At 3 bytes a sample and a header of 44 bytes, the frame count that the header states has to
    // agree with the size of the file. A header that was not brought up to date at the end would
    // disagree with it.
    const size_t sample_bytes = 3 * read_sound("out.wav").samples.size();
    EXPECT_GT(sample_bytes, 0u);
    EXPECT_EQ(sample_bytes + 44, fs::file_size("out.wav"));
}

TEST_F(MurvoHost, AnInterruptEndsAnEndlessLoopToo) {
    // The spinning shred gets its turn when the script first lets time pass, so the note is
    // written and playing is said before the loop takes the audio thread.
    write_file("stuck.mz", "fun void spin() { while (true) {} } spork ~ spin();" + std::string(kNoteTaker));
    ChildProcess program(host({"stuck.mz", "--out", "out.wav"}));
    ASSERT_TRUE(program.wait_for_output("playing"));
    // The host answers this message with the warning that is waited for next, so the signal comes
    // when the loop is known to hold the audio thread.
    program.send("dsp on\n");
    ASSERT_TRUE(program.wait_for_output("only an interrupt ends it")) << program.output();
    program.signal(SIGTERM);
    // Giving up counts as a failure, hence 1 and not 128 + SIGTERM; the script's open file is
    // completed all the same.
    EXPECT_EQ(program.wait(), 1) << program.output();
    EXPECT_THAT(program.output(), HasSubstr("a script never lets time pass; giving up"));
    EXPECT_EQ(read_file("notes.txt"), "kept");
}

TEST_F(MurvoHost, WithoutASoundDeviceItNamesTheWayOut) {
    if (fs::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound card";
    const JackTurn turn;
    // Declared before the variables are changed, so that their earlier values come back when the
    // test ends, also after a failed assertion.
    const RestoreEnvironment server("JACK_DEFAULT_SERVER"), pulse("PULSE_SERVER");
    setenv("JACK_DEFAULT_SERVER", "murvo-no-such-server", true);
    setenv("PULSE_SERVER", "unix:/nowhere", true);
    const auto result = run_program(host({"steady.mz"}));
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.output, HasSubstr("murvo-host: no sound device; use --out"));
    EXPECT_THAT(result.output, Not(HasSubstr("ALSA"))) << "the sound libraries' own reports hide that line";
}

TEST_F(MurvoHost, PlaysLiveUntilInterrupted) {
    const JackServer jack(48000);
    // The test loops the left output back to the right input, where the script listens for its own signal.
    write_file("live.mz", std::string(R"(
        1::samp => now; <<< "sounding", "" >>>;
        Step s => dac.left; 0.25 => s.next;
        adc.right => Gain heard => blackhole;
        while (heard.last() != 0.25) 1::ms => now;
        MaxMessage m; m.floatout(second / samp);)") +
                              kNoteTaker);
    // Counts from here on, after the server has started and before the host does.
    JackChanges changes;
    ChildProcess program(host({"live.mz", "--vector", "100"}));
    // libjack can deadlock in a client that closes while others open and close, and RtAudio opens and closes
    // one for each look at a device. So the test opens and closes none while murvo-host starts, which opens
    // one to count the devices, one to look at the server's one device, and two to open its stream. A script
    // that uses no MIDI makes no client of its own.
    ASSERT_TRUE(program.wait_for_output("sounding")) << program.output();
    EXPECT_LE(changes.count(JackChanges::kClientOpened), 4);
    const std::string input = jack.wait_for_port("murvo-host:inport 1");
    ASSERT_FALSE(input.empty()) << program.output() << run_program({"jack_lsp"}).output;
    // The output port may appear later than the input that was waited for above, so the command is
    // tried until it succeeds.
    ASSERT_TRUE(wait_until([&] {
        return run_program({"jack_connect", "murvo-host:outport 0", input}).status == 0;
    })) << program.output();
    // The number is second / samp, the rate of the server. It is sent once the script has heard
    // its own 0.25 on the right input, so it also proves the way out and back in.
    EXPECT_TRUE(program.wait_for_output("info: 48000.0\n")) << program.output();

    program.send("text MaxBang b; b.bangout(1);\n");
    EXPECT_TRUE(program.wait_for_output("info: bang\n")) << program.output();
    program.signal(SIGINT);
    // Stopping is the ordinary end of a live player, so the status is 0; an interrupted rendering
    // gives 128 + SIGINT.
    EXPECT_EQ(program.wait(), 0) << program.output();
    EXPECT_EQ(read_file("notes.txt"), "kept");
}

TEST_F(MurvoHost, APlayerGoesOnWhereItsScriptDidNotRun) {
    const JackServer jack(48000);
    write_file("tuned.mz", "<<< \"playing\", $1 >>>; 1::day => now;");
    ChildProcess program(host({"tuned.mz"}));
    ASSERT_TRUE(program.wait_for_output("Not running...")) << program.output();
    program.send("var 1 330\ngoscript 0\n");
    EXPECT_TRUE(program.wait_for_output("playing 330.000000")) << program.output();
    program.signal(SIGINT);
    // The status remembers that the first run failed, although the script played after its
    // variable got a value.
    EXPECT_EQ(program.wait(), 1) << program.output();
    EXPECT_THAT(program.output(), HasSubstr("murvo-host: tuned.mz uses a variable that has no value\n"));
}

TEST_F(MurvoHost, AnInterruptEndsItWhileJackStandsStill) {
    using namespace std::chrono_literals;
    write_file("notes.mz", kNoteTaker);
    JackServer jack(48000, 256, JackServer::kOrdinary);
    {
        // It looks for the sound device after the banner, and waits for the server there.
        const StandStill still(jack, 20s);
        ChildProcess program(host({"notes.mz", "--vector", "100"}));
        ASSERT_TRUE(program.wait_for_output("murvo~ -- Murvo")) << program.output();
        std::this_thread::sleep_for(300ms);
        const auto interrupted = std::chrono::steady_clock::now();
        program.signal(SIGINT);
        EXPECT_EQ(program.wait(), 128 + SIGINT) << program.output();
        EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 4s);
    }
    {
        // Playing, it closes the device, which waits for the server; it gives up on that, as on a script
        // that never lets time pass, but says which it was.
        ChildProcess program(host({"notes.mz", "--vector", "100"}));
        ASSERT_TRUE(program.wait_for_output("playing")) << program.output();
        // 20 s is longer than the 10 s allowed below, so an end in time cannot come from the
        // server's going on.
        const StandStill still(jack, 20s);
        const auto interrupted = std::chrono::steady_clock::now();
        program.signal(SIGTERM);
        EXPECT_EQ(program.wait(), 1) << program.output();
        EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 10s);
        EXPECT_THAT(program.output(),
                    HasSubstr("murvo-host: the sound device does not answer; giving up on it\n"));
        EXPECT_EQ(read_file("notes.txt"), "kept");
    }
}

TEST_F(MurvoHost, SaysNothingOfJackWhereAKilledServerLeftItsSocket) {
    // A script that uses no MIDI, rendered as a host without a server would.
    const JackTurn turn;
    const RestoreEnvironment server("JACK_DEFAULT_SERVER");
    // The user's number keeps the name apart from that of another user who runs the test on the
    // same machine.
    const std::string name = "murvo-stale-" + std::to_string(getuid());
    setenv("JACK_DEFAULT_SERVER", name.c_str(), true);
    // Taken before the socket exists, as the output that the later runs must match word for word.
    const std::string alone = run_program(host({"steady.mz", "--out", "out.wav", "--seconds", "0.1"})).output;
    const StaleServerSocket left(name);
    for (int take = 0; take < 3; ++take) {
        const auto result = run_program(host({"steady.mz", "--out", "out.wav", "--seconds", "0.1"}));
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output, alone);
    }
}

/// Other MIDI programs on the server: an output port "test keys:out" and an input port "test synth:input",
/// each the first of its kind, and so port 0 of `MidiIn` and of `MidiOut`. A synchronous server takes a
/// minute to end after them.
struct MidiPrograms {
    // The two programs are members and so have been started when this body runs. It waits until
    // their ports are listed, so that a script started afterwards finds them as port 0.
    explicit MidiPrograms(const JackServer& jack) {
        jack.wait_for_port("test keys:out");
        jack.wait_for_port("test synth:input");
    }

    ChildProcess keys{{"jack_midiseq", "test keys", "24000", "0", "60", "8000"}};
    ChildProcess synth{{"jack_midi_dump", "test synth"}};
};

TEST_F(MurvoHost, AScriptOpensMidiPortsWhileItPlaysOnJackServersOfBothKinds) {
    write_file("rounds.mz", R"(
        SinOsc sine => dac; 0.2 => sine.gain;
        1::samp => now;
        <<< "sounding", "" >>>;
        MidiIn quiet_in; MidiOut quiet_out;
        quiet_in.printerr(0); quiet_out.printerr(0);
        for (0 => int round; round < 10; round++) {
            MidiIn in; MidiOut out;
            in.open(0); out.open(0); quiet_in.open(0); quiet_out.open(0);
            <<< "round", round, in.good(), out.good(), in.name(), out.name() >>>;
            100::ms => now;
        }
        <<< "done", "" >>>;
        1::day => now;)");
    for (const JackServer::Kind kind :
         {JackServer::kSynchronous, JackServer::kOrdinary, JackServer::kRealTime}) {
        const bool synchronous = kind == JackServer::kSynchronous;
        const JackServer jack(48000, 256, kind);
        std::optional<MidiPrograms> programs;
        if (!synchronous) programs.emplace(jack);
        // Begun after the other programs have their ports, so that their clients do not count.
        JackChanges changes;
        ChildProcess program(host({"rounds.mz", "--vector", "100"}));
        ASSERT_TRUE(program.wait_for_output("sounding")) << program.output();
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(program.wait_for_output("done")) << program.output();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(program.running()) << program.output();

        const std::vector<std::string> lines = split_lines(program.output());
        const auto count = [&](const std::string& line) { return std::ranges::count(lines, line); };
        const int in_failures = count("[murvo]: MidiIn: couldn't open MIDI port 0...");
        const int out_failures = count("[murvo]: MidiOut: couldn't open MIDI port 0...");
        const int rtmidi_clients = changes.count(JackChanges::kClientOpened, "RtMidi");
        if (synchronous) {
            // Such a server waits for the audio thread, and so for a client that it would make, whether or
            // not there is a port to open. The first try waits as long as a client could take to start.
            EXPECT_LT(took.count(), 4.0) << "two seconds, then ten rounds 100 ms apart";
            EXPECT_EQ(count("round 9 0 0"), 1) << program.output();
            // One report a round, although two inputs try to open in each: quiet_in has
            // printerr(0).
            EXPECT_EQ(in_failures, 10);
            EXPECT_EQ(out_failures, 10);
            EXPECT_EQ(rtmidi_clients, 0);
        } else {
            // The first round too, with or without real-time scheduling.
            EXPECT_EQ(count("round 0 1 1 test keys:out test synth:input"), 1) << program.output();
            EXPECT_EQ(count("round 9 1 1 test keys:out test synth:input"), 1) << program.output();
            EXPECT_EQ(in_failures, 0);
            EXPECT_EQ(out_failures, 0);
            // Ten rounds with four opens each make two clients in all, one for input and one for
            // output, which later opens share.
            EXPECT_EQ(rtmidi_clients, 2);
        }
        EXPECT_EQ(changes.count(JackChanges::kClientOpened, "Murvo MIDI watch"), 1);
        EXPECT_THAT(program.output(), Not(AnyOf(HasSubstr("MidiInJack"), HasSubstr("MidiOutJack"))))
            << "RtMidi's own reports";
        program.signal(SIGINT);
        EXPECT_EQ(program.wait(), 0) << program.output();
    }
}

/// The threads of another process once their number has held for a moment: the JACK library starts some
/// as a client starts, and ends them as it closes.
size_t settled_threads(pid_t process) {
    using namespace std::chrono_literals;
    const std::string name = std::to_string(process);
    size_t count = threads_listed(name);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // Each change starts the 200 ms again, so the loop ends when the number has stood still that
    // long. kPatience bounds it for a process whose threads keep coming and going.
    for (auto held = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - held < 200ms;) {
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(1ms);
        if (const size_t now = threads_listed(name); now != count) {
            count = now;
            held = std::chrono::steady_clock::now();
        }
    }
    return count;
}

TEST_F(MurvoHost, ClosesWhatEachRestartKeptOpenWhileTheJackServerStoodStillOnceTheServerGoesOn) {
    // At `dsp on` the host leaves the engine for a new one, which runs the script again. Where the server
    // stands still then, as on a machine too busy to run it, the engine that is left cannot close its
    // clients without waiting for it. A synchronous server runs no cycle while the audio thread waits, and
    // each engine's first open there leaves its watch starting.
    using namespace std::chrono_literals;
    write_file("ports.mz", R"(
        SinOsc sine => dac; 1::samp => now;
        MidiIn in; MidiOut out;
        <<< "opened", in.open(0), out.open(0) >>>;
        1::day => now;)");
    struct Case {
        JackServer::Kind kind;
        int rounds;
    };
    for (const Case server : {Case{JackServer::kRealTime, 6}, Case{JackServer::kOrdinary, 4},
                              Case{JackServer::kSynchronous, 6}}) {
        const bool synchronous = server.kind == JackServer::kSynchronous;
        const std::string name = synchronous                            ? "synchronous"
                                 : server.kind == JackServer::kRealTime ? "real-time"
                                                                        : "ordinary";
        JackServer jack(48000, 256, server.kind);
        std::optional<MidiPrograms> programs;
        if (!synchronous) programs.emplace(jack);
        std::optional<JackChanges> changes(std::in_place);
        ChildProcess program(host({"ports.mz", "--vector", "100"}));
        const std::string opened = synchronous ? "opened 0 0" : "opened 1 1";
        const auto count = [&](const std::string& start) {
            return std::ranges::count_if(split_lines(program.output()),
                                         [&](const std::string& line) { return line.starts_with(start); });
        };
        ASSERT_TRUE(wait_until([&] { return count(opened) == 1; })) << name << "\n" << program.output();
        // The number after the first open is the measure: a restart that kept a client would also
        // keep its threads.
        const size_t threads = settled_threads(program.pid());

        for (int round = 1; round <= server.rounds; ++round) {
            {
                const auto began = std::chrono::steady_clock::now();
                std::optional<StandStill> still;
                if (!synchronous) still.emplace(jack, 10s);
                // Each line has had its whole effect before the next is read.
                program.send("dsp off\ndsp on\nversion\n");
                // The answer to version comes after dsp on has had its whole effect, and so marks
                // the moment when the new engine is in place.
                ASSERT_TRUE(wait_until([&] { return count("murvo~, v.") == round; })) << name;
                // Keeps the server still for at least half a second of the round, so that the
                // engine left behind has to try to close its clients meanwhile.
                if (!synchronous) std::this_thread::sleep_until(began + 500ms);
            }
            program.send("goscript 0\n");
            // One run before the rounds and one in each make round + 1 lines.
            ASSERT_TRUE(wait_until([&] { return count("opened") == round + 1; }))
                << name << ", round " << round << "\n"
                << program.output();
        }
        EXPECT_EQ(count(opened), server.rounds + 1) << name << ": every open works, or fails, as the first";
        // Clients close in their own time once the server goes on, so the number is watched until
        // it is back at the first.
        EXPECT_TRUE(wait_until([&] { return threads_listed(std::to_string(program.pid())) <= threads; }))
            << name << ": " << threads << " threads after the first open, "
            << threads_listed(std::to_string(program.pid())) << " after the last";
        // What may remain is the pair that the present script holds open: one client for input and
        // one for output.
        EXPECT_EQ(changes->still_open("RtMidi"), synchronous ? 0 : 2) << name;
        EXPECT_EQ(changes->still_open("Murvo MIDI watch"), 1) << name;

        program.signal(SIGINT);
        EXPECT_EQ(program.wait(), 0) << name << "\n" << program.output();
        // The watcher and the MIDI programs go before the server, which is to end without clients.
        changes.reset();
        programs.reset();
        EXPECT_EQ(jack.terminate(), 0) << name << ": the server, stopped after the host";
    }
}

TEST_F(MurvoHost, AFailedMidiOpenSaysSoOnce) {
    // RtMidi would say so too, and again at each later call.
    write_file("ports.mz", R"(
        SinOsc sine => dac; 1::samp => now;
        MidiIn first; first.printerr(0); first.open(0);
        100::ms => now;
        MidiIn in; in.open(0); MidiOut out; out.open(0);
        <<< "opened", in.good(), out.good() >>>;
        1::day => now;)");
    // Exactly one report for each direction, and one line from the script, so that a run that
    // ended too early does not pass.
    const auto expect_one_report = [](const std::string& output) {
        const std::vector<std::string> lines = split_lines(output);
        EXPECT_EQ(std::ranges::count(lines, "[murvo]: MidiIn: couldn't open MIDI port 0..."), 1) << output;
        EXPECT_EQ(std::ranges::count(lines, "[murvo]: MidiOut: couldn't open MIDI port 0..."), 1) << output;
        EXPECT_EQ(std::ranges::count(lines, "opened 0 0"), 1) << output;
        EXPECT_THAT(output, Not(AnyOf(HasSubstr("MidiInJack"), HasSubstr("MidiOutJack")))) << output;
    };
    {
        // Without a server the sound goes into a file.
        const JackTurn turn;
        const RestoreEnvironment server("JACK_DEFAULT_SERVER");
        setenv("JACK_DEFAULT_SERVER", "murvo-no-such-server", true);
        expect_one_report(run_program(host({"ports.mz", "--out", "out.wav", "--seconds", "0.1"})).output);
    }
    {
        // The sound device and the two programs take all the ports that this server has.
        const JackServer jack(48000, 256, JackServer::kOrdinary, 11);
        const MidiPrograms programs(jack);
        ChildProcess program(host({"ports.mz", "--vector", "100"}));
        ASSERT_TRUE(program.wait_for_output("opened")) << program.output();
        expect_one_report(program.output());
        program.signal(SIGINT);
        EXPECT_EQ(program.wait(), 0) << program.output();
    }
}

TEST_F(MurvoHost, AnInterruptEndsItWhileTheAudioThreadIsBusy) {
    // JACK cancels the audio thread wherever it is, on a stream that closes.
    const std::string opening = R"(
        MidiIn first; first.printerr(0); first.open(0);
        100::ms => now;
        <<< "busy", "" >>>;
        MidiIn in; in.open(0);)";
    // Long enough to be interrupted, and short enough for the host's patience in a sanitized build.
#if defined(__SANITIZE_THREAD__)
    constexpr int kPasses = 5'000'000;
#else
    constexpr int kPasses = 50'000'000;
#endif
    const std::string computing = R"(
        <<< "busy", "" >>>;
        0 => int sum;
        for (0 => int i; i < )" + std::to_string(kPasses) +
                                  "; i++) i +=> sum;";
    const JackServer jack(48000, 256, JackServer::kOrdinary);
    const MidiPrograms programs(jack);
    // The signal arrives while the audio thread is held inside a MIDI open or inside a loop that
    // lets no time pass. In both cases the host must get past it and end normally, with status 0.
    for (const std::string& busy : {opening, computing}) {
        write_file("busy.mz", "SinOsc sine => dac; 1::samp => now;" + busy + "1::day => now;");
        ChildProcess program(host({"busy.mz", "--vector", "100"}));
        // Said just before the work begins, so the signal falls into it.
        ASSERT_TRUE(program.wait_for_output("busy")) << program.output();
        program.signal(SIGINT);
        EXPECT_EQ(program.wait(), 0) << program.output();
    }
}

}  // namespace
}  // namespace murvo::test
