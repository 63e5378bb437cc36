// Emits expressions by kind, and the simple ones among them: literals, keywords, prefixes and conditionals.
#include "compiler/emit/emitting.h"
#include "vm/factory.h"

namespace murvo {
namespace {

using enum Opcode;

void emit_string_literal(Murvo_Emitter& emit, const std::string& text) {
    const Ref<Murvo_String> literal = make_string(text);
    literal->is_literal = true;
    emit.context->emitted.emplace_back(literal);
    emit.code->append({.opcode = Reg_Push_Object, .b = {.object = literal.get()}});
}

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
    if (types.size() == 1) {
        emit.code->append({.opcode = Hack, .b = {.record = types.front()}});
    } else {
        emit.code->append({.opcode = Gack, .b = {.record = &emit.code->keep(std::move(types))}});
    }
}

void emit_name(Murvo_Emitter& emit, const a_Exp_Primary_& name) {
    Murvo_Code& code = *emit.code;
    switch (name.meaning) {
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
    case ae_primary_polar: emit_engine_emit_exp(emit, primary.exp_list); break;
    case ae_primary_nil: break;
    }
}

/// `++` and `--`, which the checker also lets through for floats.
void emit_step(Murvo_Emitter& emit, const a_Exp_& operand, Opcode opcode, const char* description) {
    if (operand.type->kind() != Kind::Int) {
        throw Emit_Error{operand.line, format("internal error: unhandled type '%s' for %s operator",
                                              operand.type->str().c_str(), description)};
    }
    emit_engine_emit_exp(emit, operand);
    emit.code->append(opcode);
}

void emit_engine_emit_exp_postfix(Murvo_Emitter& emit, const a_Exp_Postfix_& postfix) {
    postfix.op == ae_op_plusplus ? emit_step(emit, *postfix.exp, PostInc_int, "post '++'")
                                 : emit_step(emit, *postfix.exp, PostDec_int, "post '--'");
}

void emit_engine_emit_exp_unary(Murvo_Emitter& emit, const a_Exp_Unary_& unary) {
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

void emit_engine_emit_exp_cast(Murvo_Emitter& emit, const a_Exp_Cast_& cast) {
    emit_engine_emit_exp(emit, *cast.exp);
    emit_engine_emit_cast(emit, cast.type, cast.exp->result_type());
}

void emit_engine_emit_exp_dur(Murvo_Emitter& emit, const a_Exp_Dur_& dur) {
    emit_engine_emit_exp(emit, *dur.base);
    emit_engine_emit_exp(emit, *dur.unit);
    emit.code->append(Times_double);
}

void emit_engine_emit_exp_if(Murvo_Emitter& emit, const a_Exp_If_& choice) {
    Murvo_Code& code = *emit.code;
    Jumps otherwise;
    emit_jump_if(emit, *choice.cond, false, otherwise);
    const Stack_Map::State before = code.operands();
    emit_engine_emit_exp(emit, *choice.if_exp);
    const size_t exit = code.append(Goto);
    code.set_targets(otherwise, code.here());
    code.set_operands(before);
    emit_engine_emit_exp(emit, *choice.else_exp);
    code.set_target(exit, code.here());
}

void emit_unconverted(Murvo_Emitter& emit, const a_Exp_& exp) {
    switch (exp.s_type) {
    case ae_exp_binary: return emit_engine_emit_exp_binary(emit, exp.as<a_Exp_Binary_>());
    case ae_exp_unary: return emit_engine_emit_exp_unary(emit, exp.as<a_Exp_Unary_>());
    case ae_exp_cast: return emit_engine_emit_exp_cast(emit, exp.as<a_Exp_Cast_>());
    case ae_exp_postfix: return emit_engine_emit_exp_postfix(emit, exp.as<a_Exp_Postfix_>());
    case ae_exp_dur: return emit_engine_emit_exp_dur(emit, exp.as<a_Exp_Dur_>());
    case ae_exp_primary: return emit_engine_emit_exp_primary(emit, exp.as<a_Exp_Primary_>());
    case ae_exp_array: return emit_engine_emit_exp_array(emit, exp.as<a_Exp_Array_>());
    case ae_exp_dot_member: return emit_engine_emit_exp_dot_member(emit, exp.as<a_Exp_Dot_Member_>());
    case ae_exp_if: return emit_engine_emit_exp_if(emit, exp.as<a_Exp_If_>());
    case ae_exp_decl: return emit_engine_emit_exp_decl(emit, exp.as<a_Exp_Decl_>());
    case ae_exp_func_call: {
        const auto& call = exp.as<a_Exp_Func_Call_>();
        return emit_engine_emit_exp_func_call(emit, *call.mz_func, *call.func, call.args);
    }
    default:
        throw Emit_Error{exp.line, format("internal error: unhandled expression type '%i'...", exp.s_type)};
    }
}

}  // namespace

void emit_engine_emit_exp(Murvo_Emitter& emit, const a_Exp_& exp) {
    const auto* primary = exp.try_as<a_Exp_Primary_>();
    if (primary && primary->p_type == ae_primary_num && exp.result_type()->kind() == Kind::Float) {
        return emit_constant(emit, static_cast<double>(primary->num));
    }
    emit_unconverted(emit, exp);
    if (exp.cast_to) emit_engine_emit_cast(emit, exp.cast_to, exp.type);
}

uint32_t emit_engine_emit_exp(Murvo_Emitter& emit, const a_Exp_List& list) {
    const uint32_t before = emit.code->operands().depth;
    for (const a_Exp& exp : list) emit_engine_emit_exp(emit, *exp);
    return emit.code->operands().depth - before;
}

void emit_for_effect(Murvo_Emitter& emit, const a_Exp_List& list) {
    for (const a_Exp& exp : list) {
        const auto* primary = exp->try_as<a_Exp_Primary_>();
        if (const auto* decl = exp->try_as<a_Exp_Decl_>()) {
            for (const a_Var_Decl_& variable : decl->var_decl_list) emit_declaration(emit, variable);
        } else if (primary && primary->p_type == ae_primary_hack) {
            const a_Exp_List& items = primary->exp_list;
            emit_print(emit, items);
            for (size_t i = items.size(); i-- > 0;) emit_pop(emit, items[i]->result_type()->kind());
        } else {
            emit_engine_emit_exp(emit, *exp);
            emit_pop(emit, exp->result_type()->kind());
        }
    }
}

void emit_zero(Murvo_Emitter& emit, Kind kind) {
    static constexpr Complex kOrigin;
    constexpr By_Kind kPush = {Reg_Push_Imm, Reg_Push_Imm2, Reg_Push_Imm4, Reg_Push_Object};
    if (kind == Kind::Void) return;
    emit.code->append({.opcode = kPush[kind], .b = {.record = kind == Kind::Pair ? &kOrigin : nullptr}});
}

void emit_pop(Murvo_Emitter& emit, Kind kind) {
    constexpr By_Kind kPop = {Reg_Pop_Word, Reg_Pop_Word2, Reg_Pop_Word3, Reg_Pop_Object};
    const uint32_t slots = slots_of(kind);
    if (slots) emit.code->append({.opcode = kPop[kind], .a = static_cast<int32_t>(slots)}, slots);
}

}  // namespace murvo
