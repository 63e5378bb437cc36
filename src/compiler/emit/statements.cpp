// Emits statements. Each leaves the operand stack as it found it.
#include "base/util_thread.h"
#include "compiler/emit/emitting.h"

namespace murvo {
namespace {

/// Emits a loop's body, points its `continue`s at what follows it, and returns its `break`s.
Jumps emit_body(Murvo_Emitter& emit, const a_Stmt& body) {
    Murvo_Code& code = *emit.code;
    // Nested loops stack up here, and `break` and `continue` add to the last entry, so they belong
    // to the innermost loop.
    code.loops.emplace_back();
    emit_engine_emit_stmt(emit, body.get());
    // Fetched after the body is emitted, not held as a reference across it, since a nested loop
    // adds to the same container and may move its entries.
    Murvo_Code::Loop loop = std::move(code.loops.back());
    code.loops.pop_back();
    // What follows the body is the step of a `for`, the test of a `do` loop, or the jump back to
    // the start.
    code.set_targets(loop.continues, code.here());
    return std::move(loop.breaks);
}

/// The rest of a loop that has just been tested at `start` and leaves by `exits`.
void emit_rounds(Murvo_Emitter& emit, size_t start, const Jumps& exits, const a_Stmt& body,
                 const a_Exp_List& step = {}) {
    Murvo_Code& code = *emit.code;
    // The order matters: the step has to come right after the body so that `continue` runs it, and
    // the exits are set after the jump back so that leaving skips it.
    const Jumps breaks = emit_body(emit, body);
    emit_for_effect(emit, step);
    code.jump_to(start);
    code.set_targets(exits, code.here());
    code.set_targets(breaks, code.here());
}

/// `while` goes on as long as its condition is true, `until` as long as it is false.
void emit_conditional_loop(Murvo_Emitter& emit, const a_Stmt_Conditional_Loop_& loop, bool goes_on_when) {
    Murvo_Code& code = *emit.code;
    const size_t start = code.here();
    Jumps jumps;
    if (loop.is_do) {
        // A `do` loop jumps back to `start` while it goes on and falls out when it does not, so
        // the test adds no exits and just the breaks need a target behind it.
        const Jumps breaks = emit_body(emit, loop.body);
        if (!goes_on_when) refuse_stream_condition(*loop.cond, "do/until conditional");
        emit_jump_if(emit, *loop.cond, goes_on_when, jumps);
        code.set_targets(jumps, start);
        code.set_targets(breaks, code.here());
    } else {
        emit_jump_if(emit, *loop.cond, !goes_on_when, jumps);
        emit_rounds(emit, start, jumps, loop.body);
    }
}

void emit_engine_emit_for(Murvo_Emitter& emit, const a_Stmt_For_& loop) {
    emit_engine_emit_stmt(emit, loop.c1.get());
    // Taken after the first clause, which therefore runs once. Without a condition `exits` stays
    // empty, and the loop ends by `break` or `return`.
    const size_t start = emit.code->here();
    Jumps exits;
    if (loop.c2) emit_jump_if(emit, *loop.c2, false, exits);
    emit_rounds(emit, start, exits, loop.body, loop.c3);
}

/// The counter of `repeat` is a hidden local, so each shred and each call counts for itself.
void emit_engine_emit_loop(Murvo_Emitter& emit, const a_Stmt_Loop_& loop) {
    Murvo_Code& code = *emit.code;
    const uint32_t counter = code.frame.alloc_local(Kind::Int).slot;
    emit_engine_emit_exp(emit, *loop.cond);
    code.append(code.on_slot(Opcode::Init_Loop_Counter, counter));
    const size_t start = code.append(code.on_slot(Opcode::Reg_Push_Deref, counter));
    emit_constant(emit, 0);
    const size_t exit = code.append(Opcode::Branch_Eq_int);
    code.append(code.on_slot(Opcode::Dec_int_Addr, counter));
    emit_rounds(emit, start, {exit}, loop.body);
}

void require_no_operands(const Murvo_Code& code, const a_Stmt_& stmt) {
    if (code.operands().depth != 0) throw Emit_Error{stmt.line, "internal error: operands left over..."};
}

/// Each `else if` has a scope inside that of the `if` before it, as if the chain were nested.
void emit_engine_emit_if(Murvo_Emitter& emit, const a_Stmt_If_& first) {
    Murvo_Code& code = *emit.code;
    struct Branch {
        const a_Stmt_If_* stmt;
        // Jumps that must land behind the whole statement: the Goto that ends the body if there is
        // an else part, otherwise the jumps of the failed condition.
        Jumps skips;
    };
    std::vector<Branch> branches;
    for (const a_Stmt_If_* stmt = &first; stmt;) {
        Jumps skips;
        emit_jump_if(emit, *stmt->cond, false, skips);
        emit_engine_emit_stmt(emit, stmt->if_body.get());
        const a_Stmt_* otherwise = stmt->else_body.get();
        if (otherwise) {
            const size_t exit = code.append(Opcode::Goto);
            // The failed condition leads to the else part, which starts right after the Goto. The
            // exchange hands over those jumps and leaves the Goto in `skips` to be set at the end.
            code.set_targets(std::exchange(skips, {exit}), code.here());
        }
        branches.push_back({stmt, std::move(skips)});
        stmt = otherwise ? otherwise->try_as<a_Stmt_If_>() : nullptr;
        if (stmt) {
            code.frame.push_scope();
        } else {
            // Also reached without an else part; a null statement emits nothing. `stmt` is null
            // here, so the loop ends.
            emit_engine_emit_stmt(emit, otherwise);
        }
    }
    // Closes the chain from the innermost `else if` outwards. For `if`, `else if`, `else` there
    // are two branches but one pushed scope.
    for (size_t i = branches.size(); i-- > 0;) {
        code.set_targets(branches[i].skips, code.here());
        // The scope and the operand check of the first `if` belong to `emit_engine_emit_stmt`;
        // popping here as well would close a scope too many.
        if (i == 0) break;
        code.frame.pop_scope();
        require_no_operands(code, *branches[i].stmt);
    }
}

void emit_engine_emit_return(Murvo_Emitter& emit, const a_Stmt_Return_& stmt) {
    if (stmt.val) emit_engine_emit_exp(emit, *stmt.val);
    // `append_return` has to bring the recorded depth back to 0, since the check after the
    // statement would otherwise reject a returned value.
    emit.code->append_return();
}

void emit_scoped(Murvo_Emitter& emit, const a_Stmt_& stmt) {
    switch (stmt.s_type) {
    case ae_stmt_while: return emit_conditional_loop(emit, stmt.as<a_Stmt_While_>(), true);
    case ae_stmt_until: return emit_conditional_loop(emit, stmt.as<a_Stmt_Until_>(), false);
    case ae_stmt_for: return emit_engine_emit_for(emit, stmt.as<a_Stmt_For_>());
    case ae_stmt_loop: return emit_engine_emit_loop(emit, stmt.as<a_Stmt_Loop_>());
    case ae_stmt_if: return emit_engine_emit_if(emit, stmt.as<a_Stmt_If_>());
    case ae_stmt_code: return emit_engine_emit_stmt_list(emit, stmt.as<a_Stmt_Code_>().stmt_list);
    default:
        throw Emit_Error{stmt.line, format("internal error: unhandled statement type '%i'...", stmt.s_type)};
    }
}

}  // namespace

void emit_engine_emit_stmt(Murvo_Emitter& emit, const a_Stmt_* stmt) {
    check_stack();
    if (!stmt) return;
    Murvo_Code& code = *emit.code;
    switch (stmt->s_type) {
    case ae_stmt_exp: emit_for_effect(emit, stmt->as<a_Stmt_Exp_>().exp_list); break;
    // The target is unknown as yet, so the jump is stored with the loop. There must be an
    // enclosing loop, as `back()` on an empty container is undefined.
    case ae_stmt_break: code.loops.back().breaks.push_back(code.append(Opcode::Goto)); break;
    case ae_stmt_continue: code.loops.back().continues.push_back(code.append(Opcode::Goto)); break;
    case ae_stmt_return: emit_engine_emit_return(emit, stmt->as<a_Stmt_Return_>()); break;
    default:
        // Compound statements get a scope of their own. The simple ones above do not, so a
        // variable declared in an expression statement stays visible to the statements after it.
        code.frame.push_scope();
        emit_scoped(emit, *stmt);
        code.frame.pop_scope();
    }
    require_no_operands(code, *stmt);
}

void emit_engine_emit_stmt_list(Murvo_Emitter& emit, const a_Stmt_List& list) {
    // Pushes no scope itself: the statements share that of the caller.
    for (const a_Stmt& stmt : list) emit_engine_emit_stmt(emit, stmt.get());
}

}  // namespace murvo
