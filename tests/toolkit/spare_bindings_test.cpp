// The bindings that the engine itself does not declare, in a machine of the test's own.
#include "compiler/murvo_compile.h"
#include "toolkit/bindings/families.h"
#include "toolkit/signals.h"
#include "ugen/ugen_xxx.h"
#include "vm/murvo_vm.h"

namespace murvo::zil {
namespace {

/// Gives a constant input, and drops the output.
struct ConstantInput : Frame_IO {
    // Frames are stereo and interleaved, hence two floats for each.
    void read(float* interleaved, size_t frames) override { std::fill_n(interleaved, 2 * frames, 1.0f); }
    void write(const float*, size_t) override {}
};

TEST(SpareBindings, TheBiquadAndTheFormantSweepWorkAsUnitGenerators) {
    Murvo_Compiler compiler;
    Murvo_VM vm(std::make_unique<ConstantInput>());
    ASSERT_TRUE(vm.initialize({}));
    ASSERT_TRUE(compiler.initialize(vm, [](Murvo_Compiler& loading) {
        // The xxx module is loaded first, and a failure there skips the resonators and fails the
        // initialization.
        return load_module(*loading.env, xxx_query, "xxx") &&
               declare_resonators(*loading.env, "Quad", "Formant");
    }));
    ASSERT_TRUE(vm.initialize_synthesis());
    // A pole at 7350 Hz is a sixth of the rate, with a cosine of 0.5, so a radius of 0.5 gives a1
    // = -0.5 and a2 = 0.25. norm sets b0 to (1 - 0.25) / 2 = 0.375, and zrad then replaces b1 and
    // b2. With eqzs the coefficients become 1, 0 and -1, so a constant input of 1 yields 1 and
    // then 1 + 0.5 = 1.5.
    ASSERT_TRUE(compiler.go("test", R"(
        adc.chan(0) => Quad quad => Formant formant => blackhole;
        <<< quad.pfreq(), quad.zfreq(), quad.a0() >>>;
        quad.pfreq(7350); quad.prad(0.5); quad.norm(1); quad.zrad(0.25);
        <<< quad.a1(), quad.a2(), quad.b0(), quad.b1(), quad.b2() >>>;
        quad.eqzs();
        2::samp => now;
        <<< formant.last() >>>;)"));

    CapturedOutput output;
    vm.spork(*compiler.output(), nullptr);
    vm.run();
    vm.run(4);
    EXPECT_THAT(drain(output),
                testing::ElementsAre("0.000000 0.000000 1.000000",
                                     "-0.500000 0.250000 0.375000 -0.500000 0.062500", "1.500000 :(float)"));
}

}  // namespace
}  // namespace murvo::zil
