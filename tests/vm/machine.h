// A machine and its compiler in the test's own process, with a host that only records.
#pragma once

#include <gmock/gmock.h>

#include "base/sample_rate.h"
#include "compiler/murvo_compile.h"
#include "support/captured_output.h"
#include "support/restore.h"
#include "ugen/ugen_osc.h"
#include "ugen/ugen_xxx.h"
#include "vm/murvo_vm.h"

namespace murvo::test {

/// Supplies a rising ramp, the right channel negated, and keeps what comes out.
struct Recording_IO : Frame_IO {
    void read(float* frames, size_t count) override {
        for (; count > 0; --count, ++frames_read) {
            *frames++ = frames_read;
            *frames++ = -frames_read;
        }
    }
    void write(const float* frames, size_t count) override {
        output.insert(output.end(), frames, frames + 2 * count);
        longest_run = std::max(longest_run, count);
    }

    float frames_read = 0;
    std::vector<float> output;
    size_t longest_run = 0;
};

struct Machine {
    /// The machine sets the engine's rate and block size; they are given back when it goes.
    const Restore<double> rate_{g_srate};
    const Restore<unsigned> block_{g_buffer_size};

    /// In blocking mode the test calls `vm.run()` itself.
    explicit Machine(const Murvo_VM::Settings& settings = {.halt = false}, dl_query_fn module = nullptr) {
        EXPECT_TRUE(vm.initialize(settings));
        EXPECT_TRUE(compiler.initialize(vm, [&](Murvo_Compiler& self) {
            return load_module(*self.env, osc_query, "osc") && load_module(*self.env, xxx_query, "xxx") &&
                   (!module || load_module(*self.env, module, "test"));
        }));
        EXPECT_TRUE(vm.initialize_synthesis());
        if (!settings.audio.blocking) vm.run();
    }
    ~Machine() { vm.shutdown(); }

    Murvo_VM_Code& compile(const std::string& text, const std::string& name = "test.mz") {
        if (!compiler.go(name, text)) throw std::runtime_error(text + "\n" + captured.text());
        compiler.output()->name = name;
        return *compiler.output();
    }
    Murvo_VM_Shred& spork(const std::string& text) { return vm.spork(compile(text), nullptr); }
    int32_t send(Murvo_Msg msg) { return vm.process_msg(std::make_unique<Murvo_Msg>(std::move(msg))); }

    /// The lines printed since the last call.
    std::vector<std::string> lines() {
        std::vector<std::string> all = split_lines(captured.text());
        captured.clear();
        return all;
    }

    CapturedOutput captured;
    Recording_IO* io = new Recording_IO;
    Murvo_VM vm{std::unique_ptr<Frame_IO>(io)};
    Murvo_Compiler compiler;
};

}  // namespace murvo::test
