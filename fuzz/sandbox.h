// An engine without the modules that reach devices, the network or other programs.
#pragma once

#include "compiler/murvo_compile.h"
#include "lib/math_library.h"
#include "toolkit/ugen_zil.h"
#include "ugen/uana_extract.h"
#include "ugen/uana_xform.h"
#include "ugen/ugen_filter.h"
#include "ugen/ugen_osc.h"
#include "ugen/ugen_xxx.h"
#include "vm/murvo_vm.h"

namespace murvo {

// Owns a machine and the compiler that is bound to it. The order of the two members matters: the
// compiler is declared last and so destroyed first, while its machine still exists.
class Sandbox {
public:
    /// An engine keeps what it has compiled, so it is replaced now and then.
    static Sandbox& next() {
        constexpr int kInputsPerEngine = 300;
        static int inputs = 0;
        static std::unique_ptr<Sandbox> current;
        // True for inputs 0, 300, 600 and so on, so the first call also makes the first engine.
        if (inputs++ % kInputsPerEngine == 0) {
            // The old engine is gone before the new one is constructed; a single reset would have
            // both alive at once.
            current.reset();
            current.reset(new Sandbox);
        }
        return *current;
    }
    ~Sandbox() { vm.shutdown(); }

    // The targets call this after running an input, because the next input usually gets the same
    // engine.
    void remove_all_shreds() {
        vm.process_msg(std::make_unique<Murvo_Msg>(Murvo_Msg{.type = MSG_REMOVEALL}));
        vm.compute();
    }

    Murvo_VM vm{std::make_unique<Silence>()};
    Murvo_Compiler compiler;

private:
    struct Silence : Frame_IO {
        // A frame is two floats, hence twice the count.
        void read(float* frames, size_t count) override { std::fill_n(frames, 2 * count, 0.0f); }
        void write(const float*, size_t) override {}
    };

    Sandbox() {
        vm.initialize({.halt = false});
        compiler.initialize(vm, [](Murvo_Compiler& self) {
            const dl_query_fn modules[] = {osc_query,   xxx_query,     filter_query, zil::zil_query,
                                           xform_query, extract_query, libmath_query};
            // Stops at the first module that does not load, and hands that failure back to the
            // compiler.
            return std::ranges::all_of(modules,
                                       [&](auto query) { return load_module(*self.env, query, "fuzzed"); });
        });
        if (!vm.initialize_synthesis()) std::abort();
    }
};

}  // namespace murvo
