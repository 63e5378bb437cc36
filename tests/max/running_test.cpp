// From messages, buffers and variables to the text that the engine is given; and the editor.

#include "max/fixture.h"

namespace murvo::max {
namespace {

// Follows script text from messages, buffers and variables to the engine, and edits from the
// editor back to a buffer. The partial engine prints each text it accepts in braces, and
// compiled() returns what was printed since its last call, so the expected strings show exactly
// what was handed over. Signal processing must be on for that, which the constructor of Running
// sees to; the Editing tests compile nothing and leave it off.
const std::string kAbove = "error: murvo~: only 20 scripts available, setting to script number 19";
const std::string kBelow = "error: murvo~: the script number should be > 0!  Resetting to script number 0";

struct Running : PartialEngineTest {
    Running() { patcher.start_dsp(kRate, kVector); }

    // Returns what reached the engine and leaves the reports in said, so a refused script shows as
    // an empty result with its reason beside it.
    std::string run(const std::string& buffer_text) {
        type(box, 0, buffer_text);
        said = send(box, "bang");
        return compiled();
    }

    Lines said;
};

TEST_F(Running, TextIsBuiltFromAtoms) {
    send(box, "var 2 0.25");
    // A number is written with a space before it, but the first word gets none, even after a
    // number: 440 => s.freq; becomes " 440=> s.freq;". A lone comma or semicolon closes up to what
    // precedes it.
    const std::pair<std::string, std::string> cases[] = {
        {"text SinOsc s => dac ;", "{SinOsc s => dac;}"},
        {"murvo 440 => s.freq;", "{ 440=> s.freq;}"},
        {"text f( 1.5 , $2 );", "{f( 1.500000, 0.250000 );}"},
        {"text " + std::string(20000, 'a'), '{' + std::string(20000, 'a') + '}'},
    };
    for (const auto& [message, text] : cases) {
        EXPECT_EQ(send(box, message), Lines{});
        EXPECT_EQ(compiled(), text);
    }
    EXPECT_EQ(send(box, "text $3"), Lines{"error: variable $3 has not been set yet!   Not running..."});
    EXPECT_EQ(send(box, "text $12"), Lines{"error: variable $12 has not been set yet!   Not running..."});
    EXPECT_EQ(compiled(), "");
}

TEST_F(Running, CompilingWaitsForTheQueueAndForSignalProcessing) {
    type(box, 1, "one");
    for (const char* message : {"text a", "bang", "setscript 2", "goscript 1"})
        box->send(parse_atoms(message));
    EXPECT_EQ(compiled(), "");
    patcher.run_deferred();
    // The bang still runs buffer 1, although setscript 2 was sent before the queue ran.
    EXPECT_EQ(compiled(), "{a}{one}{one}");

    patcher.stop_dsp();
    // With processing off, goscript 99 is ignored before its number is checked: it brings no
    // report and buffer 1 stays current.
    for (const char* message : {"text a", "bang", "goscript 99"}) EXPECT_EQ(send(box, message), Lines{});
    EXPECT_EQ(compiled(), "");
    EXPECT_EQ(current_script(box), "one");
    for (const std::string name : {"goscript", "setscript", "openscript"}) {
        EXPECT_EQ(send(box, name), Lines{"error: murvo~: " + name + " needs a buffer number [0-19]"});
    }
}

TEST_F(Running, ScriptNumbersAreLimited) {
    for (const int buffer : {0, 2, 3, 19}) type(box, buffer, std::to_string(buffer));
    // Fractions are cut off, the last number given wins, and no number at all means 0. 65539 is
    // 65536 + 3, which would run buffer 3 if it were cut to 16 bits.
    const std::tuple<std::string, std::string, Lines> cases[] = {
        {"2.7", "{2}", {}},         {"19 word 3 word", "{3}", {}},
        {"word", "{0}", {}},        {"-1", "{0}", {kBelow}},
        {"20", "{19}", {kAbove}},   {"65539", "{19}", {kAbove}},
        {"1e30", "{19}", {kAbove}}, {"5", "", {"murvo~: you are triggering a 0-length script!"}},
    };
    for (const auto& [number, text, reports] : cases) {
        EXPECT_EQ(send(box, "goscript " + number), reports) << number;
        EXPECT_EQ(compiled(), text) << number;
    }
}

TEST_F(Running, VariablesAreFilledIn) {
    EXPECT_EQ(run("$1 => x;"), "");
    EXPECT_EQ(said, Lines{"error: variable $1 has not been set yet!  Not running..."});
    EXPECT_EQ(send(box, "var 1 0.5 2"), Lines{});
    // Only a $ before a single digit from 1 to 9 is filled in, so $0, $12 and a bare $ pass
    // through, and $$1 keeps its first $. The carriage return becomes a newline.
    EXPECT_EQ(run("$1 => x;\r2.5 $ int; $0 $12 $$1 $"), "{0.500000 => x;\n2.5 $ int; $0 $12 $0.500000 $}");
    EXPECT_EQ(run("$2"), "");

    // Pairs are taken in order up to the first bad one: $1 becomes 2, then 10 is refused, and the
    // pair 2 4 is never reached.
    EXPECT_EQ(send(box, "var 1 2 10 3 2 4"), Lines{"error: only vars $1 - $9 are allowed"});
    EXPECT_EQ(run("$1"), "{2.000000}");
    EXPECT_EQ(run("$2"), "");

    EXPECT_EQ(send(box, "varlist word word 3 4 5 6 7 8 9.5 10 11"),
              Lines{"error: asking for too many variables, only setting the first 9 ($1-$9)"});
    // A word in varlist uses up its place without changing the value: $1 keeps 2.0, while $2 now
    // counts as set and reads 0.
    EXPECT_EQ(run("$1 $2 $3 $9"), "{2.000000 0.000000 3.000000 9.500000}");
}

TEST_F(Running, ABufferRunsUpTo16384Characters) {
    const Lines too_large = {"error: murvo~: script 0 is too large!"};
    send(box, "var 1 1");
    EXPECT_EQ(run(std::string(16384, ' ')).size(), 16386u);
    // The limit applies to the filled-in text: 1.000000 has 8 characters, and 16376 + 8 = 16384
    // just fits. The other 2 are the engine's braces.
    EXPECT_EQ(run(std::string(16376, ' ') + "$1").size(), 16386u);
    EXPECT_EQ(run(std::string(16385, ' ')), "");
    EXPECT_EQ(said, too_large);
    EXPECT_EQ(run(std::string(16377, ' ') + "$1"), "");
    EXPECT_EQ(said, too_large);
}

using Editing = PartialEngineTest;

TEST_F(Editing, EditsGoBackToTheBufferThatWasOpened) {
    type(box, 4, "four");
    type(box, 3, "three");
    box->double_click();
    Editor* editor = box->editor();
    EXPECT_EQ(editor->title, "script_3");
    EXPECT_TRUE(editor->visible);
    editor->text += ", edited";
    // A second double click must keep the open window; loading the buffer again would lose the
    // edit.
    box->double_click();
    EXPECT_EQ(box->editor(), editor);
    send(box, "setscript 4");
    box->close_editor();
    EXPECT_EQ(box->editor(), nullptr);
    EXPECT_EQ(current_script(box), "four");
    EXPECT_EQ(script(box, 3), "three, edited");
}

TEST_F(Editing, AnOpenWindowFollowsItsBuffer) {
    type(box, 1, "one");
    send(box, "openscript 1");
    send(box, "openscript 2");
    EXPECT_EQ(box->editor()->text, "");
    test::write_file("two.mz", "two");
    // The open window must take over the text read from the file, or closing it would write its
    // old empty text over buffer 2.
    send(box, "read 2 two.mz");
    box->close_editor();
    EXPECT_EQ(script(box, 1), "one");
    EXPECT_EQ(script(box, 2), "two");
}

}  // namespace
}  // namespace murvo::max
