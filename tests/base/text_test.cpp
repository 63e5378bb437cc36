/*
 * Checks number formatting, trimming, token splitting and the exact text of log and error
 * messages. The log tests capture stderr around the EM_ calls, which share a log level, a current
 * file and line positions, so each test puts back what it changed before it ends.
 */
#include <gtest/gtest.h>

#include "base/murvo_errmsg.h"
#include "base/util_string.h"

namespace murvo {
namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(Text, NumbersAreWrittenWhole) {
    EXPECT_EQ(ftoa(1.5, 3), "1.500");
    // The precision is capped at 32 digits.
    EXPECT_EQ(ftoa(2.0, 40), "2." + std::string(32, '0'));
    // 301 digits before the point, the point itself and 4 after it make 306.
    EXPECT_EQ(ftoa(1e300, 4).size(), 306u);
    EXPECT_EQ(ftoa(-std::nan(""), 4), "nan");
}

TEST(Text, OnlyBlanksAreTrimmedAndOnlyAsciiHasCase) {
    EXPECT_EQ(trim("  a b\t"), "a b");
    EXPECT_EQ(trim(" \t "), "");
    EXPECT_EQ(ltrim(" x\n "), "x\n ");
    EXPECT_EQ(rtrim(" x\n "), " x\n");
    EXPECT_EQ(toupper("aZ9é"), "AZ9é");
    EXPECT_EQ(tolower("aZ[É"), "az[É");
}

// The first bare colon ends the file name and later ones part the arguments, so "file::x" has an
// empty first argument. A backslash is dropped only before a colon.
TEST(Text, ATokenSplitsIntoFileAndArguments) {
    const struct {
        const char *token, *file;
        std::vector<std::string> args;
    } cases[] = {{"file:", "file", {}},     {"file::x", "file", {"", "x"}}, {"  f:a  ", "f", {"a"}},
                 {"a\\:b:c", "a:b", {"c"}}, {"a\\b\\", "a\\b\\", {}},       {"", "", {}}};
    std::string file;
    std::vector<std::string> args;
    for (const auto& c : cases) {
        EXPECT_TRUE(extract_args(c.token, file, args)) << c.token;
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(args, c.args);
    }
    EXPECT_FALSE(extract_args(":file", file, args));
}

// Level 0 is logged as 1, and 42 and 99 become 10. EM_setlog reports at level 2 after the change,
// so setting 1 silences its own message. The unmatched EM_poplog must not upset the indent.
TEST(Log, LevelsAreClampedAndLinesIndented) {
    CaptureStderr();
    EM_poplog();
    EM_log(0, "core");
    EM_log(2, "hidden");
    EM_setlog(99);
    {
        const LogIndent outer, inner;
        EM_log(42, "ok");
    }
    EM_setlog(1);
    EXPECT_EQ(GetCapturedStderr(),
              "[murvo]:(1:MZCORE): core\n"
              "[murvo]:(2:SYSTEM): setting log level to: 10 (ALL!!)...\n"
              "[murvo]:(10:ALL!!):  |  | ok\n");
}

TEST(Log, ErrorsNameTheirPlace) {
    CaptureStderr();
    EM_reset("songs/a.mz");
    for (const int line_end : {5, 12}) {
        EM_tokPos = line_end;
        EM_newline();
    }
    EM_error(8, "syntax error");
    EM_error2(12, "undefined");
    EM_reset("");
    EM_error2(0, "%s", std::string(2000, 'x').c_str());
    EXPECT_EQ(GetCapturedStderr(),
              "[a.mz]:line(2).char(3): syntax error\n[a.mz]:line(12): undefined\n[murvo]: " +
                  std::string(2000, 'x') + "\n");
    // The stored message is cut to 1023 characters, although stderr received all 2000.
    EXPECT_EQ(std::string(EM_lasterror()).size(), 1023u);
    EXPECT_STREQ(mini("dir/"), "/");
    EXPECT_STREQ(mini("/x"), "/x");
}

}  // namespace
}  // namespace murvo
