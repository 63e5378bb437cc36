#include "base/random.h"

#include <gtest/gtest.h>

namespace murvo {
namespace {

// For this count a plain remainder would put two thirds of the draws into the lower half.
TEST(Random, ExclusiveDrawsAreUnbiasedAndInRange) {
    constexpr int32_t kCount = kRandomMax / 3 * 2;
    int lower_half = 0;
    for (int i = 0; i < 3000; ++i) {
        const int32_t draw = irand_exclusive(kCount);
        ASSERT_TRUE(draw >= 0 && draw < kCount);
        lower_half += draw < kCount / 2;
        ASSERT_EQ(irand_exclusive(1), 0);
    }
    EXPECT_NEAR(lower_half, 1500, 150);
}

}  // namespace
}  // namespace murvo
