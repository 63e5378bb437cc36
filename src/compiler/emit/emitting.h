// The emitting operations that the files of this folder share. Each appends to the emitter's current code,
// and throws an `Emit_Error` for what it cannot express.
#pragma once

#include "base/util_string.h"
#include "compiler/emit/code_builder.h"
#include "vm/slot.h"

namespace murvo {

/// Leaves the expression's value after its implicit conversion or, with `emit_var`, its address. A chain is
/// emitted in a loop.
void emit_engine_emit_exp(Murvo_Emitter& emit, const a_Exp_& exp);
/// Leaves the values in order, and returns how many slots they take.
uint32_t emit_engine_emit_exp(Murvo_Emitter& emit, const a_Exp_List& list);
/// Leaves nothing.
void emit_for_effect(Murvo_Emitter& emit, const a_Exp_List& list);

/// A link of a chain that is being emitted (see `walk_chain`).
struct Emitting {
    const a_Exp_* exp;
    /// The operands' depth before the link emitted anything.
    uint32_t depth_before = 0;
    /// The slots of the arguments that a call emitted before its object.
    uint32_t arg_slots = 0;
};

// Where a kind of expression can be a link of a chain, its emitting is split around the operand by which the
// chain goes on. The first half emits what comes before that operand and returns it, or emits the whole
// expression, less its conversion, and returns null. The second half emits what follows the operand.
const a_Exp_* emit_binary_up_to_operand(Murvo_Emitter& emit, const a_Exp_Binary_& binary);
void emit_binary_after_operand(Murvo_Emitter& emit, const Emitting& link);
const a_Exp_* emit_member_up_to_operand(Murvo_Emitter& emit, const a_Exp_Dot_Member_& member);
void emit_member_after_operand(Murvo_Emitter& emit, const a_Exp_Dot_Member_& member);
void emit_element_after_operand(Murvo_Emitter& emit, const a_Exp_Array_& access);
const a_Exp_* emit_call_up_to_operand(Murvo_Emitter& emit, Emitting& link);
void emit_call_after_operand(Murvo_Emitter& emit, const Emitting& link);

void emit_engine_emit_cast(Murvo_Emitter& emit, const Murvo_Type* to, const Murvo_Type* from);
/// Jumps when the condition's truth equals `truth`, and falls through otherwise.
void emit_jump_if(Murvo_Emitter& emit, const a_Exp_& condition, bool truth, Jumps& jumps);
/// Refuses a stream as the condition of a statement that can only test numbers, such as `do ... until`.
void refuse_stream_condition(const a_Exp_& condition, const char* statement);

void emit_engine_emit_symbol(Murvo_Emitter& emit, const Murvo_Value& value, bool emit_var);
void emit_engine_emit_exp_decl(Murvo_Emitter& emit, const a_Exp_Decl_& decl);
/// Runs the declaration of one variable and leaves nothing.
void emit_declaration(Murvo_Emitter& emit, const a_Var_Decl_& variable);

/// `callee` is the name or member access by which the function was reached.
void emit_engine_emit_exp_func_call(Murvo_Emitter& emit, const Murvo_Func& func, const a_Exp_& callee,
                                    const a_Exp_List& args);
/// The rest of a call whose arguments, which take `arg_slots`, have been emitted.
void emit_call_after_arguments(Murvo_Emitter& emit, const Murvo_Func& func, const a_Exp_& callee,
                               uint32_t arg_slots);
void emit_engine_emit_spork(Murvo_Emitter& emit, const a_Exp_Func_Call_& call);
/// Leaves a constructed object, or an array of the given sizes. With `is_ref` its elements stay null.
void emit_engine_instantiate_object(Murvo_Emitter& emit, const Murvo_Type& type,
                                    const std::optional<a_Array_Sub_>& sizes, bool is_ref);

void emit_engine_emit_stmt(Murvo_Emitter& emit, const a_Stmt_* stmt);
void emit_engine_emit_stmt_list(Murvo_Emitter& emit, const a_Stmt_List& list);

/// One member of an instruction family for each kind of value.
struct By_Kind {
    Opcode integer, real, pair, reference;

    Opcode operator[](Kind kind) const {
        return kind == Kind::Int     ? integer
               : kind == Kind::Float ? real
               : kind == Kind::Pair  ? pair
                                     : reference;
    }
};

inline void emit_constant(Murvo_Emitter& emit, int32_t value) {
    emit.code->append({.opcode = Opcode::Reg_Push_Imm, .b = {.bits = static_cast<uint32_t>(value)}});
}

inline void emit_constant(Murvo_Emitter& emit, double value) {
    emit.code->append({.opcode = Opcode::Reg_Push_Imm2, .b = {.real = value}});
}

/// Zero, null or nothing.
void emit_zero(Murvo_Emitter& emit, Kind kind);
void emit_pop(Murvo_Emitter& emit, Kind kind);

}  // namespace murvo
