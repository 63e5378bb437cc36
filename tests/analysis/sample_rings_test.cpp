/*
 * Pins down how the two rings order, add and lose samples, by comparing whole sequences read
 * through `first`. That helper reads a const ring, so a second call starts at the same sample.
 * Within a test, later steps build on what earlier ones left in the ring.
 */
#include "ugen/analysis/sample_rings.h"

#include <gmock/gmock.h>

#include "base/murvo_errmsg.h"
#include "support/captured_output.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;
using testing::EndsWith;

std::vector<float> first(size_t count, const SampleRing& ring) {
    // The -1 would show any place that `get` left unfilled.
    std::vector<float> samples(count, -1);
    ring.get(samples.data(), count);
    return samples;
}

TEST(AccumBuffer, GivesTheLatestSamplesOldestFirstAndKeepsThemOverAResize) {
    AccumBuffer ring;
    ASSERT_TRUE(ring.resize(4));
    for (float sample : {1, 2, 3, 4, 5, 6}) ring.put(sample);
    EXPECT_THAT(first(2, ring), ElementsAre(3, 4));
    EXPECT_THAT(first(6, ring), ElementsAre(3, 4, 5, 6, 0, 0));
    // Growing puts zeros after 3, 4, 5, 6, and the 7 then replaces the oldest, 3. Shrinking to 2
    // keeps the oldest two.
    ASSERT_TRUE(ring.resize(6));
    ring.put(7);
    EXPECT_THAT(first(6, ring), ElementsAre(4, 5, 6, 0, 0, 7));
    ASSERT_TRUE(ring.resize(2));
    EXPECT_THAT(first(3, ring), ElementsAre(4, 5, 0));
}

TEST(DeccumBuffer, AddsFramesFromTheReadPositionAndDropsWhatDoesNotFit) {
    EM_setlog(LOG_WARNING);
    CapturedOutput captured;
    const float frame[] = {1, 2, 3, 4, 5};
    DeccumBuffer ring;
    ASSERT_TRUE(ring.resize(4));
    ring.put(frame, 4);
    EXPECT_EQ(ring.get(), 1);
    EXPECT_EQ(ring.get(), 2);
    // Reading cleared the first two places, so 1 to 4 land on 3, 4, 0, 0 and give 4, 6, 3, 4; the
    // 5 is dropped.
    ring.put(frame, 5);
    EXPECT_THAT(first(5, ring), ElementsAre(4, 6, 3, 4, 0));
    EXPECT_THAT(split_lines(captured.err()),
                ElementsAre(EndsWith("(IFFT): discarding data during OLA synthesis...")));
}

TEST(SampleRings, AreHarmlessWithoutStorage) {
    EM_setlog(LOG_WARNING);
    CapturedOutput captured;
    AccumBuffer accum;
    accum.resize(4);
    EXPECT_FALSE(accum.resize(2000000000));
    EXPECT_THAT(captured.err(), EndsWith("AccumBuffer:resize(2000000000) failed to allocated...\n"));
    accum.put(1);
    EXPECT_THAT(first(2, accum), ElementsAre(0, 0));

    DeccumBuffer deccum;
    deccum.resize(4);
    deccum.cleanup();
    const float sample = 1;
    deccum.put(&sample, 1);
    EXPECT_EQ(deccum.get(), 0);
}

}  // namespace
}  // namespace murvo::test
