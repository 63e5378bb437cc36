// What a host finds damaged in a saved patch, before the object sees any of it.

#include "max/format/patch_format.h"
#include "max/fixture.h"

namespace murvo::max {
namespace {

using testing::HasSubstr;

/// The whole patch, or where and why it is damaged.
std::string verdict(std::string_view patch) {
    const std::optional<Damage> damage = find_damage(patch);
    return damage ? "line " + std::to_string(damage->line) + ": " + damage->why : "whole";
}

TEST(PatchFormat, NamesTheLineThatASaveWouldNeverHaveWritten) {
    const std::string first = "#N murvo~ 2 8\n";
    const std::string now = "#X restore 0 14 14 \"1::day => now;\"\n";
    const std::pair<std::string, std::string> cases[] = {
        // Damaged.
        {"", "line 1: it has no line end"},
        {"#N murvo~ 2 ", "line 1: it has no line end"},
        {first + "#X restore 0 14 14 \"1::day => now;\"", "line 2: it has no line end"},
        {"#N murvo~ 2 8\r#X restore 0 14 14 \"1::day => now;\"\r",
         "line 1: a carriage return stands in it alone"},
        {"#N murvo~ 2 8\r\n" + now, "whole"},
        {"#N murvo~ 2 8\n#X foo\rbar\n", "line 2: a carriage return stands in it alone"},
        {"#N murvo~ 2 8 #X restore 9 2 2 \"hi\"\n", "line 1: the first line is not"},
        {"#N murvo~ two\n", "line 1: the first line is not"},
        {"#N murvo~ 2 8\n#X restore 0 14 14 \"1::day => now;\n", "line 2: it ends inside its quotes"},
        {first + "#X restore 0 20 20 \"1::day => now;\"\n", "line 2: it is no restore line"},
        {first + "#X restore 0 9 14 \"1::day => now;\"\n", "line 2: its text holds more than the 9"},
        {first + "#X restore 20 1 1 a\n", "line 2: it is no restore line"},
        {first + "#X restore 0 1 1 7\n", "line 2: it is no restore line"},
        {first + "#X restore 0 2 4 ab\n", "line 2: buffer 0 ends after 2 of its 4 characters"},
        {first + "#X restore 0 2 4 ab\n#X restore 1 1 1 c\n", "line 3: buffer 0 ends after 2 of its 4"},
        {first + "#X restore 0 2 4 ab\n#X restore 0 2 5 cd\n", "line 3: its total is not the 4"},
        {first + "#X restore 0 2 3 ab\n#X restore 0 2 3 cd\n", "line 3: it takes buffer 0 past its 3"},
        {first + now + now, "line 3: buffer 0 has been restored already"},
        // Whole, though a save would not have written all of it.
        {first, "whole"},
        {"#N murvo~\n", "whole"},
        {"#N murvo~ 1 3\n" + now, "whole"},
        {"#N murvo~ 2 9\n" + now, "whole"},
        {"#N other~\n", "whole"},
        {first + "#X foo 1 2\n#X goscript 0\n\n" + now, "whole"},
        {first + "#X restore 0 2 4 ab\n#X foo\n#X restore 0 2 4 cd\n#X restore 0 0 4 \"\"\n", "whole"},
        {first + "#X restore 0 2 2 xMURVO_DQxa\n", "whole"},
    };
    for (const auto& [patch, expected] : cases) EXPECT_THAT(verdict(patch), HasSubstr(expected)) << patch;
}

struct CutPatch : PartialEngineTest {
    CutPatch() {
        // Three chunks, the first of which ends in an escape word, then quotes and a carriage return.
        type(box, 0, std::string(4999, 'a') + "\"" + std::string(5000, 'b') + "c");
        type(box, 1, "<<< \"one\" >>>;\r");
        type(box, 4, std::string(10000, 'd'));
        patch = box->save();
    }

    std::string patch;
};

TEST_F(CutPatch, IsDamagedUnlessTheCutFallsBetweenTwoBuffers) {
    ASSERT_EQ(verdict(patch), "whole");
    for (size_t length = 0; length < patch.size(); ++length) {
        const std::string_view cut = std::string_view(patch).substr(0, length);
        if (length == 0 || patch[length - 1] != '\n') {
            EXPECT_THAT(verdict(cut), HasSubstr("it has no line end")) << length;
            continue;
        }
        // At a line end, the object itself tells whether the cut left a buffer in part.
        const std::vector<Box*> loaded = patcher.load(cut);
        ASSERT_EQ(loaded.size(), 1u);
        bool in_part = false;
        for (const int buffer : {0, 1, 4}) {
            const std::string restored = script(loaded[0], buffer), whole = script(box, buffer);
            in_part |= !restored.empty() && restored != whole;
        }
        EXPECT_EQ(verdict(cut) == "whole", !in_part) << length << ": " << verdict(cut);
    }
}

TEST_F(CutPatch, FlippedBytesAreDamageOrAnotherPatch) {
    // Every byte of the lines' own words and of a short script, and a sample of the long ones.
    type(box, 0, "SinOsc s => dac; 1::day => now;");
    type(box, 4, "");
    type(box, 7, "<<< \"two\" >>>;\r");
    const std::string small = box->save();
    const std::pair<const std::string*, size_t> patches[] = {{&small, 1}, {&patch, 89}};
    for (const auto& [saved, step] : patches) {
        for (size_t at = 0; at < saved->size(); at += step) {
            for (const char flip : {'\x01', '\x20', '\x80'}) {
                std::string flipped = *saved;
                flipped[at] ^= flip;
                // A flip inside a script's own letters is another script, as the lines hold no checksum.
                if (find_damage(flipped)) continue;
                for (Box* made : patcher.load(flipped)) {
                    EXPECT_EQ(find_damage(made->save()), std::nullopt) << at;
                    patcher.remove(made);
                }
            }
        }
    }
}

}  // namespace
}  // namespace murvo::max
