/*
 * Feeds hand-built packets to the OSC parser and address patterns to the matcher. The parser tests
 * go through delivered(), which joins the addresses handed to the callback, so one string shows
 * which messages came through and in what order. The pattern tests compare match results and the
 * diagnostics printed on the way.
 */
#include <gmock/gmock.h>

#include <random>

#include "lib/osc/osc_parser.h"
#include "lib/osc/osc_pattern.h"
#include "osc/wire.h"
#include "support/captured_output.h"

namespace murvo::test {
namespace {

/// The addresses of the messages that can be delivered, one after the other.
std::string delivered(const std::string& packet) {
    // A block of exactly the packet's size, so that the sanitizer sees any read beyond it.
    const std::vector<char> bytes(packet.begin(), packet.end());
    std::string addresses;
    parse_osc_packet(bytes, [&](const OSCMesg& message) {
        if (!message.types) return;
        addresses += message.address;
        // Walking over the arguments by their types proves that a message handed on has data for
        // each of them.
        OSC_Cursor arguments(message.arguments);
        for (const char type : *message.types) EXPECT_TRUE(arguments.skip_argument(type));
    });
    return addresses;
}

const std::string a = message("/a", "i", word(1));
const std::string b = message("/b", "sb", padded("abc") + word(5) + padded("12345"));
const std::string c = message("/c", "");

TEST(Parser, WalksBundlesInPacketOrder) {
    EXPECT_EQ(delivered(bundle({a, bundle({bundle({b}), bundle(), c}), a})), "/a/b/c/a");

    // Each level adds 20 bytes: 8 of name, 8 of time and 4 of size. From the 8 bytes of c the loop
    // stops at 409 levels and 8188 bytes, which must still be delivered; 1000 more levels make
    // 28188 bytes, and nothing is.
    std::string deep = c;
    while (deep.size() + 20 <= 8192) deep = bundle({deep});
    EXPECT_EQ(delivered(deep), "/c");
    for (int depth = 0; depth < 1000; ++depth) deep = bundle({deep});
    EXPECT_EQ(delivered(deep), "");
}

TEST(Parser, DropsWhatIsMalformedAndTheRestOfItsBundle) {
    const std::string malformed[] = {
        "",
        "/abc",
        padded("/x") + ",iii",
        message("/x", "ii", word(1)),
        message("/x", "h", word(1)),
        message("/x", "s", "open"),
        message("/x", "b", word(8) + "1234"),
        message("/x", "b", word(-4) + "1234"),
        padded("#bundle"),
    };
    for (const std::string& bad : malformed) {
        SCOPED_TRACE(testing::PrintToString(bad));
        EXPECT_EQ(delivered(bad), "");
        // The damage ends the innermost bundle: a was delivered before it, b after it is lost, and
        // the outer bundle goes on with c.
        EXPECT_EQ(delivered(bundle({bundle({a, bad, b}), c})), "/a/c");
    }
    // 9 would fit but is no multiple of four, 64 runs past the end, and INT32_MAX could overflow
    // if it were added to an offset.
    for (const int size : {-4, INT32_MIN, 9, 64, INT32_MAX}) {
        EXPECT_EQ(delivered(bundle({a}) + word(size) + c + element(b)), "/a") << size;
    }
}

TEST(Parser, PassesOverMessagesWhoseTypesAreMissingOrUnknown) {
    EXPECT_EQ(
        delivered(bundle({padded("/old") + word(1), padded("/bare"), message("/odd", "[i]", word(1)), c})),
        "/c");
}

TEST(Parser, StaysInsideDamagedPackets) {
    const std::string whole = bundle({a, bundle({b, c}), b});
    for (size_t length = 0; length < whole.size(); ++length) {
        // A cut packet may lose messages from the end, but may not yield a partial address or
        // change the order.
        EXPECT_TRUE(std::string("/a/b/c/b").starts_with(delivered(whole.substr(0, length))));
    }
    std::mt19937 random(1);
    for (int round = 0; round < 20000; ++round) {
        std::string damaged = whole;
        for (int n = 0; n < 3; ++n) damaged[random() % damaged.size()] = "\0\4\xFF\x7F#,sbh"[random() % 9];
        // The result may be anything here; the checks inside delivered() and its exactly sized
        // block do the testing. The fixed seed makes a failing round repeatable.
        delivered(damaged);
    }
}

TEST(Pattern, MatchesTheWholeText) {
    // Some rows are easy to break: * and ? also match a slash, a * within braces is literal, a -
    // before the closing bracket stands for itself, and {,b} at the end of a pattern does not
    // match the end of the text.
    const struct {
        const char* pattern;
        std::vector<const char*> matches, misses;
    } cases[] = {
        {"", {""}, {"a"}},
        {"/a", {"/a"}, {"/", "/ab", "/*"}},
        {"/a/*", {"/a/", "/a/b", "/a/b/c"}, {"/a", "/b/c"}},
        {"*b*b", {"bb", "abab", "bbabb"}, {"b", "bba"}},
        {"/a**", {"/a", "/abc"}, {"/"}},
        {"/a?b", {"/axb", "/a/b"}, {"/ab", "/axxb"}},
        {"/[a-c]x", {"/ax", "/bx", "/cx"}, {"/dx", "/-x", "/[x", "/x"}},
        {"/[!a-c]x", {"/dx", "/-x", "/[x"}, {"/bx", "/x"}},
        {"[a-]", {"a", "-"}, {"b"}},
        {"[0-2x7-9]", {"1", "x", "8"}, {"5"}},
        {"[]", {}, {"", "]"}},
        {"/{foo,bar}z", {"/fooz", "/barz"}, {"/z", "/foobarz"}},
        {"/{,foo}z", {"/z", "/fooz"}, {"/foo"}},
        {"{a,ab}{c,*}", {"ac", "abc", "a*"}, {"ab", "abx"}},
        {"/a{,b}", {"/ab"}, {"/a"}},
        {"a\\*", {"a*"}, {"ab", "a\\*"}},
        {"a\\", {}, {"a", "a\\"}},
    };
    CapturedOutput printed;
    for (const auto& [pattern, matches, misses] : cases) {
        for (const char* text : matches)
            EXPECT_TRUE(PatternMatch(pattern, text)) << pattern << " on " << text;
        for (const char* text : misses)
            EXPECT_FALSE(PatternMatch(pattern, text)) << pattern << " on " << text;
    }
    EXPECT_EQ(printed.text(), "");
}

TEST(Pattern, ReportsAFaultOnceAndOnlyWhenItIsReached) {
    CapturedOutput printed;
    // Four patterns give three reports: /x} already fails at the x, so its brace is never reached,
    // and *[ab reports once although the star can be tried at several places.
    for (const char* pattern : {"*[ab", "/{a,b", "/a]c", "/x}"}) EXPECT_FALSE(PatternMatch(pattern, "/abc"));
    EXPECT_EQ(printed.err(),
              "[murvo](via OSC): unterminated [ in pattern \".../[ab/...\"\n"
              "[murvo](via OSC): unterminated { in pattern \".../{a,b/...\"\n"
              "[murvo](via OSC): spurious ] in pattern \".../]c/...\"\n");
}

TEST(Pattern, DoesNotBacktrack) {
    // 250 times {a,aa,} covers 500 letters only if each item takes aa. Trying the combinations one
    // by one would practically never end, above all when the final b rules out a match.
    for (const char* item : {"*a", "{a,aa,}"}) {
        std::string pattern;
        for (int n = 0; n < 250; ++n) pattern += item;
        EXPECT_TRUE(PatternMatch(pattern, std::string(500, 'a')));
        EXPECT_FALSE(PatternMatch(pattern + 'b', std::string(500, 'a')));
    }
}

}  // namespace
}  // namespace murvo::test
