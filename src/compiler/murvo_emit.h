// The emitter: the last pass, which turns a checked syntax tree into code for the machine.
#pragma once

#include <memory>

#include "frontend/murvo_env.h"

namespace murvo {

class Murvo_Code;

class Murvo_Emitter {
public:
    explicit Murvo_Emitter(Murvo_Env& env) : env(env) {}

    Murvo_Env& env;
    bool dump = false;  ///< list each finished code on standard error

    // Set only while a program is being emitted.
    Murvo_Context* context = nullptr;
    Murvo_Code* code = nullptr;  ///< the innermost code under construction
};

std::unique_ptr<Murvo_Emitter> emit_engine_init(Murvo_Env& env);
bool emit_engine_shutdown(std::unique_ptr<Murvo_Emitter>& emit);

/// Returns the top-level code, which the context's namespace owns, or null after printing why not.
Murvo_VM_Code* emit_engine_emit_prog(Murvo_Emitter& emit, Murvo_Context& context, te_HowMuch how_much);

}  // namespace murvo
