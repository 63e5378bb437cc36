// The controls that reach an instrument without passing through a controller's range.
#include <gmock/gmock.h>

#include "base/util_string.h"
#include "support/engine.h"

namespace murvo {
namespace {

// Builds one script for each instrument, which sends seven values, among them infinities and a
// NaN, to each listed control after a note has begun. It then sets those controls to 0.5 and
// starts a new note, which must still sound 4000 samples later, so no value may silence the
// instrument for good.
TEST(InstrumentControls, TakeAnyValueInTheMiddleOfANote) {
    const std::pair<const char*, std::vector<const char*>> kControls[] = {
        {"Mandolin", {"pluck", "pluckPos", "bodySize", "stringDamping", "stringDetune"}},
        {"StifKarp", {"pluck", "pickupPosition", "stretch", "baseLoopGain"}},
        {"Bowed", {"startBowing", "stopBowing", "vibratoFreq"}},
        {"Saxofony", {"rate", "startBlowing", "stopBlowing", "blowPosition", "vibratoFreq"}},
        {"BlowHole", {"vent", "tonehole"}},
        {"Flute", {"rate", "startBlowing", "stopBlowing", "jetDelay", "jetReflection", "endReflection"}},
        {"ModalBar",
         {"strike", "damp", "stickHardness", "strikePosition", "modeRatio", "modeRadius", "modeGain"}},
        {"BandedWG", {"pluck", "bowRate", "startBowing", "stopBowing"}},
        {"Vorn", {"lfoDepth", "lfoSpeed"}},
        {"VoicForm", {"voiced", "unVoiced", "pitchSweepRate", "freq", "vibratoFreq"}},
        {"HevyMetl", {"lfoDepth", "lfoSpeed", "controlOne", "controlTwo"}},
        {"TubeBell", {"lfoDepth", "controlOne", "controlTwo"}},
    };
    test::Engine engine;
    for (const auto& [name, controls] : kControls) {
        std::string wild, tame;
        for (const char* control : controls) {
            // 64 samples pass after each setting, so that the instrument computes with the value
            // before the next one replaces it.
            wild += format("values[i] => x.%s; 64::samp => now;", control);
            tame += format("0.5 => x.%s;", control);
        }
        ASSERT_TRUE(engine.run(format(R"(
            %s x => blackhole;
            1.0 / 0.0 => float infinity;
            [0.0, -1.0, -2000.0, Math.pow(10, 300), infinity, -infinity, infinity - infinity] @=> float values[];
            for (0 => int i; i < values.size(); i++) { x.noteOn(0.5); %s }
            %s
            440 => x.freq;
            x.noteOn(0.5);
            4000::samp => now;
            if (x.last() != 0) <<< "%s", "still sounds" >>>;)",
                                      name, wild.c_str(), tame.c_str(), name)));
        // Long enough for the longest script: ModalBar needs 7 values * 7 controls * 64 + 4000 =
        // 7136 samples.
        engine.pull(8000);
        EXPECT_TRUE(engine.printed(format("%s still sounds", name))) << name;
    }
}

}  // namespace
}  // namespace murvo
