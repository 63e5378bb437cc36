// The toolkit's classes as the language sees them, in a machine of the test's own.
#include "support/native_classes.h"
#include "toolkit/signals.h"
#include "toolkit/ugen_zil.h"
#include "vm/machine.h"

namespace murvo::zil {
namespace {

// One expected row. The count leaves out what a class inherits, so BeeThree stands at 0 although
// its parent FM has 10.
struct Declared {
    std::string_view name, parent;
    size_t functions;  ///< its own, each overload counted
    // The answer that the class's message handler gives to "print". A row with false still needs a
    // handler, since the test refuses a null one.
    bool takes_messages;
};

// A class that loses a control, or gains one, moves to another parent or answers messages otherwise, shows
// here.
constexpr Declared kClasses[] = {
    {"ZilInstrument", "UGen", 5, true},
    {"BandedWG", "ZilInstrument", 17, false},
    {"BlowBotl", "ZilInstrument", 12, true},
    {"BlowHole", "ZilInstrument", 14, true},
    {"Bowed", "ZilInstrument", 12, true},
    {"Brass", "ZilInstrument", 15, true},
    {"Clarinet", "ZilInstrument", 15, true},
    {"Flute", "ZilInstrument", 19, true},
    {"Mandolin", "ZilInstrument", 12, true},
    {"ModalBar", "ZilInstrument", 27, true},
    {"Vorn", "ZilInstrument", 19, true},
    {"Saxofony", "ZilInstrument", 19, true},
    {"Shakers", "ZilInstrument", 14, true},
    {"Sitar", "ZilInstrument", 2, true},
    {"StifKarp", "ZilInstrument", 10, true},
    {"VoicForm", "ZilInstrument", 20, true},
    {"FM", "ZilInstrument", 10, true},
    {"BeeThree", "FM", 0, true},
    {"FMVoices", "FM", 6, true},
    {"HevyMetl", "FM", 0, true},
    {"PercFlut", "FM", 0, true},
    {"Pellux", "FM", 0, true},
    {"TubeBell", "FM", 0, true},
    {"Quarfy", "FM", 0, true},
    {"Delay", "UGen", 4, false},
    {"DelayA", "UGen", 4, false},
    {"DelayL", "UGen", 4, false},
    {"Echo", "UGen", 6, false},
    {"Envelope", "UGen", 14, false},
    {"ADSR", "Envelope", 17, false},
    {"FilterZil", "UGen", 1, false},
    {"OnePole", "UGen", 6, true},
    {"TwoPole", "UGen", 12, true},
    {"OneZero", "UGen", 6, true},
    {"TwoZero", "UGen", 10, true},
    {"PoleZero", "UGen", 10, true},
    {"KorRev", "UGen", 2, true},
    {"NRev", "UGen", 2, true},
    {"VUQRev", "UGen", 2, true},
    {"Chorus", "UGen", 9, true},
    {"Modulate", "UGen", 6, true},
    {"PitShift", "UGen", 6, true},
    {"SubNoise", "UGen", 2, true},
    {"WvIn", "UGen", 4, true},
    {"WaveLoop", "WvIn", 6, true},
    {"WvOut", "UGen", 12, true},
    {"BLT", "UGen", 6, true},
    {"Blit", "BLT", 0, true},
    {"BlitSaw", "BLT", 0, true},
    {"BlitSquare", "BLT", 0, true},
    {"JetTabl", "UGen", 0, true},
    {"Mesh2D", "UGen", 10, true},
};

TEST(Registration, DeclaresEveryClassWithItsParentControlsAndMessages) {
    // The loop reaches the types through the environment's shared instance, so nothing below
    // mentions this machine, although it is what loads zil_query.
    test::Machine machine({.halt = false}, zil_query);

    for (const auto& [name, parent, functions, takes_messages] : kClasses) {
        const Murvo_Type* type = Murvo_Env::instance()->global()->lookup_type(name, Climb::Outward);
        // A missing type or parent ends the whole test, because the lines below read through both
        // pointers. A wrong parent, count or answer merely adds a failure, and the loop goes on to
        // the next row.
        ASSERT_NE(type, nullptr) << name;
        ASSERT_NE(type->parent, nullptr) << name;
        EXPECT_EQ(type->parent->name, parent) << name;
        // Moving a function from a class to its parent changes two rows, even though scripts could
        // still call it on both. ADSR, for example, has 17 of its own beside the 14 that Envelope
        // declares.
        EXPECT_EQ(test::own_functions(*type).size(), functions) << name;
        ASSERT_NE(type->ugen_info->pmsg, nullptr) << name;
        // The handler gets null in place of a generator, so it must recognise "print" without
        // touching an instance. The pointer is asserted first because this line calls through it.
        EXPECT_EQ(type->ugen_info->pmsg(nullptr, "print", nullptr, nullptr), takes_messages) << name;
    }
}

}  // namespace
}  // namespace murvo::zil
