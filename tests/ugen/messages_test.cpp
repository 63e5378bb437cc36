/*
 * Builds unit generators in a machine that has loaded three native libraries, sends them messages
 * by name and checks who accepts. A class without a function of its own may answer through its
 * parent's.
 */
#include "ugen/uana_extract.h"
#include "ugen/uana_xform.h"
#include "ugen/ugen_filter.h"
#include "vm/factory.h"
#include "vm/machine.h"

namespace murvo::test {
namespace {

TEST(Messages, ReachTheFunctionOfTheClassOrOfItsParent) {
    Machine machine({.halt = false}, [](Murvo_DL_Query* query) {
        return filter_query(query) && xform_query(query) && extract_query(query);
    });
    const auto accepts = [&](std::string_view name, const char* message) {
        const Murvo_Type& type = *machine.compiler.env->global()->lookup_type(name, Climb::Outward);
        const Ref<Murvo_Object> unit = construct_native(type, nullptr);
        return static_cast<Murvo_UGen&>(*unit).pmsg(unit.get(), message, nullptr, nullptr);
    };
    for (const char* name : {"Phasor", "SawOsc", "Gen10", "DelayP", "FFT", "IDCT", "RMS", "XCorr"})
        EXPECT_TRUE(accepts(name, "print")) << name;
    for (const char* name : {"LiSa", "LPF", "Teabox"}) EXPECT_FALSE(accepts(name, "print")) << name;
    EXPECT_FALSE(accepts("SinOsc", "other"));
    EXPECT_FALSE(accepts("Gen10", "other"));
    // Two of the names print this line, although SinOsc itself was not sent "print".
    EXPECT_EQ(machine.captured.out(), "SinOsc: (freq=220.000000)SinOsc: (freq=220.000000)");
}

}  // namespace
}  // namespace murvo::test
