// Binary expressions, and the many meanings of the murvo operators.

#include "frontend/check/expressions.h"
#include "frontend/check/operators.h"

namespace murvo {
namespace {

Murvo_Type* mean(a_Exp_Binary_& binary, BinaryMeaning meaning, Murvo_Type* result) {
    binary.meaning = meaning;
    return result;
}

Murvo_Type* assign(a_Exp_Binary_& binary) {
    if (is_now(*binary.rhs)) return mean(binary, BinaryMeaning::AdvanceTo, &t_time);
    return mark_target(*binary.rhs) ? mean(binary, BinaryMeaning::Assign, binary.rhs->type) : nullptr;
}

/// A variable that is declared in order to be assigned needs no object of its own.
void declare_as_reference(a_Exp_& target) {
    if (auto* decl = target.try_as<a_Exp_Decl_>()) decl->var_decl_list.front().is_ref = true;
}

Murvo_Type* check_call(Murvo_Env& env, a_Exp_Binary_& binary) {
    a_Exp lhs = std::move(binary.lhs);
    if (auto* group = lhs->try_as<a_Exp_Group_>()) {
        binary.args = std::move(group->exp_list);
    } else if (require_single(*lhs)) {
        binary.args.push_back(std::move(lhs));
    } else {
        return nullptr;
    }
    binary.mz_func = resolve_call(env, *binary.rhs, binary.args);
    return binary.mz_func ? mean(binary, BinaryMeaning::Call, binary.mz_func->ret_type) : nullptr;
}

Murvo_Type* check_link(a_Exp_Binary_& binary) {
    const a_Exp_ &source = *binary.lhs, &sink = *binary.rhs;
    if (source.type->ugen_info->num_outs == 0) {
        return refuse(source.line, "ugen's of type '%s' have no output - cannot => to another ugen...",
                      source.type);
    }
    if (sink.type->ugen_info->num_ins == 0) {
        return refuse(sink.line, "ugen's of type '%s' have no input - cannot => from another ugen...",
                      sink.type);
    }
    return mean(binary, BinaryMeaning::Link, sink.type);
}

Murvo_Type* check_assignment_by_value(a_Exp_Binary_& binary) {
    a_Exp_ &lhs = *binary.lhs, &rhs = *binary.rhs;
    Murvo_Type* right = rhs.type;
    if (lhs.type->type_id == te_int && (right->type_id == te_float || right->kind() == Kind::Pair)) {
        lhs.cast_to = right;
    }
    const Murvo_Type* left = lhs.result_type();
    // Null counts as a string, so it can clear a reference. Sent to a unit it would read as a link.
    const bool is_text = isa(left, &t_string) && !is_really(right, t_ugen);
    if (!isa(left, right) || !(isprim(left) || is_text)) {
        refuse(lhs.line, "cannot resolve operator '=>' on types '%s' and '%s'...", left, right);
        if (isa(left, right)) refuse(lhs.line, "...(note: use '@=>' for object reference assignment)");
        return nullptr;
    }
    if (rhs.s_meta != ae_meta_var) {
        refuse(lhs.line, "cannot murvo/assign '=>' on types '%s' => '%s'...", left, right);
        return refuse(lhs.line, "...(reason: right-side operand is not mutable)");
    }
    if (is_text) declare_as_reference(rhs);
    return assign(binary);
}

Murvo_Type* type_engine_check_op_murvo(a_Exp_Binary_& binary) {
    Murvo_Type *left = binary.lhs->type, *right = binary.rhs->type;
    a_Exp_& rhs = *binary.rhs;
    if (is_really(left, t_ugen) && is_really(right, t_ugen)) return check_link(binary);
    if (is_now(rhs) && left->type_id == te_dur) return mean(binary, BinaryMeaning::AdvanceBy, right);
    if (is_now(rhs) && is_really(left, t_event)) return mean(binary, BinaryMeaning::WaitOnEvent, right);
    if (is_really(left, t_io)) {
        if (rhs.s_meta != ae_meta_var) {
            return refuse(rhs.line, "cannot perform I/O assignment via '=>' to non-mutable value");
        }
        if (is_number(right) || is_really(right, t_string)) {
            return mark_target(rhs) ? mean(binary, BinaryMeaning::StreamRead, left) : nullptr;
        }
    }
    return check_assignment_by_value(binary);
}

Murvo_Type* type_engine_check_op_at_murvo(a_Exp_Binary_& binary) {
    a_Exp_ &lhs = *binary.lhs, &rhs = *binary.rhs;
    if (rhs.s_meta != ae_meta_var) return refuse_assignment(binary, "right-side operand is not mutable");
    declare_as_reference(rhs);
    if (lhs.type->type_id == te_int && rhs.type->type_id == te_float) lhs.cast_to = rhs.type;
    if (!isa(lhs.result_type(), rhs.type))
        return refuse_assignment(binary, "incompatible types for assignment");
    return assign(binary);
}

/// `=<` and `=^`, both of whose operands must be a `unit`.
Murvo_Type* check_between_units(a_Exp_Binary_& binary, const Murvo_Type& unit, BinaryMeaning meaning) {
    Murvo_Type *left = binary.lhs->type, *right = binary.rhs->type;
    if (is_really(left, unit) && is_really(right, unit)) return mean(binary, meaning, right);
    refuse(binary.lhs->line, "no suitable resolution for binary operator '%s'...", binary.op);
    return refuse(binary.lhs->line, "...on types '%s' and '%s'", left, right);
}

Murvo_Type* check_by_operator(a_Exp_Binary_& binary) {
    switch (binary.op) {
    case ae_op_murvo: return type_engine_check_op_murvo(binary);
    case ae_op_at_murvo: return type_engine_check_op_at_murvo(binary);
    case ae_op_unmurvo: return check_between_units(binary, t_ugen, BinaryMeaning::Unlink);
    case ae_op_upmurvo: return check_between_units(binary, t_uana, BinaryMeaning::AnalysisLink);
    default: return check_computing_operator(binary);
    }
}

bool type_engine_ensure_no_multi_decl(const a_Exp_& operand, ae_Operator op) {
    const auto* decl = operand.try_as<a_Exp_Decl_>();
    if (!decl || decl->var_decl_list.size() == 1) return true;
    return refuse(operand.line, "cannot '%s' from/to a multi-variable declaration", op);
}

[[gnu::noinline]] Murvo_Type* type_engine_check_op(Murvo_Env& env, a_Exp_Binary_& binary) {
    const ae_Operator op = binary.op;
    const a_Exp_ &lhs = *binary.lhs, &rhs = *binary.rhs;
    if (!type_engine_ensure_no_multi_decl(lhs, op) || !type_engine_ensure_no_multi_decl(rhs, op))
        return nullptr;
    if (op == ae_op_murvo && rhs.s_type != ae_exp_group && isfunc(rhs.type)) return check_call(env, binary);
    if (lhs.s_type == ae_exp_group || rhs.s_type == ae_exp_group) {
        return refuse(lhs.line, "multi-value (%s) operation not supported/implemented...", op);
    }
    if (!require_single(lhs) || !require_single(rhs)) return nullptr;
    // The operator's own complaint says more than "not a value", so it comes first.
    Murvo_Type* result = check_by_operator(binary);
    return result && require_value(lhs) && require_value(rhs) ? result : nullptr;
}

}  // namespace

Murvo_Type* type_engine_check_exp_binary(Murvo_Env& env, a_Exp_Binary_& binary) {
    const Murvo_Type* left = binary.lhs->type;
    const Murvo_Type* right = check_any(env, *binary.rhs);
    return left && right ? type_engine_check_op(env, binary) : nullptr;
}

}  // namespace murvo
