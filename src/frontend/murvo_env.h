// The type environment, and the contexts that own what each compile makes.
//
// All of it belongs to whichever thread holds the compiler's lock.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frontend/murvo_absyn.h"

namespace murvo {

/// One compiled text: its tree, its namespace and every record made for it. A context that compiled is kept
/// for the engine's life, since code and objects point into it; one that failed is destroyed.
struct Murvo_Context {
    enum Progress { P_NONE = 0, P_ALL = 2 };

    Murvo_Context(a_Program tree, std::string_view file_name);
    ~Murvo_Context();

    Murvo_Type* new_Murvo_Type();
    Murvo_Value* new_Murvo_Value(Murvo_Type* type, std::string_view name);
    Murvo_Func* new_Murvo_Func();
    Murvo_Namespace* new_Murvo_Namespace();
    Murvo_UGen_Info* new_Murvo_UGen_Info();

    /// The top-level code, once it has been emitted.
    const Ref<Murvo_VM_Code>& code() const { return nspc->pre_ctor; }

    void add_commit_candidate(Murvo_Namespace* candidate) { commit_candidates.insert(candidate); }
    void commit();
    void rollback();

    std::string file_name;
    a_Program parse_tree;
    Murvo_Namespace* nspc = nullptr;
    a_Class_Def_* public_class = nullptr;
    bool has_error = false;
    Progress progress = P_NONE;
    std::vector<std::unique_ptr<Murvo_Type>> made_types;
    std::vector<std::unique_ptr<Murvo_Value>> made_values;
    std::vector<std::unique_ptr<Murvo_Func>> made_funcs;
    std::vector<std::unique_ptr<Murvo_Namespace>> made_namespaces;
    std::vector<std::unique_ptr<Murvo_UGen_Info>> made_ugen_infos;
    /// The definitions that were built for native functions and classes.
    std::vector<a_Section_> imported;
    /// What the emitted code points to: literals, spork codes, the block of the file's variables.
    std::vector<Ref<Murvo_VM_Object>> emitted;
    std::set<Murvo_Namespace*> commit_candidates;
};

/// The global namespace, and the place in a program that a pass has reached.
class Murvo_Env {
public:
    static bool startup();
    /// Null before start-up and after shut-down.
    static Murvo_Env* instance() { return our_instance; }
    static bool shutdown();

    Murvo_Namespace* global() const { return global_context.nspc; }
    /// Returns to the global scope. No context may be loaded.
    void reset();

    void enter_namespace(Murvo_Namespace* nspc);
    void leave_namespace();
    /// Makes the class and its namespace current.
    void enter_class(Murvo_Type* type);
    void leave_class();

    /// Current whenever no compile is under way; owns the core classes.
    Murvo_Context global_context{nullptr, "@[global]"};
    /// The contexts that compiled, oldest first.
    std::vector<std::unique_ptr<Murvo_Context>> kept_contexts;
    /// The storage of the built-in constants.
    std::deque<Slot> constants;

    Murvo_Context* context = &global_context;
    std::vector<Murvo_Context*> contexts;
    Murvo_Namespace* curr = nullptr;
    std::vector<Murvo_Namespace*> nspc_stack;
    Murvo_Type* class_def = nullptr;
    std::vector<Murvo_Type*> class_stack;
    Murvo_Func* func = nullptr;
    /// Blocks open inside the current class body. What is declared at depth 0 is a member.
    uint32_t class_scope_depth = 0;
    /// The enclosing loops, innermost last.
    std::vector<a_Stmt_*> breaks;

    std::set<S_Symbol> reserved_words;
    std::set<S_Symbol> reserved_types;
    std::set<S_Symbol> reserved_values;
    /// From an old class name to the one to use.
    std::map<S_Symbol, S_Symbol> deprecated_types;
    /// 0 or less: old type names are unknown. 1: they work, with a warning. 2 or more: silently.
    int deprecation_level = 1;

private:
    Murvo_Env() { reset(); }
    ~Murvo_Env();

    static inline Murvo_Env* our_instance = nullptr;
};

/// Keeps a block open in the current namespace for as long as it lives, and any that it opens inside it.
class OpenBlock {
public:
    explicit OpenBlock(Murvo_Env& env) : env_(env), values_(env.curr->value_scope) { open_inner(); }
    OpenBlock(const OpenBlock&) = delete;
    ~OpenBlock() {
        for (; opened_ > 0; --opened_) {
            values_.pop();
            --env_.class_scope_depth;
        }
    }

    void open_inner() {
        values_.push();
        ++env_.class_scope_depth;
        ++opened_;
    }

private:
    Murvo_Env& env_;
    Murvo_Scope<Murvo_Value>& values_;
    int opened_ = 0;
};

/// Takes an `else if` chain in a loop, each branch after the first in a block inside that of the branch
/// before it, as if the chain were nested. Ends at the first branch for which `branch` fails, and else
/// returns what `last` makes of the final `else`, which may be null.
template <class Branch, class Last>
bool for_each_branch(Murvo_Env& env, a_Stmt_If_& first, Branch branch, Last last) {
    std::optional<OpenBlock> inner;
    for (a_Stmt_If_* current = &first;; inner ? inner->open_inner() : (void)inner.emplace(env)) {
        if (!branch(*current)) return false;
        a_Stmt_* otherwise = current->else_body.get();
        if (!otherwise || otherwise->s_type != ae_stmt_if) return last(otherwise);
        current = &otherwise->as<a_Stmt_If_>();
    }
}

std::unique_ptr<Murvo_Context> type_engine_make_context(a_Program tree, std::string_view file_name);
void type_engine_load_context(Murvo_Env& env, Murvo_Context& context);
void type_engine_unload_context(Murvo_Env& env);

Murvo_Type* new_array_type(Murvo_Env& env, Murvo_Type* array_parent, uint32_t depth, Murvo_Type* element,
                           Murvo_Namespace* owner);

/// Enters the value through which expressions name the class.
void declare_class_name(Murvo_Env& env, Murvo_Type* type, Murvo_Namespace* where);

/// Starts the class's member variables and method table where those of its parent end, and shares the
/// parent's unit-generator record.
void inherit_layout(Murvo_Type* type);

}  // namespace murvo
