// Emits expressions by kind, and the simple ones among them: literals, keywords, prefixes and conditionals.
#include "base/util_thread.h"
#include "compiler/emit/emitting.h"
#include "vm/factory.h"

namespace murvo {
namespace {

using enum Opcode;

// The instruction gets the bare pointer, so the reference stored in the context's `emitted` list
// is what keeps the string alive once the local one is gone. That list has to outlive the code.
void emit_string_literal(Murvo_Emitter& emit, const std::string& text) {
    const Ref<Murvo_String> literal = make_string(text);
    literal->is_literal = true;
    emit.context->emitted.emplace_back(literal);
    emit.code->append({.opcode = Reg_Push_Object, .b = {.object = literal.get()}});
}

// The list must hold at least one element, because the first one's type is taken for the whole
// array. The element count goes in `a` and the stack slots go to `append`, and the two can differ:
// two complex elements give a count of 2 but 4 slots, as a pair takes two.
void emit_engine_emit_array_lit(Murvo_Emitter& emit, const a_Exp_List& elements) {
    const uint32_t slots = emit_engine_emit_exp(emit, elements);
    const Murvo_Type* type = elements.front()->result_type();
    emit.code->append({.opcode = Array_Init,
                       .kind = type->kind(),
                       .a = static_cast<int32_t>(elements.size()),
                       .b = {.record = type}},
                      slots);
}

/// Leaves the printed values on the stack.
void emit_print(Murvo_Emitter& emit, const a_Exp_List& items) {
    emit_engine_emit_exp(emit, items);
    Type_List types;
    for (const a_Exp& item : items) types.push_back(item->result_type());
    // A single value carries its type directly. Otherwise the instruction points to a list of
    // types, which moves into the code object through `keep` because the local vector dies on
    // return.
    if (types.size() == 1) {
        emit.code->append({.opcode = Hack, .b = {.record = types.front()}});
    } else {
        emit.code->append({.opcode = Gack, .b = {.record = &emit.code->keep(std::move(types))}});
    }
}

void emit_name(Murvo_Emitter& emit, const a_Exp_Primary_& name) {
    Murvo_Code& code = *emit.code;
    switch (name.meaning) {
    // `emit_var` picks what is pushed: the variable's address when it is set, its value when it is
    // not.
    case NameMeaning::Variable: emit_engine_emit_symbol(emit, *name.value, name.emit_var); break;
    case NameMeaning::IntConstant: emit_constant(emit, name.num); break;
    case NameMeaning::FloatConstant: emit_constant(emit, name.fnum); break;
    case NameMeaning::This: code.push_this(); break;
    case NameMeaning::Now: code.append(Reg_Push_Now); break;
    case NameMeaning::Me: code.append(Reg_Push_Me); break;
    case NameMeaning::Maybe: code.append(Reg_Push_Maybe); break;
    case NameMeaning::Dac: code.append(DAC); break;
    case NameMeaning::Adc: code.append(ADC); break;
    case NameMeaning::Blackhole: code.append(Bunghole); break;
    case NameMeaning::Mzout: code.append(Mzout); break;
    case NameMeaning::Mzerr: code.append(Mzerr); break;
    // Functions and classes are not values. Where the checker lets one be named alone, it reads as null.
    case NameMeaning::Function:
    case NameMeaning::Class:
    case NameMeaning::Null: emit_zero(emit, Kind::Reference); break;
    }
}

void emit_engine_emit_exp_primary(Murvo_Emitter& emit, const a_Exp_Primary_& primary) {
    switch (primary.p_type) {
    case ae_primary_var: emit_name(emit, primary); break;
    case ae_primary_num: emit_constant(emit, primary.num); break;
    case ae_primary_float: emit_constant(emit, primary.fnum); break;
    case ae_primary_str: emit_string_literal(emit, primary.str); break;
    case ae_primary_array: emit_engine_emit_array_lit(emit, primary.array.exp_list); break;
    case ae_primary_hack: emit_print(emit, primary.exp_list); break;
    case ae_primary_complex:
    // No instruction joins the components. Pushed one after the other, they already are the pair.
    case ae_primary_polar: emit_engine_emit_exp(emit, primary.exp_list); break;
    case ae_primary_nil: break;
    }
}

/// `++` and `--`, which the checker also lets through for floats.
void require_int_step(const a_Exp_& operand, const char* description) {
    // Looks at `type`, the operand's own type, and not at `result_type()`, which reflects a
    // pending conversion. Postfix operators pass through the same check, in `emit_up_to_operand`.
    if (operand.type->kind() == Kind::Int) return;
    throw Emit_Error{operand.line, format("internal error: unhandled type '%s' for %s operator",
                                          operand.type->str().c_str(), description)};
}

void emit_step(Murvo_Emitter& emit, const a_Exp_& operand, Opcode opcode, const char* description) {
    require_int_step(operand, description);
    emit_engine_emit_exp(emit, operand);
    emit.code->append(opcode);
}

void emit_engine_emit_exp_unary(Murvo_Emitter& emit, const a_Exp_Unary_& unary) {
    // Serves the operators that work on a value: operand first, then the instruction. `spork` and
    // `new` stay out of it because their operand must not be evaluated here as an ordinary
    // expression.
    const auto apply = [&](Opcode opcode) {
        emit_engine_emit_exp(emit, *unary.exp);
        emit.code->append(opcode);
    };
    switch (unary.op) {
    case ae_op_minus: return apply(unary.type->kind() == Kind::Int ? Negate_int : Negate_double);
    case ae_op_tilde: return apply(Complement_int);
    case ae_op_exclamation: return apply(Not_int);
    case ae_op_plusplus: return emit_step(emit, *unary.exp, PreInc_int, "pre '++''");
    case ae_op_minusminus: return emit_step(emit, *unary.exp, PreDec_int, "pre '--'");
    case ae_op_spork: return emit_engine_emit_spork(emit, unary.exp->as<a_Exp_Func_Call_>());
    case ae_op_new:
        return emit_engine_instantiate_object(emit, *unary.type, unary.array, unary.type_decl.ref);
    default: throw Emit_Error{unary.line, format("internal error: unhandled unary op '%s", op2str(unary.op))};
    }
}

// For `c ? a : b` the layout is: test, jump to the else part if false, a, Goto end, b. Both
// forward jumps are appended without a target and patched once the place they lead to is reached.
void emit_engine_emit_exp_if(Murvo_Emitter& emit, const a_Exp_If_& choice) {
    Murvo_Code& code = *emit.code;
    Jumps otherwise;
    emit_jump_if(emit, *choice.cond, false, otherwise);
    // Taken after the test, when the condition's own operands are gone again.
    const Stack_Map::State before = code.operands();
    emit_engine_emit_exp(emit, *choice.if_exp);
    const size_t exit = code.append(Goto);
    code.set_targets(otherwise, code.here());
    // Just one of the two values exists at run time, but the operand map follows the order of
    // emission. With a depth of 3 before and one-slot values, the first branch brings it to 4;
    // without this reset the second would be recorded as a fifth slot.
    code.set_operands(before);
    emit_engine_emit_exp(emit, *choice.else_exp);
    code.set_target(exit, code.here());
}

/// An expression that is no link of a chain, whole but for its conversion.
void emit_single(Murvo_Emitter& emit, const a_Exp_& exp) {
    switch (exp.s_type) {
    case ae_exp_unary: return emit_engine_emit_exp_unary(emit, exp.as<a_Exp_Unary_>());
    case ae_exp_primary: return emit_engine_emit_exp_primary(emit, exp.as<a_Exp_Primary_>());
    case ae_exp_if: return emit_engine_emit_exp_if(emit, exp.as<a_Exp_If_>());
    case ae_exp_decl: return emit_engine_emit_exp_decl(emit, exp.as<a_Exp_Decl_>());
    default:
        throw Emit_Error{exp.line, format("internal error: unhandled expression type '%i'...", exp.s_type)};
    }
}

/// Emits what comes before the operand by which a chain goes on, and returns that operand. Emits any other
/// expression whole and returns null.
const a_Exp_* emit_up_to_operand(Murvo_Emitter& emit, Emitting& link) {
    const a_Exp_& exp = *link.exp;
    // Calls need this later: the depth after the arguments minus this depth is the number of slots
    // the arguments took.
    link.depth_before = emit.code->operands().depth;
    switch (exp.s_type) {
    case ae_exp_binary: return emit_binary_up_to_operand(emit, exp.as<a_Exp_Binary_>());
    case ae_exp_cast: return exp.as<a_Exp_Cast_>().exp.get();
    case ae_exp_postfix: {
        const auto& postfix = exp.as<a_Exp_Postfix_>();
        // Checked before the operand is emitted, since the instruction appended afterwards exists
        // for ints alone.
        require_int_step(*postfix.exp, postfix.op == ae_op_plusplus ? "post '++'" : "post '--'");
        return postfix.exp.get();
    }
    case ae_exp_dur: return exp.as<a_Exp_Dur_>().base.get();
    case ae_exp_array: return exp.as<a_Exp_Array_>().base.get();
    case ae_exp_dot_member: return emit_member_up_to_operand(emit, exp.as<a_Exp_Dot_Member_>());
    case ae_exp_func_call: return emit_call_up_to_operand(emit, link);
    default: emit_single(emit, exp); return nullptr;
    }
}

// Runs once the operand's code, including the operand's own conversion, is in place, so its value
// or address is on top of the stack.
void emit_after_operand(Murvo_Emitter& emit, const Emitting& link) {
    const a_Exp_& exp = *link.exp;
    switch (exp.s_type) {
    case ae_exp_binary: return emit_binary_after_operand(emit, link);
    case ae_exp_cast: {
        const auto& cast = exp.as<a_Exp_Cast_>();
        // This is the cast written in the source. A conversion that the context asks of the cast's
        // result is separate and follows in `emit_conversion`.
        return emit_engine_emit_cast(emit, cast.type, cast.exp->result_type());
    }
    case ae_exp_postfix:
        emit.code->append(exp.as<a_Exp_Postfix_>().op == ae_op_plusplus ? PostInc_int : PostDec_int);
        return;
    case ae_exp_dur:
        // The unit goes on top of the base and the two are multiplied, so a base of 2 and a unit
        // of 100 samples give 200.
        emit_engine_emit_exp(emit, *exp.as<a_Exp_Dur_>().unit);
        emit.code->append(Times_double);
        return;
    case ae_exp_array: return emit_element_after_operand(emit, exp.as<a_Exp_Array_>());
    case ae_exp_dot_member: return emit_member_after_operand(emit, exp.as<a_Exp_Dot_Member_>());
    case ae_exp_func_call: return emit_call_after_operand(emit, link);
    default: return;
    }
}

void emit_conversion(Murvo_Emitter& emit, const a_Exp_& exp) {
    // A null `cast_to` means that the value is used as it is.
    if (exp.cast_to) emit_engine_emit_cast(emit, exp.cast_to, exp.type);
}

/// An int literal where a float is wanted becomes a float constant. False for any other expression.
bool emit_float_literal(Murvo_Emitter& emit, const a_Exp_& exp) {
    const auto* primary = exp.try_as<a_Exp_Primary_>();
    if (!primary || primary->p_type != ae_primary_num || exp.result_type()->kind() != Kind::Float)
        return false;
    emit_constant(emit, static_cast<double>(primary->num));
    return true;
}

}  // namespace

// Follows first operands in a loop, so a long chain does not deepen the native stack. For `a + b +
// c` the first callback descends to `a`, and the second then climbs back, which emits a, b, Add,
// c, Add. Right operands, subscripts and argument lists still recurse, hence the stack check.
void emit_engine_emit_exp(Murvo_Emitter& emit, const a_Exp_& exp) {
    check_stack();
    walk_chain(
        Emitting{&exp},
        [&](Emitting& link) -> std::optional<Emitting> {
            if (emit_float_literal(emit, *link.exp)) return std::nullopt;
            if (const a_Exp_* operand = emit_up_to_operand(emit, link)) return Emitting{operand};
            // Reached when the expression was emitted whole. Links that go on to an operand get
            // their conversion in the second callback, after their own instruction.
            emit_conversion(emit, *link.exp);
            return std::nullopt;
        },
        [&](const Emitting& link) {
            emit_after_operand(emit, link);
            emit_conversion(emit, *link.exp);
        });
}

// Emits from first to last, so the last value ends on top. The returned slot count is measured
// from the operand map, not from the list's length, and is 0 for an empty list.
uint32_t emit_engine_emit_exp(Murvo_Emitter& emit, const a_Exp_List& list) {
    const uint32_t before = emit.code->operands().depth;
    for (const a_Exp& exp : list) emit_engine_emit_exp(emit, *exp);
    return emit.code->operands().depth - before;
}

void emit_for_effect(Murvo_Emitter& emit, const a_Exp_List& list) {
    for (const a_Exp& exp : list) {
        const auto* primary = exp->try_as<a_Exp_Primary_>();
        if (const auto* decl = exp->try_as<a_Exp_Decl_>()) {
            // Emitted as a value, a declaration runs just its first variable. This loop is what
            // reaches `b` in `int a, b`, and it leaves nothing behind to pop.
            for (const a_Var_Decl_& variable : decl->var_decl_list) emit_declaration(emit, variable);
        } else if (primary && primary->p_type == ae_primary_hack) {
            const a_Exp_List& items = primary->exp_list;
            emit_print(emit, items);
            // The last item lies on top, so popping goes backwards, by the kind of the item
            // concerned. With two items the body sees `i` as 1 and then 0.
            for (size_t i = items.size(); i-- > 0;) emit_pop(emit, items[i]->result_type()->kind());
        } else {
            emit_engine_emit_exp(emit, *exp);
            emit_pop(emit, exp->result_type()->kind());
        }
    }
}

void emit_zero(Murvo_Emitter& emit, Kind kind) {
    // Static because the instruction stores its address and is run long after this function has
    // returned.
    static constexpr Complex kOrigin;
    // Tables of this type are listed in the order int, float, pair, reference, here and throughout
    // the emitter.
    constexpr By_Kind kPush = {Reg_Push_Imm, Reg_Push_Imm2, Reg_Push_Imm4, Reg_Push_Object};
    if (kind == Kind::Void) return;
    emit.code->append({.opcode = kPush[kind], .b = {.record = kind == Kind::Pair ? &kOrigin : nullptr}});
}

void emit_pop(Murvo_Emitter& emit, Kind kind) {
    constexpr By_Kind kPop = {Reg_Pop_Word, Reg_Pop_Word2, Reg_Pop_Word3, Reg_Pop_Object};
    const uint32_t slots = slots_of(kind);
    // A kind without slots, such as the result of a void call, has left nothing to remove.
    if (slots) emit.code->append({.opcode = kPop[kind], .a = static_cast<int32_t>(slots)}, slots);
}

}  // namespace murvo
