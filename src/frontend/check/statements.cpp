// Statements.

#include "base/util_thread.h"
#include "frontend/check/expressions.h"

namespace murvo {
namespace {

// A null type means that the expression was already refused, so no second message is given.
// `statement` serves only the wording of the error.
bool check_condition(Murvo_Env& env, a_Exp_& cond, const char* statement) {
    const Murvo_Type* type = type_engine_check_exp(env, cond);
    if (!type) return false;
    if (type->kind() == Kind::Int || type->kind() == Kind::Float || isa(type, &t_io)) return true;
    return refuse(cond.line, "invalid type '%s' in %s condition", type->name, statement);
}

// `env.breaks` is a stack of the enclosing loops. The pop runs even when the body fails, so that
// pushes and pops stay balanced.
bool check_loop_body(Murvo_Env& env, a_Stmt_& loop, const a_Stmt& body) {
    env.breaks.push_back(&loop);
    const bool passed = type_engine_check_stmt(env, body.get());
    env.breaks.pop_back();
    return passed;
}

// The condition is checked first, for a `do` loop too, and a failure there leaves the body
// unchecked.
bool check_conditional_loop(Murvo_Env& env, a_Stmt_Conditional_Loop_& loop, const char* statement) {
    return check_condition(env, *loop.cond, statement) && check_loop_body(env, loop, loop.body);
}

/// The statements that open a block of their own.
bool check_compound(Murvo_Env& env, a_Stmt_& stmt) {
    // The block covers the whole statement, not just its body, so a variable declared in the head
    // of a `for` is in scope in its condition, step and body.
    const OpenBlock block(env);
    switch (stmt.s_type) {
    case ae_stmt_code: return type_engine_check_stmt_list(env, stmt.as<a_Stmt_Code_>().stmt_list);
    case ae_stmt_while: return type_engine_check_while(env, stmt.as<a_Stmt_While_>());
    case ae_stmt_until: return type_engine_check_until(env, stmt.as<a_Stmt_Until_>());
    case ae_stmt_for: return type_engine_check_for(env, stmt.as<a_Stmt_For_>());
    case ae_stmt_loop: return type_engine_check_loop(env, stmt.as<a_Stmt_Loop_>());
    case ae_stmt_if: return type_engine_check_if(env, stmt.as<a_Stmt_If_>());
    // Switch, case and label statements end up here and are refused.
    default: return refuse(stmt.line, "switch not implemented...");
    }
}

}  // namespace

bool type_engine_check_while(Murvo_Env& env, a_Stmt_While_& loop) {
    return check_conditional_loop(env, loop, "while");
}

bool type_engine_check_until(Murvo_Env& env, a_Stmt_Until_& loop) {
    return check_conditional_loop(env, loop, "until");
}

// The order follows the scope: `c1` may declare names that the other parts use. Only the body is
// checked with the loop on `env.breaks`.
bool type_engine_check_for(Murvo_Env& env, a_Stmt_For_& loop) {
    return type_engine_check_stmt(env, loop.c1.get()) &&
           (!loop.c2 || check_condition(env, *loop.c2, "for")) && check_discarded(env, loop.c3) &&
           check_loop_body(env, loop, loop.body);
}

bool type_engine_check_loop(Murvo_Env& env, a_Stmt_Loop_& loop) {
    const Murvo_Type* count = type_engine_check_exp(env, *loop.cond);
    if (!count) return false;
    if (!is_number(count)) return refuse(loop.line, "loop * conditional must be of type 'int'...");
    // A float count is accepted and converted to int, rather than refused.
    if (count->type_id == te_float) loop.cond->cast_to = &t_int;
    return check_loop_body(env, loop, loop.body);
}

// `for_each_branch` takes the `else if` branches one by one, calling the first function for each
// branch and the second for a final `else`. An empty body is null, which `type_engine_check_stmt`
// accepts.
bool type_engine_check_if(Murvo_Env& env, a_Stmt_If_& choice) {
    return for_each_branch(
        env, choice,
        [&](a_Stmt_If_& branch) {
            return check_condition(env, *branch.cond, "if") &&
                   type_engine_check_stmt(env, branch.if_body.get());
        },
        [&](a_Stmt_* otherwise) { return type_engine_check_stmt(env, otherwise); });
}

bool type_engine_check_return(Murvo_Env& env, a_Stmt_Return_& stmt) {
    if (!env.func) return refuse(stmt.line, "'return' statement found outside function definition");
    // A bare `return` counts as void, so the `isa` test below refuses it in a function that must
    // return a value.
    const Murvo_Type* type = stmt.val ? type_engine_check_exp(env, *stmt.val) : &t_void;
    if (!type) return false;
    // No implicit cast is set here: the type must already be the declared one or descend from it.
    if (!isa(type, env.func->ret_type)) {
        return refuse(stmt.line, "function '%s' was defined with return type '%s' -- but returning type '%s'",
                      env.func->name, env.func->ret_type, type);
    }
    return !stmt.val || require_value_or_void(*stmt.val);
}

// Being inside some loop body is enough; which loop it is does not matter here.
bool type_engine_check_break(const Murvo_Env& env, const a_Stmt_Break_& stmt) {
    return !env.breaks.empty() || refuse(stmt.line, "'break' found outside of for/while/until/switch...");
}

bool type_engine_check_continue(const Murvo_Env& env, const a_Stmt_Continue_& stmt) {
    return !env.breaks.empty() || refuse(stmt.line, "'continue' found outside of for/while/until...");
}

// `check_compound` has no case for a switch, so this reports an error through its default.
bool type_engine_check_switch(Murvo_Env& env, a_Stmt_Switch_& stmt) {
    return check_compound(env, stmt);
}

bool type_engine_check_code_segment(Murvo_Env& env, a_Stmt_Code_& block, bool push) {
    if (push) {
        const OpenBlock open(env);
        return type_engine_check_stmt_list(env, block.stmt_list);
    }
    // Without `push` no block is opened, so declarations land in the scope that is already open.
    // The counter is raised only while the list is checked, and is lowered on failure too.
    ++env.class_scope_depth;
    const bool passed = type_engine_check_stmt_list(env, block.stmt_list);
    --env.class_scope_depth;
    return passed;
}

bool type_engine_check_stmt(Murvo_Env& env, a_Stmt_* stmt) {
    // Nested statements come back through this function on the compiler's own stack, so the depth
    // is tested on each entry, before any work.
    check_stack();
    if (!stmt) return true;
    switch (stmt->s_type) {
    case ae_stmt_exp: return check_discarded(env, stmt->as<a_Stmt_Exp_>().exp_list);
    case ae_stmt_return: return type_engine_check_return(env, stmt->as<a_Stmt_Return_>());
    case ae_stmt_break: return type_engine_check_break(env, stmt->as<a_Stmt_Break_>());
    case ae_stmt_continue: return type_engine_check_continue(env, stmt->as<a_Stmt_Continue_>());
    default: return check_compound(env, *stmt);
    }
}

// Stops at the first statement that fails, leaving the later ones unchecked. An empty list passes.
bool type_engine_check_stmt_list(Murvo_Env& env, a_Stmt_List& list) {
    for (const a_Stmt& stmt : list) {
        if (!type_engine_check_stmt(env, stmt.get())) return false;
    }
    return true;
}

}  // namespace murvo
