// The compiler driver: takes a text through the passes, and keeps all that it declares or nothing.
//
// There is no lock here. Whoever compiles holds one lock around `go` and `output` together.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "base/util_thread.h"
#include "compiler/murvo_dl.h"
#include "frontend/murvo_env.h"

namespace murvo {

class Murvo_Emitter;
class Murvo_VM;

class Murvo_Compiler {
public:
    /// Declares the modules' classes; false when one that the engine needs has failed.
    using Module_Loader = std::function<bool(Murvo_Compiler&)>;

    Murvo_Compiler();
    ~Murvo_Compiler();

    /// Starts the type system and the emitter and loads the modules. A failure leaves the compiler shut down.
    bool initialize(Murvo_VM& vm, const Module_Loader& load_modules = {});
    /// Frees everything that was compiled, so the machine must have been shut down first.
    void shutdown();

    /// Compiles a text. On failure the errors have been printed and the global namespace is as it was.
    /// `may_commit`, when given, is asked last, before anything is committed: when it says no, the compile
    /// fails as well, with no output, and its caller has said why.
    bool go(std::string_view file_name, std::string_view text, const std::function<bool()>& may_commit = {});
    /// Ends the thread on which compiles from small stacks run; the next that needs it makes it anew. Any
    /// thread may call this at any time, even while a compile runs, which it leaves to end the thread when it
    /// is done. It may wait for an idle thread to end, and frees memory, so a signal handler may not.
    void release_thread();
    /// The top-level code of the last compile that got as far as the emitter; null if it failed there.
    Murvo_VM_Code* output() const { return code_; }

    // The passes, over a context that has been loaded. The whole file's code stays with the context only; the
    // other two also make it the output.
    bool do_entire_file(Murvo_Context& context);
    bool do_only_classes(Murvo_Context& context);
    bool do_all_except_classes(Murvo_Context& context);

    // Finding the file that defines a type is left to the user, whichever way the switch stands. When it is
    // on, `go` takes the output from the context, so a text that the emitter refuses leaves the output as the
    // compile before left it.
    void set_auto_depend(bool automatic);
    bool resolve(std::string_view /*type*/) const { return auto_depend_; }
    Murvo_Context* find_recent_path(std::string_view) const { return nullptr; }
    Murvo_Context* find_recent_type(std::string_view) const { return nullptr; }
    bool add_recent_path(std::string_view, Murvo_Context*) { return true; }

    // Null while the compiler is shut down.
    Murvo_Env* env = nullptr;
    std::unique_ptr<Murvo_Emitter> emitter;

private:
    bool load_internal_modules(const Module_Loader& load_modules);
    bool do_normal(std::string_view file_name, std::string_view text,
                   const std::function<bool()>& may_commit);
    bool do_auto_depend(std::string_view file_name, std::string_view text,
                        const std::function<bool()>& may_commit);
    /// Checks and emits, and keeps the emitted code, null when the emitter refused.
    bool run_passes(Murvo_Context& context, te_HowMuch how_much);
    /// Passes 0 to 3; without classes, pass 0 is left out.
    bool check(Murvo_Context& context, te_HowMuch how_much);
    /// The top-level code, or null when the emitter refused.
    Murvo_VM_Code* emit(Murvo_Context& context, te_HowMuch how_much);
    bool transact(std::unique_ptr<Murvo_Context> context, const std::function<bool(Murvo_Context&)>& work,
                  const std::function<bool()>& may_commit = {});

    Murvo_VM_Code* code_ = nullptr;
    bool auto_depend_ = false;
    DeepStack stack_;
};

/// Runs a module's query function and imports the classes that it declared through the record.
bool load_module(Murvo_Env& env, dl_query_fn query, const char* name, const char* nspc_path = "global");

}  // namespace murvo
