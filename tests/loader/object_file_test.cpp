#include "platform/loader/object_file.h"

#include <gmock/gmock.h>

#include "support/captured_output.h"
#include "support/files.h"

namespace murvo::test {
namespace {

NSModule link(const std::string& path) {
    NSObjectFileImage image;
    NSCreateObjectFileImageFromFile(path.c_str(), &image);
    const NSModule module = NSLinkModule(image, path.c_str(), kLinkBindNow | kLinkPrivate);
    NSDestroyObjectFileImage(image);
    return module;
}

TEST(ObjectFile, CopiesShareNothing) {
    for (int copy = 0; copy < 40; ++copy) {
        const NSModule module = link(built("tests/counter.so"));
        const auto next =
            reinterpret_cast<int (*)()>(NSAddressOfSymbol(NSLookupSymbolInModule(module, "_next")));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next(), 1);
        EXPECT_EQ(next(), 2);
        EXPECT_EQ(NSLookupSymbolInModule(module, "_previous"), nullptr);
    }
}

TEST(ObjectFile, WhatIsNoLibraryIsRefused) {
    const TempFolder folder;
    const CapturedOutput captured;
    write_file("text.so", "not a library");
    EXPECT_EQ(link("missing.so"), nullptr);
    EXPECT_EQ(link("."), nullptr);
    EXPECT_EQ(link("text.so"), nullptr);
    EXPECT_THAT(captured.err(), testing::StartsWith("cannot link text.so: "));
    EXPECT_NE(link(built("tests/counter.so")), nullptr);
}

}  // namespace
}  // namespace murvo::test
