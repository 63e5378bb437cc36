/*
 * Calls the toolkit's shared settings and helpers directly, then the defaults of the Instrmnt base
 * class. The sample rate and the wave path are global, so the test that changes them puts both
 * back. Errors and instrument warnings are checked through captured output.
 */
#include "support/restore.h"
#include "toolkit/instrmnt.h"
#include "toolkit/signals.h"

namespace murvo::zil {
namespace {

using testing::ElementsAre;

TEST(Zil, SettingsIgnoreWhatMakesNoSense) {
    const test::Restore rate(g_srate);
    const test::AtEnd path([kept = Zil::rawwavePath()] { Zil::setRawwavePath(kept); });
    Zil::setSampleRate(48000);
    // Zero, negative and NaN rates must leave the 48000 in place.
    for (double rate : {0.0, -1.0, kNaN}) Zil::setSampleRate(rate);
    EXPECT_EQ(Zil::sampleRate(), 48000);

    Zil::setRawwavePath("");
    EXPECT_EQ(Zil::rawwavePath(), "../../rawwaves/");
    for (const char* path : {"waves", "waves/"}) {
        Zil::setRawwavePath(path);
        EXPECT_EQ(Zil::rawwavePath(), "waves/");
    }
}

TEST(Zil, SwapsBytesAndSleeps) {
    unsigned char bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The three swaps build on each other: all eight bytes turn to 8 7 6 5 4 3 2 1, the first four
    // then to 5 6 7 8, and the first two to 6 5.
    Zil::swap64(bytes);
    Zil::swap32(bytes);
    Zil::swap16(bytes);
    EXPECT_THAT(bytes, ElementsAre(6, 5, 7, 8, 4, 3, 2, 1));

    const auto start = std::chrono::steady_clock::now();
    Zil::sleep(5);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
}

TEST(Zil, AnErrorIsPrintedWholeAndThenThrownButANoticeIsNot) {
    CapturedOutput output;
    Zil::handleError("quiet", ZilError::QUIET_NOTICE);
    Zil::handleError("notice", ZilError::NOTICE);
    const std::string text(300, 'x');
    try {
        // The exception must carry the text although it was printed already. The error stream
        // shows all 300 characters, while printMessage cuts its line at 255.
        Zil::handleError(text, ZilError::FILE_MISSING);
        FAIL();
    } catch (const ZilError& error) {
        EXPECT_EQ(error.getType(), 3);
        error.printMessage();
    }
    EXPECT_EQ(output.err(), "notice\n" + text + '\n');
    EXPECT_EQ(output.out(), text.substr(0, 255) + '\n');
}

TEST(Zil, TheRangeGuardExcludesItsBounds) {
    // Magnitudes pass when strictly between 1e-15 and 1e15; the rest become 0, including infinity
    // and NaN.
    for (double v : {1e-16, 1e-15, -1e15, kInfinity, kNaN}) EXPECT_EQ(flushToZero(v), 0) << v;
    for (double v : {-0.5, 2e-15, 9e14}) EXPECT_EQ(flushToZero(v), v);
}

TEST(Instrmnt, HasNoFrequencyOfItsOwnAndSplitsItsOutputInTwo) {
    struct Counter : Instrmnt {
        double tick() override { return lastOutput_ += 0.4; }
    } counter;
    Instrmnt& instrument = counter;
    EXPECT_THAT(take(instrument, 2), IsNear({0.4, 0.8}));
    // The second tick reached 0.8, and each side gets half.
    EXPECT_EQ(instrument.lastOutLeft(), 0.4);
    EXPECT_EQ(instrument.lastOutRight(), 0.4);

    CapturedOutput output;
    // The base class only warns, so 440 is not kept and the frequency reads 0.
    instrument.setFrequency(440);
    EXPECT_EQ(instrument.getFrequency(), 0);
    EXPECT_EQ(output.err(), "[murvo](via ZIL): Instrmnt: virtual setFrequency function call!\n");
}

}  // namespace
}  // namespace murvo::zil
