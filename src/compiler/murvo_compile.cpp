#include "compiler/murvo_compile.h"

#include <exception>

#include "base/murvo_errmsg.h"
#include "base/sanitizers.h"
#include "compiler/murvo_emit.h"
#include "compiler/murvo_import.h"
#include "compiler/type_engine.h"
#include "frontend/murvo_check.h"
#include "frontend/murvo_parse.h"
#include "frontend/murvo_scan.h"
#include "vm/murvo_code.h"

namespace murvo {
namespace {

/// The passes recurse over a text's nesting. A compile takes this much of its caller's stack below the frame
/// of the call, or goes to the compiler's thread, whose stack holds the deepest text of any shape that the
/// parser accepts: in an optimised build that text takes under 7 MB, in a sanitized one ten times that.
#if defined(__OPTIMIZE__) && !MURVO_ADDRESS_SANITIZER && !MURVO_THREAD_SANITIZER
constexpr size_t kCompileShareBytes = 32 << 10;
constexpr size_t kCompileThreadBytes = 16 << 20;
#else
constexpr size_t kCompileShareBytes = 512 << 10;
constexpr size_t kCompileThreadBytes = 160 << 20;
#endif

/// Keeps a context loaded. Whatever has not been committed by the end is rolled back, even if an exception
/// has cut a pass short in the middle of a class.
class LoadedContext {
public:
    LoadedContext(Murvo_Env& env, Murvo_Context& context) : env_(env) {
        env_.reset();
        type_engine_load_context(env_, context);
    }
    LoadedContext(const LoadedContext&) = delete;
    ~LoadedContext() {
        if (!committed_) env_.global()->rollback();
        env_.nspc_stack.resize(kDepthWhenLoaded);
        type_engine_unload_context(env_);
        env_.reset();
    }

    void commit() {
        env_.global()->commit();
        committed_ = true;
    }

private:
    static constexpr size_t kDepthWhenLoaded = 2;

    Murvo_Env& env_;
    bool committed_ = false;
};

/// A context is kept for the engine's life, however often its file is added, and most of its weight is the
/// tree. Once the code has been emitted, only the heads of the functions and classes are read again.
void drop_statements(std::vector<a_Section_>& sections, te_HowMuch how_much) {
    for_each_section(
        sections, how_much, [](a_Stmt_List& list) { return list = a_Stmt_List(), true; },
        [](a_Func_Def_& def) { return def.code.reset(), true; },
        [](a_Class_Def_& def) { return drop_statements(def.body, te_do_all), true; });
}

}  // namespace

Murvo_Compiler::Murvo_Compiler() : stack_(kCompileShareBytes, kCompileThreadBytes) {}

Murvo_Compiler::~Murvo_Compiler() {
    shutdown();
}

bool Murvo_Compiler::initialize(Murvo_VM& vm, const Module_Loader& load_modules) {
    EM_log(LOG_SYSTEM, "initializing compiler...");
    const LogIndent indent;
    // A new compiler has read no text, so the errors of its modules name none, whatever an earlier compiler
    // on this thread read. Not at shut-down: at process exit, that comes after the thread's line records
    // have been destroyed.
    EM_reset({});
    env = type_engine_init(vm);
    if (!env) return false;
    emitter = emit_engine_init(*env);
    auto_depend_ = false;
    if (load_internal_modules(load_modules)) return true;
    shutdown();
    return false;
}

bool Murvo_Compiler::load_internal_modules(const Module_Loader& load_modules) {
    EM_log(LOG_SEVERE, "loading built-in modules...");
    const LogIndent indent;
    return transact(type_engine_make_context(nullptr, "@[internal]"),
                    [&](Murvo_Context&) { return !load_modules || load_modules(*this); });
}

void Murvo_Compiler::shutdown() {
    EM_log(LOG_SYSTEM, "shutting down compiler...");
    const LogIndent indent;
    emitter.reset();
    if (env) type_engine_shutdown();
    env = nullptr;
    code_ = nullptr;
    auto_depend_ = false;
}

void Murvo_Compiler::release_thread() {
    stack_.release();
}

void Murvo_Compiler::set_auto_depend(bool automatic) {
    EM_log(LOG_SYSTEM, "type dependency resolution: %s", automatic ? "AUTO" : "MANUAL");
    auto_depend_ = automatic;
}

bool Murvo_Compiler::go(std::string_view file_name, std::string_view text,
                        const std::function<bool()>& may_commit) {
    // The caller's question may take a lock that the caller itself releases later.
    std::function<bool()> asked_there;
    if (may_commit) asked_there = [&] { return on_waiting_thread(may_commit); };
    bool compiled = false, exhausted = false;
    const auto compile = [&] {
        try {
            compiled = env && (auto_depend_ ? do_auto_depend(file_name, text, asked_there)
                                            : do_normal(file_name, text, asked_there));
        } catch (const std::exception&) {
            // The passes throw nothing of their own, so this is the library running out of room.
            exhausted = true;
        }
    };
    const std::error_code refused = stack_.run(compile);
    if (!refused && !exhausted) return compiled;
    code_ = nullptr;
    if (refused == std::errc::value_too_large) {
        EM_error2(0, "the text nests too deep for the compiler's stack");
    } else if (refused) {
        EM_error2(0,
                  "the calling thread has too little stack for this compile, and no thread could be started "
                  "for it: %s",
                  refused.message().c_str());
    } else {
        EM_error2(0, "out of memory!");
    }
    return false;
}

bool Murvo_Compiler::do_normal(std::string_view file_name, std::string_view text,
                               const std::function<bool()>& may_commit) {
    a_Program tree = murvo_parse(file_name, text);
    const auto work = [this](Murvo_Context& context) { return run_passes(context, te_do_all); };
    return tree && transact(type_engine_make_context(std::move(tree), file_name), work, may_commit);
}

bool Murvo_Compiler::do_auto_depend(std::string_view file_name, std::string_view text,
                                    const std::function<bool()>& may_commit) {
    a_Program tree = murvo_parse(file_name, text);
    const auto work = [this](Murvo_Context& context) {
        if (!do_entire_file(context)) return false;
        code_ = context.code().get();
        if (!code_) EM_error2(0, "internal error: context->code() NULL!");
        return code_ != nullptr;
    };
    return tree && transact(type_engine_make_context(std::move(tree), file_name), work, may_commit);
}

/// Does the work with the context loaded. If it succeeds, the context and its global names stay for good.
bool Murvo_Compiler::transact(std::unique_ptr<Murvo_Context> context,
                              const std::function<bool(Murvo_Context&)>& work,
                              const std::function<bool()>& may_commit) {
    LoadedContext loaded(*env, *context);
    if (!work(*context)) return false;
    if (may_commit && !may_commit()) {
        // The code goes with its context.
        code_ = nullptr;
        return false;
    }
    env->kept_contexts.push_back(std::move(context));
    loaded.commit();
    return true;
}

bool Murvo_Compiler::do_entire_file(Murvo_Context& context) {
    return check(context, te_do_all) && emit(context, te_do_all);
}

bool Murvo_Compiler::do_only_classes(Murvo_Context& context) {
    return run_passes(context, te_do_classes_only);
}

bool Murvo_Compiler::do_all_except_classes(Murvo_Context& context) {
    return run_passes(context, te_do_no_classes);
}

bool Murvo_Compiler::run_passes(Murvo_Context& context, te_HowMuch how_much) {
    if (!check(context, how_much)) return false;
    code_ = emit(context, how_much);
    return code_ != nullptr;
}

bool Murvo_Compiler::check(Murvo_Context& context, te_HowMuch how_much) {
    a_Program_* tree = context.parse_tree.get();
    return (how_much == te_do_no_classes || type_engine_scan0_prog(*env, tree, how_much)) &&
           type_engine_scan1_prog(*env, tree, how_much) && type_engine_scan2_prog(*env, tree, how_much) &&
           type_engine_check_context(*env, context, how_much);
}

Murvo_VM_Code* Murvo_Compiler::emit(Murvo_Context& context, te_HowMuch how_much) {
    Murvo_VM_Code* code = emit_engine_emit_prog(*emitter, context, how_much);
    if (!code) return nullptr;
    context.progress = Murvo_Context::P_ALL;
    drop_statements(context.parse_tree->sections, how_much);
    return code;
}

bool load_module(Murvo_Env& env, dl_query_fn query, const char* name, const char* nspc_path) {
    Murvo_DLL dll(name);
    if (dll.load(query) && type_engine_add_dll(env, dll, nspc_path)) return true;
    print_err("[murvo]: internal error loading module '%s.%s'...\n", nspc_path, name);
    return false;
}

}  // namespace murvo
