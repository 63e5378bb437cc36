/*
 * Links shared libraries as private copies and calls into them, so that a library loaded many
 * times keeps separate state each time. What cannot be linked gives a null module, and a file that
 * is no library also a line on the error output.
 */
#include "platform/loader/object_file.h"

#include <gmock/gmock.h>

#include "support/captured_output.h"
#include "support/files.h"

namespace murvo::test {
namespace {

TEST(ObjectFile, CopiesShareNothing) {
    for (int copy = 0; copy < 40; ++copy) {
        const NSModule module = link_private_copy(built("tests/counter.so").c_str());
        const auto next = find_symbol<int()>(module, "next");
        ASSERT_NE(next, nullptr);
        // The count starts at 1 in each copy, although the earlier copies stay linked.
        EXPECT_EQ(next(), 1);
        EXPECT_EQ(next(), 2);
        EXPECT_EQ(NSLookupSymbolInModule(module, "_previous"), nullptr);
    }
}

TEST(ObjectFile, WhatIsNoLibraryIsRefused) {
    const TempFolder folder;
    const CapturedOutput captured;
    write_file("text.so", "not a library");
    EXPECT_EQ(link_private_copy("missing.so"), nullptr);
    EXPECT_EQ(link_private_copy("."), nullptr);
    EXPECT_EQ(link_private_copy("text.so"), nullptr);
    EXPECT_THAT(captured.err(), testing::StartsWith("cannot link text.so: "));
    EXPECT_NE(link_private_copy(built("tests/counter.so").c_str()), nullptr);
}

}  // namespace
}  // namespace murvo::test
