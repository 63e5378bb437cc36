// Every script test is only as good as the runner's judgement, so that is tested too.

#include "runner/script.h"

#include <gmock/gmock.h>

#include <cstdio>

#include "support/captured_output.h"

namespace murvo::test {
namespace {

// Line numbers count from 1. An "// expect:" with nothing after it still expects an empty line,
// and only one blank after the marker is removed, so "deep" keeps two.
TEST(Script, ReadsItsComments) {
    const Script script("// seconds: 0.5\n<<< 1 >>>;  // expect: 1 :(int)  \n// expect:\n// expect:   deep");
    ASSERT_EQ(script.expectations.size(), 3u);
    EXPECT_EQ(script.expectations[0].line_number, 2);
    EXPECT_EQ(script.expectations[0].pattern, "1 :(int)");
    EXPECT_EQ(script.expectations[1].pattern, "");
    EXPECT_EQ(script.expectations[2].pattern, "  deep");
    EXPECT_EQ(script.seconds, 0.5);
    EXPECT_FALSE(script.realtime);
    EXPECT_TRUE(Script("// realtime\n").realtime);
}

TEST(Script, WildcardsMatchWithinALine) {
    EXPECT_TRUE(matches("PC=[{*}]", "PC=[12]"));
    // The second wildcard has to take "ab" and not stop at the first b, since the pattern must use
    // up the whole line.
    EXPECT_TRUE(matches("{*}a{*}b", "xaabb"));
    EXPECT_TRUE(matches("a{*}", "a"));
    EXPECT_FALSE(matches("PC=[{*}]", "PC=[12] more"));
    // The text before the wildcard already uses the only b, and a character cannot be matched
    // twice.
    EXPECT_FALSE(matches("ab{*}b", "ab"));
    EXPECT_FALSE(matches("a", "ab"));
}

TEST(Script, DifferenceNamesWrongMissingAndExtraLines) {
    const std::vector<Expectation> expected = {{3, "a"}, {5, "b"}, {8, "c"}};
    EXPECT_EQ(difference(expected, {"a", "b", "c"}), "");
    EXPECT_EQ(difference(expected, {"a", "x", "c"}), "at line 5:\n  - b\n  + x\n");
    EXPECT_EQ(difference(expected, {"b", "c"}), "at line 3:\n  - a\n");
    EXPECT_EQ(difference(expected, {"a", "b"}), "at line 8:\n  - c\n");
    EXPECT_EQ(difference(expected, {"a", "b", "c", "d"}), "at the end:\n  + d\n");
    // Order counts: "c" is reported as extra before "b", and then as missing at the end.
    EXPECT_NE(difference(expected, {"a", "c", "b"}), "");
}

TEST(CapturedOutput, KeepsTheStreamsTogetherAndApart) {
    CapturedOutput captured;
    std::fputs("forgotten\n", stdout);
    captured.clear();
    std::printf("%s\n", "unflushed");
    std::fputs("error \n", stderr);
    // Standard output is held back until text() flushes it, whereas standard error is written at
    // once, so "error" comes first although it was printed second. split_lines() also removes its
    // trailing blank.
    EXPECT_THAT(split_lines(captured.text()), testing::ElementsAre("error", "unflushed"));
    EXPECT_EQ(captured.out(), "unflushed\n");
    EXPECT_EQ(captured.err(), "error \n");
}

}  // namespace
}  // namespace murvo::test
