/*
 * Carries out the descent through the syntax tree that the scan passes share. A ScanWalk goes down
 * through sections, statements and expressions, and hands declarations and function definitions to
 * the callbacks in its pass, which may start further walks for brackets and bodies. The
 * environment is the shared state: classes and compound statements are entered and left around
 * their contents, so that what a callback declares lands in the matching scope. Results are plain
 * bools, where a failure ends a list at once but operands of equal standing are all visited. A
 * null statement or expression passes.
 */
#include "frontend/scan/walk.h"

#include "base/util_thread.h"
#include "frontend/refuse.h"

namespace murvo {

// The title is logged before the push and the target after it, so the target and what follows sit
// one log level below the title until the destructor pops it.
PassLog::PassLog(const char* title, const Murvo_Context& context, te_HowMuch how_much) {
    EM_log(LOG_FINER, "%s '%s'...", title, context.file_name.c_str());
    EM_pushlog();
    EM_log(LOG_FINER, "target: %s", howmuch2str(how_much));
}

PassLog::~PassLog() {
    EM_poplog();
}

bool ScanWalk::program(a_Program_* program, te_HowMuch how_much) {
    if (!program) return false;
    const PassLog log(pass_.title, *env_.context, how_much);
    return sections(program->sections, how_much);
}

bool ScanWalk::class_def(a_Class_Def_& def) {
    check_stack();
    // Relies on the type that pass 0 stored in the definition.
    env_.enter_class(def.type);
    const bool passed = sections(def.body, te_do_all);
    env_.leave_class();
    return passed;
}

bool ScanWalk::function_body(a_Func_Def_& def) {
    // A refusal converts to false, so a failed body stays failed and the message gains the
    // function's name. A function without a body passes.
    return stmt(def.code.get()) || refuse(0, "...in function '%s'", def.name);
}

bool ScanWalk::brackets(a_Array_Sub_& array) {
    // The check of the brackets comes first, and their expressions are not visited if it fails.
    return verify_array(array) && exp_list(array.exp_list);
}

bool ScanWalk::sections(std::vector<a_Section_>& sections, te_HowMuch how_much) {
    return for_each_section(
        sections, how_much, [this](a_Stmt_List& list) { return stmt_list(list); },
        [this](a_Func_Def_& def) { return pass_.function(env_, def); },
        [this](a_Class_Def_& def) { return class_def(def); });
}

bool ScanWalk::stmt_list(a_Stmt_List& list) {
    for (const a_Stmt& item : list) {
        if (!stmt(item.get())) return false;
    }
    return true;
}

bool ScanWalk::stmt(a_Stmt_* stmt) {
    check_stack();
    if (!stmt) return true;
    switch (stmt->s_type) {
    case ae_stmt_exp: return exp_list(stmt->as<a_Stmt_Exp_>().exp_list);
    case ae_stmt_return: return exp(stmt->as<a_Stmt_Return_>().val.get());
    case ae_stmt_break:
    case ae_stmt_continue: return true;
    default: return compound_stmt(*stmt);
    }
}

bool ScanWalk::compound_stmt(a_Stmt_& compound) {
    // The block spans the whole statement, so a variable declared in the header of a `for` shares
    // a scope with c2 and c3 and is gone after the loop. A braced body opens a further block
    // inside it.
    const OpenBlock block(env_);
    switch (compound.s_type) {
    case ae_stmt_code: return stmt_list(compound.as<a_Stmt_Code_>().stmt_list);
    case ae_stmt_while:
    case ae_stmt_until: {
        auto& loop = static_cast<a_Stmt_Conditional_Loop_&>(compound);
        return exp(loop.cond.get()) && stmt(loop.body.get());
    }
    case ae_stmt_for: {
        auto& loop = compound.as<a_Stmt_For_>();
        // Visits the header in written order, with c3 ahead of the body although it runs after it.
        return stmt(loop.c1.get()) && exp(loop.c2.get()) && exp_list(loop.c3) && stmt(loop.body.get());
    }
    case ae_stmt_loop: {
        auto& loop = compound.as<a_Stmt_Loop_>();
        return exp(loop.cond.get()) && stmt(loop.body.get());
    }
    case ae_stmt_if:
        return for_each_branch(
            env_, compound.as<a_Stmt_If_>(),
            [this](a_Stmt_If_& branch) { return exp(branch.cond.get()) && stmt(branch.if_body.get()); },
            [this](a_Stmt_* otherwise) { return stmt(otherwise); });
    default: return refuse(compound.line, "switch not implemented...");
    }
}

bool ScanWalk::exp_list(a_Exp_List& list) {
    for (const a_Exp& item : list) {
        if (!exp(item.get())) return false;
    }
    return true;
}

/// Goes on after a failure, so that each operand reports its error.
bool ScanWalk::each_of(a_Exp_* first, a_Exp_* second, a_Exp_* third) {
    bool passed = true;
    // The `&=` does not cut short as `&&` would, so the later operands are still visited.
    for (a_Exp_* operand : {first, second, third}) passed &= exp(operand);
    return passed;
}

bool ScanWalk::exp(a_Exp_* node) {
    check_stack();
    if (!node) return true;
    bool passed = true;
    // Follows first operands in a loop instead of recursing, and then treats the rest of each link
    // in after_operand(). For `a + b + c`, parsed as `(a + b) + c`, the descent ends at a, and b
    // and c are visited on the way back.
    walk_chain(
        node,
        [&](a_Exp_* link) -> std::optional<a_Exp_*> {
            auto* access = link->try_as<a_Exp_Array_>();
            // Bad brackets end the descent here, so the expression being indexed is not visited.
            if (access && !verify_array(access->indices)) {
                passed = false;
            } else if (a_Exp* operand = chain_link(*link)) {
                return operand->get();
            } else {
                passed = single_exp(*link);
            }
            // An empty result tells walk_chain() that there is no further operand to go down to.
            return std::nullopt;
        },
        [&](a_Exp_* link) { passed = after_operand(*link, passed); });
    return passed;
}

/// Goes on after a failure where the operands are of equal standing, so that each reports its error.
bool ScanWalk::after_operand(a_Exp_& node, bool passed) {
    switch (node.s_type) {
    // The right side is visited before passed is tested, so both sides of `a + b` can report
    // errors. Indices and call arguments below test passed first and are skipped after a failure.
    case ae_exp_binary: return exp(node.as<a_Exp_Binary_>().rhs.get()) && passed;
    case ae_exp_dur: return exp(node.as<a_Exp_Dur_>().unit.get()) && passed;
    case ae_exp_postfix: {
        auto& postfix = node.as<a_Exp_Postfix_>();
        // Reached with the operand already walked; a postfix operator needs an operand that is a
        // variable.
        return passed && (postfix.exp->s_meta == ae_meta_var || refuse_immutable_postfix(postfix));
    }
    case ae_exp_array: return passed && exp_list(node.as<a_Exp_Array_>().indices.exp_list);
    case ae_exp_func_call: return passed && exp_list(node.as<a_Exp_Func_Call_>().args);
    default: return passed;
    }
}

bool ScanWalk::single_exp(a_Exp_& node) {
    switch (node.s_type) {
    case ae_exp_unary: {
        auto& unary = node.as<a_Exp_Unary_>();
        // With brackets present, their expressions are visited in place of the operand. Otherwise
        // the operand may be null, which passes.
        return unary.array ? exp_list(unary.array->exp_list) : exp(unary.exp.get());
    }
    case ae_exp_primary: {
        auto& primary = node.as<a_Exp_Primary_>();
        return exp_list(primary.exp_list) && exp_list(primary.array.exp_list);
    }
    case ae_exp_if: {
        auto& choice = node.as<a_Exp_If_>();
        return each_of(choice.cond.get(), choice.if_exp.get(), choice.else_exp.get());
    }
    // Leaves the walk for the pass's own function, which decides whether the brackets of the
    // declared variables are walked.
    case ae_exp_decl: return pass_.declaration(env_, node.as<a_Exp_Decl_>());
    case ae_exp_group: return exp_list(node.as<a_Exp_Group_>().exp_list);
    default: return false;
    }
}

}  // namespace murvo
