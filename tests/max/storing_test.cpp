// Scripts in files and in the patch.

#include <thread>

#include "max/fixture.h"

namespace murvo::max {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;
using testing::ElementsAre;
using testing::StartsWith;

// Moves scripts between buffers, files and saved patches, and checks that failures leave the text
// as it was. A buffer keeps the name of the file it was last read from or written to, and a dialog
// opens where a name is needed and none is known. Patches go through save(), which writes one #N
// line and then #X restore lines, and back through load(), which passes on restore lines and
// reports the others.
const Lines kNotFound = {"error: murvo~: error opening file: can't find file"};

struct Files : PartialEngineTest {
    Files() {
        patcher.on_dialog = [this](Patcher::Dialog dialog) {
            dialogs.push_back(dialog);
            return choice;
        };
    }

    // The answer given to the next dialogs; while it is empty, they are cancelled.
    std::optional<fs::path> choice;
    std::vector<Patcher::Dialog> dialogs;
};

TEST_F(Files, ABufferRemembersItsFile) {
    write_file("songs/a.mz", "one\r\ntwo\rthree\n");
    EXPECT_EQ(send(box, "read 2.9 songs/a.mz"), Lines{});
    EXPECT_EQ(current_script(box), "one\ntwo\nthree\n");

    write_file("songs/a.mz", "changed, and rather long");
    EXPECT_EQ(send(box, "read"), Lines{});
    EXPECT_EQ(script(box, 2), "changed, and rather long");

    // Line ends are made plain newlines on the way out as well as on the way in.
    type(box, 2, "a\r\nb\r\n");
    EXPECT_EQ(send(box, "savescript 2"), Lines{"murvo: current script is 2"});
    EXPECT_EQ(read_file("songs/a.mz"), "a\nb\n");
    EXPECT_EQ(send(box, "savescriptas b.mz"),
              (Lines{"murvo~: writing file b.mz", "murvo: current script is 2"}));
    // A bare name lands in the folder of the buffer's earlier file, here songs, and becomes the
    // buffer's new name.
    EXPECT_EQ(read_file("songs/b.mz"), "a\nb\n");
    EXPECT_TRUE(dialogs.empty());

    fs::remove("songs/b.mz");
    EXPECT_EQ(send(box, "read"), kNotFound);
    // The failed read before this one also dropped the name, so this one has to ask. The single
    // dialog recorded below belongs to it.
    send(box, "read");
    EXPECT_THAT(dialogs, ElementsAre(Patcher::Dialog::kOpen));
}

TEST_F(Files, DialogsNameWhatHasNoName) {
    using enum Patcher::Dialog;
    type(box, 0, "zero");
    send(box, "setscript 7");
    // Without a number, savescript means buffer 0 even though 7 is current. The cancelled dialog
    // leaves the folder empty.
    EXPECT_EQ(send(box, "savescript"), Lines{"murvo: current script is 0"});
    EXPECT_TRUE(fs::is_empty(folder.path()));
    choice = folder / "chosen.mz";
    send(box, "savescript");
    send(box, "savescript");
    send(box, "read ignored.mz 3");
    EXPECT_EQ(script(box, 3), "zero");
    send(box, "savescriptas 3");
    // The second savescript after the choice asks nothing, as the name is known by then. A name
    // placed before the number is ignored, so that read does ask, and savescriptas asks although
    // buffer 3 has a name.
    EXPECT_THAT(dialogs, ElementsAre(kSave, kSave, kOpen, kSave));
}

TEST_F(Files, AFailedReadChangesNeitherTextNorName) {
    write_file("mine.mz", "mine");
    write_file("huge.mz", "precious");
    // 3 GiB is more than a signed 32-bit size can hold. Resizing sets the length without the test
    // having to write that much.
    fs::resize_file("huge.mz", 3ull << 30);
    send(box, "read 1 mine.mz");

    EXPECT_EQ(send(box, "read 1 missing.mz"), kNotFound);
    EXPECT_EQ(send(box, "read 1 huge.mz"), Lines{"error: murvo~: huge.mz too big to read"});
    // With a number but no name, read opens a dialog instead of using the remembered file. It is
    // cancelled here and answered with a missing file next.
    EXPECT_EQ(send(box, "read 1"), Lines{});
    choice = "vanished.mz";
    EXPECT_EQ(send(box, "read 1"), Lines{"error: error 2 opening file"});

    fs::remove("mine.mz");
    send(box, "savescript 1");
    // The file was deleted, so its return proves that buffer 1 kept both its text and its name
    // through the failed reads.
    EXPECT_EQ(read_file("mine.mz"), "mine");
    EXPECT_EQ(fs::file_size("huge.mz"), 3ull << 30);
}

TEST_F(Files, FailedWritesAreReported) {
    type(box, 0, "text");
    EXPECT_EQ(send(box, "savescriptas no/folder.mz").back(), "error: murvo~: error 2 creating file");
    // On Linux, /dev/full can be opened but refuses the data with error 28, no space left, so this
    // reaches the write failure and not the creation failure above.
    EXPECT_EQ(send(box, "savescriptas /dev/full").back(), "error: murvo~: error 28 writing file");
}

TEST_F(Files, ADeferredWriteKeepsItsBuffer) {
    type(box, 1, "one");
    type(box, 2, "two");
    // Messages from another thread wait in the queue. Both are sent before either runs, so each
    // has to carry its own buffer number and file name.
    std::jthread([&] {
        box->send(parse_atoms("savescriptas 1 one.mz"));
        box->send(parse_atoms("savescriptas 2 two.mz"));
    }).join();
    EXPECT_FALSE(fs::exists("one.mz"));
    patcher.run_deferred();
    EXPECT_EQ(read_file("one.mz"), "one");
    EXPECT_EQ(read_file("two.mz"), "two");
}

using Saving = PartialEngineTest;

TEST_F(Saving, LinesHaveTheirFixedForm) {
    box = create("murvo~ 0 3");
    EXPECT_EQ(box->save(), "#N murvo~ 2 3\n");
    type(box, 1, std::string(12000, 'a'));
    type(box, 2, std::string(5000, '"'));
    type(box, 19, "a\r\"b");
    // Chunks hold up to 5000 characters, counted before escaping: 12000 splits into 5000, 5000 and
    // 2000. A script that ends on a full chunk, like the 5000 quotes, is closed by a line of
    // length 0. Empty buffers get no line.
    EXPECT_THAT(
        test::split_lines(box->save()),
        ElementsAre("#N murvo~ 2 3", StartsWith("#X restore 1 5000 12000 aaa"),
                    StartsWith("#X restore 1 5000 12000 aaa"), StartsWith("#X restore 1 2000 12000 aaa"),
                    StartsWith("#X restore 2 5000 5000 xMURVO_DQxxMURVO_DQx"), "#X restore 2 0 5000 \"\"",
                    "#X restore 19 4 4 axMURVO_CRxxMURVO_DQxb"));
}

TEST_F(Saving, ScriptsComeBackByteForByte) {
    std::string every_byte;
    // The cast wraps at 256, so each byte value occurs, zero included, and 10000 characters make
    // exactly two full chunks.
    for (int i = 0; i < 10000; ++i) every_byte += static_cast<char>(i);
    // These texts could be mistaken for something else: 440 for a number, and the others for
    // escape words. With 4995 or 4999 spaces in front, the ten-character word is split across two
    // chunks and must not be decoded when they are joined.
    const std::string scripts[] = {
        "<<< \"a\\n\", $1 >>>;\r\n",
        every_byte,
        "440",
        "xMURVO_CRxMURVO_DQx and xMURVO_CR\" and \rMURVO_CR\r",
        std::string(4995, ' ') + "xMURVO_DQx",
        std::string(4999, ' ') + "xMURVO_DQx",
    };
    for (int i = 0; i < std::ssize(scripts); ++i) type(box, i, scripts[i]);

    const std::string patch = box->save();
    // The added object asks for 2 + 9 = 11 inlets and is refused. Its restore line must not fall
    // to the object before it, whose buffer 0 would then read stray.
    const std::vector<Box*> loaded = patcher.load(patch + "#N murvo~ 2 9\n#X restore 0 5 5 stray\n");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(current_script(loaded[0]), scripts[0]);
    for (int i = 0; i < std::ssize(scripts); ++i) EXPECT_EQ(script(loaded[0], i), scripts[i]) << i;
    EXPECT_EQ(loaded[0]->save(), patch);
}

TEST_F(Saving, OpeningAPatchRestoresScriptsAndDoesNothingElse) {
    write_file("secret.txt", "secret");
    type(box, 0, "<<< \"zero\" >>>;");
    type(box, 1, "one");
    const std::string saved = box->save();
    const Lines lines = test::split_lines(saved);
    ASSERT_EQ(lines.size(), 3u);
    // Each of the object's messages, and some that it does not have, but for restore itself.
    const std::string kForeign[] = {
        "#X savescriptas 0 " + (folder / "written.mz").string(),
        "#X savescript 1",
        "#X read 2 secret.txt",
        "#X goscript 0",
        "#X bang",
        "#X text <<< 1 >>>;",
        "#X murvo <<< 2 >>>;",
        "#X setscript 3",
        "#X openscript 4",
        "#X var 1 440",
        "#X varlist 1 2",
        "#X version",
        "#X 5",
        "#X 0.5",
        "#X dsp",
        "#X",
        "#X Restore 0 1 1 a",
    };
    std::string patch = lines[0] + '\n' + lines[1] + '\n';
    Lines skipped;
    for (const std::string& line : kForeign) {
        patch += line + '\n';
        skipped.push_back("error: skipping a patch line that restores nothing: " + line);
    }
    // The second restore line follows the foreign ones, which shows that skipping them does not
    // end the loading.
    patch += lines[2] + '\n';

    // Processing is on so that a bang, text or goscript line would reach the engine if it were
    // obeyed.
    patcher.start_dsp(kRate, kVector);
    window();
    // A spare object is made only to learn what creation prints in this state; compiled() then
    // discards what the engine printed meanwhile.
    create();
    Lines said = window();
    said.insert(said.end(), skipped.begin(), skipped.end());
    compiled();
    const std::vector<Box*> loaded = patcher.load(patch);
    patcher.run_deferred();
    ASSERT_EQ(loaded.size(), 1u);
    // What the making of an object says, and one line for each line skipped.
    EXPECT_EQ(window(), said);
    EXPECT_EQ(compiled(), "");
    EXPECT_FALSE(fs::exists("written.mz"));
    EXPECT_EQ(loaded[0]->editor(), nullptr);
    EXPECT_EQ(loaded[0]->save(), saved);
    EXPECT_EQ(current_script(loaded[0]), "<<< \"zero\" >>>;");
}

TEST_F(Saving, EachBufferIsRestoredOnItsOwn) {
    type(box, 1, "an older and longer text");
    // The chunks of buffers 1 and 2 alternate, so each buffer must keep its own progress. Only the
    // stated 2 characters of cdefg are taken, which gives abcd.
    for (const char* line : {"1 2 4 ab", "2 1 2 x", "1 2 4 cdefg", "2 1 2 y"}) {
        EXPECT_EQ(send(box, std::string("restore ") + line), Lines{});
    }
    // Restoring makes buffer 0 current, although typing had left buffer 1 so.
    EXPECT_EQ(current_script(box), "");
    EXPECT_EQ(script(box, 1), "abcd");
    EXPECT_EQ(script(box, 2), "xy");
    // Buffer 1 was complete, so another line for it starts afresh instead of adding to abcd.
    send(box, "restore 1 4 4 anew");
    EXPECT_EQ(script(box, 1), "anew");
}

TEST_F(Saving, DamagedLinesAreDropped) {
    // Buffer 0 now holds 2 of 3 characters. The bad lines below must leave it that way: "0 2 3
    // cd", for one, would bring it to 4.
    send(box, "restore 0 2 3 ab");
    for (const char* line : {"", "0 1 3", "20 1 1 a", "-1 1 1 a", "0 -1 3 a", "0 1 -3 a", "0 4 3 abcd",
                             "0 3 9 ab", "0 2 3 cd", "0 1 3 7", "a 1 3 c"}) {
        EXPECT_EQ(send(box, std::string("restore ") + line),
                  Lines{"error: murvo~: dropping a damaged restore line"})
            << line;
    }
    EXPECT_EQ(send(box, "restore 0 1 99999999999 a"),
              Lines{"error: murvo~: problem allocating memory for restored script"});
    // The missing character still fits, so none of the dropped lines disturbed the unfinished
    // buffer.
    send(box, "restore 0 1 3 c");
    EXPECT_EQ(script(box, 0), "abc");
}

}  // namespace
}  // namespace murvo::max
