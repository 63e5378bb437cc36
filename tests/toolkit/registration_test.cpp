// The toolkit's classes as the language sees them, in a machine of the test's own.
#include "compiler/murvo_compile.h"
#include "support/native_classes.h"
#include "toolkit/signals.h"
#include "toolkit/ugen_zil.h"
#include "vm/murvo_vm.h"

namespace murvo::zil {
namespace {

struct Silence : Frame_IO {
    void read(float* interleaved, size_t frames) override { std::fill_n(interleaved, 2 * frames, 0.0f); }
    void write(const float*, size_t) override {}
};

struct Declared {
    std::string_view name, parent;
    size_t functions;  ///< its own, each overload counted
};

// A class that loses a control, or gains one, or moves to another parent, shows here.
constexpr Declared kClasses[] = {
    {"ZilInstrument", "UGen", 5},
    {"BandedWG", "ZilInstrument", 17},
    {"BlowBotl", "ZilInstrument", 12},
    {"BlowHole", "ZilInstrument", 14},
    {"Bowed", "ZilInstrument", 12},
    {"Brass", "ZilInstrument", 15},
    {"Clarinet", "ZilInstrument", 15},
    {"Flute", "ZilInstrument", 19},
    {"Mandolin", "ZilInstrument", 12},
    {"ModalBar", "ZilInstrument", 27},
    {"Vorn", "ZilInstrument", 19},
    {"Saxofony", "ZilInstrument", 19},
    {"Shakers", "ZilInstrument", 14},
    {"Sitar", "ZilInstrument", 2},
    {"StifKarp", "ZilInstrument", 10},
    {"VoicForm", "ZilInstrument", 20},
    {"FM", "ZilInstrument", 10},
    {"BeeThree", "FM", 0},
    {"FMVoices", "FM", 6},
    {"HevyMetl", "FM", 0},
    {"PercFlut", "FM", 0},
    {"Pellux", "FM", 0},
    {"TubeBell", "FM", 0},
    {"Quarfy", "FM", 0},
    {"Delay", "UGen", 4},
    {"DelayA", "UGen", 4},
    {"DelayL", "UGen", 4},
    {"Echo", "UGen", 6},
    {"Envelope", "UGen", 14},
    {"ADSR", "Envelope", 17},
    {"FilterZil", "UGen", 1},
    {"OnePole", "UGen", 6},
    {"TwoPole", "UGen", 12},
    {"OneZero", "UGen", 6},
    {"TwoZero", "UGen", 10},
    {"PoleZero", "UGen", 10},
    {"KorRev", "UGen", 2},
    {"NRev", "UGen", 2},
    {"VUQRev", "UGen", 2},
    {"Chorus", "UGen", 9},
    {"Modulate", "UGen", 6},
    {"PitShift", "UGen", 6},
    {"SubNoise", "UGen", 2},
    {"WvIn", "UGen", 4},
    {"WaveLoop", "WvIn", 6},
    {"WvOut", "UGen", 12},
    {"BLT", "UGen", 6},
    {"Blit", "BLT", 0},
    {"BlitSaw", "BLT", 0},
    {"BlitSquare", "BLT", 0},
    {"JetTabl", "UGen", 0},
    {"Mesh2D", "UGen", 10},
};

TEST(Registration, DeclaresEveryClassWithItsParentAndItsControls) {
    Murvo_Compiler compiler;
    Murvo_VM vm(std::make_unique<Silence>());
    ASSERT_TRUE(vm.initialize({}));
    ASSERT_TRUE(compiler.initialize(
        vm, [](Murvo_Compiler& loading) { return load_module(*loading.env, zil_query, "zil"); }));

    for (const auto& [name, parent, functions] : kClasses) {
        const Murvo_Type* type = Murvo_Env::instance()->global()->lookup_type(name, Climb::Outward);
        ASSERT_NE(type, nullptr) << name;
        ASSERT_NE(type->parent, nullptr) << name;
        EXPECT_EQ(type->parent->name, parent) << name;
        EXPECT_EQ(test::own_functions(*type).size(), functions) << name;
    }
}

}  // namespace
}  // namespace murvo::zil
