// Emits binary operators, conditions and casts: chooses instructions by the types that the checker found.
#include "compiler/emit/emitting.h"

namespace murvo {
namespace {

using enum Opcode;

/// An operator's instruction for each type of number. `Nop` stands for none.
struct Numeric_Forms {
    ae_Operator op;
    // A row in the table may stop early: `%` names an int and a double form, so its complex and
    // polar forms stay `Nop`, which `emit_engine_emit_op` turns into an error.
    Opcode integer, real = Nop, complex = Nop, polar = Nop;
};

constexpr Numeric_Forms kNumericForms[] = {
    {ae_op_plus, Add_int, Add_double, Add_complex, Add_polar},
    {ae_op_minus, Minus_int, Minus_double, Minus_complex, Minus_polar},
    {ae_op_times, Times_int, Times_double, Times_complex, Times_polar},
    {ae_op_divide, Divide_int, Divide_double, Divide_complex, Divide_polar},
    {ae_op_percent, Mod_int, Mod_double},
    {ae_op_eq, Eq_int, Eq_double},
    {ae_op_neq, Neq_int, Neq_double},
    {ae_op_lt, Lt_int, Lt_double},
    {ae_op_le, Le_int, Le_double},
    {ae_op_gt, Gt_int, Gt_double},
    {ae_op_ge, Ge_int, Ge_double},
    {ae_op_bit_and, Binary_And},
    {ae_op_bit_or, Binary_Or},
    {ae_op_bit_xor, Binary_Xor},
    {ae_op_shift_left, Binary_Shift_Left},
    {ae_op_shift_right, Binary_Shift_Right},
    {ae_op_plus_murvo, Add_int_Assign, Add_double_Assign, Add_complex_Assign, Add_polar_Assign},
    {ae_op_minus_murvo, Minus_int_Assign, Minus_double_Assign, Minus_complex_Assign, Minus_polar_Assign},
    {ae_op_times_murvo, Times_int_Assign, Times_double_Assign, Times_complex_Assign, Times_polar_Assign},
    {ae_op_divide_murvo, Divide_int_Assign, Divide_double_Assign, Divide_complex_Assign, Divide_polar_Assign},
    {ae_op_percent_murvo, Mod_int_Assign, Mod_double_Assign},
    {ae_op_bit_and_murvo, Binary_And_Assign},
    {ae_op_bit_or_murvo, Binary_Or_Assign},
    {ae_op_bit_xor_murvo, Binary_Xor_Assign},
    {ae_op_shift_left_murvo, Binary_Shift_Left_Assign},
    {ae_op_shift_right_murvo, Binary_Shift_Right_Assign},
};

/// A comparison of ints as one branch, taken when it holds or when it fails.
struct Branch_Forms {
    ae_Operator op;
    // `fails` must be the exact opposite of `holds`. That works for ints; for floats it would not,
    // since with a NaN both `<` and `>=` are false.
    Opcode holds, fails;
};

// Besides choosing branches, this table tells `object_operator` which operators are comparisons,
// so a row added here also makes that operator valid on two strings.
constexpr Branch_Forms kBranchForms[] = {
    {ae_op_eq, Branch_Eq_int, Branch_Neq_int}, {ae_op_neq, Branch_Neq_int, Branch_Eq_int},
    {ae_op_lt, Branch_Lt_int, Branch_Ge_int},  {ae_op_ge, Branch_Ge_int, Branch_Lt_int},
    {ae_op_gt, Branch_Gt_int, Branch_Le_int},  {ae_op_le, Branch_Le_int, Branch_Gt_int},
};

struct Conversion {
    te_Type from, to;
    Opcode opcode;
};

// Matched by exact type id. A pair that is absent, such as complex to float, falls through to the
// object rules in `emit_engine_emit_cast` and fails there unless one of them applies.
constexpr Conversion kConversions[] = {
    {te_float, te_int, Cast_double2int},         {te_int, te_float, Cast_int2double},
    {te_int, te_complex, Cast_int2complex},      {te_int, te_polar, Cast_int2polar},
    {te_float, te_complex, Cast_double2complex}, {te_float, te_polar, Cast_double2polar},
    {te_complex, te_polar, Cast_complex2polar},  {te_polar, te_complex, Cast_polar2complex},
};

// Works for any table whose rows have an `op` member. The result points into the table itself, or
// is null if the operator has no row.
template <class Forms, size_t count>
const Forms* find_forms(const Forms (&table)[count], ae_Operator op) {
    const Forms* found = std::ranges::find(table, op, &Forms::op);
    return found == std::end(table) ? nullptr : found;
}

// The left type alone selects the form, so conversions must already have brought both operands to
// matching kinds. `Nop` means that there is no instruction.
Opcode numeric_operator(ae_Operator op, const Murvo_Type& left) {
    const Numeric_Forms* forms = find_forms(kNumericForms, op);
    // A duration times a float is a duration, which the float could not hold.
    if (!forms || (op == ae_op_times_murvo && left.type_id == te_dur)) return Nop;
    // Complex and polar share a kind, so the type id has to tell them apart.
    if (left.kind() == Kind::Pair) return left.type_id == te_complex ? forms->complex : forms->polar;
    return left.kind() == Kind::Int ? forms->integer : forms->real;
}

/// For operands of which at least one is an object.
Opcode object_operator(ae_Operator op, const Murvo_Type& left, const Murvo_Type& right) {
    constexpr By_Kind kStringPlus = {Add_string_int, Add_string_float, Nop, Add_string};
    constexpr By_Kind kPlusString = {Add_int_string, Add_float_string, Nop, Nop};
    constexpr By_Kind kAppend = {Add_int_string_Assign, Add_float_string_Assign, Nop, Add_string_Assign};
    const bool strings = left <= t_string && right <= t_string;
    // The null type also passes as a string in `<=`. Comparing with a literal `null` has to look
    // at the reference, not at the text, so `s == null` becomes `Eq_object` while `s == t` becomes
    // `Op_string`.
    const bool by_text = strings && left.type_id != te_null && right.type_id != te_null;
    switch (op) {
    // `"a" + 1` looks up the right kind and finds `Add_string_int`; `1 + "a"` looks up the left
    // kind and finds `Add_int_string`.
    case ae_op_plus: return left <= t_string ? kStringPlus[right.kind()] : kPlusString[left.kind()];
    // In the assigning form the right operand is the target, so it is the one that must be a
    // string.
    case ae_op_plus_murvo: return right <= t_string ? kAppend[left.kind()] : Nop;
    case ae_op_eq: return by_text ? Op_string : Eq_object;
    case ae_op_neq: return by_text ? Op_string : Neq_object;
    default: return strings && find_forms(kBranchForms, op) ? Op_string : Nop;
    }
}

void emit_engine_emit_op(Murvo_Emitter& emit, const a_Exp_Binary_& binary) {
    const Murvo_Type &left = *binary.lhs->result_type(), &right = *binary.rhs->result_type();
    const Opcode opcode = isprim(&left) && isprim(&right) ? numeric_operator(binary.op, left)
                                                          : object_operator(binary.op, left, right);
    // Stops here because a `Nop` in the code would leave both operands on the stack and no result.
    if (opcode == Nop) {
        throw Emit_Error{binary.lhs->line,
                         format("internal error: unhandled op '%s' %s '%s'", left.str().c_str(),
                                op2str(binary.op), right.str().c_str())};
    }
    // `Op_string` stands for several comparisons, so the operator has to travel in `a` to say
    // which one is meant.
    emit.code->append({.opcode = opcode, .a = binary.op});
}

/// A string variable takes a copy of the text; any other reference is shared.
void emit_engine_emit_op_at_murvo(Murvo_Emitter& emit, const Murvo_Type& target) {
    constexpr By_Kind kAssign = {Assign_Primitive, Assign_Primitive2, Assign_Primitive4, Assign_Object};
    // Strings are tested first because they are references too, and the table would give them
    // `Assign_Object`, which shares.
    emit.code->append(
        {.opcode = target <= t_string ? Assign_String : kAssign[target.kind()], .b = {.record = &target}});
}

/// `a && b` is 0 or the value of b; `a || b` is 1 or the value of b.
void emit_short_circuit(Murvo_Emitter& emit, const a_Exp_Binary_& binary) {
    Murvo_Code& code = *emit.code;
    const bool deciding = binary.op == ae_op_or;
    Jumps decided;
    emit_constant(emit, int32_t{deciding});
    emit_jump_if(emit, *binary.lhs, deciding, decided);
    code.append(Reg_Pop_Word);
    emit_engine_emit_exp(emit, *binary.rhs);
    code.set_targets(decided, code.here());
}

bool is_short_circuit(const a_Exp_Binary_& binary) {
    return binary.op == ae_op_and || binary.op == ae_op_or;
}

// Decided by the meaning the checker found, not by the operator, so the same operator may time in
// one place and assign in another.
bool is_timing(const a_Exp_Binary_& binary) {
    const BinaryMeaning meaning = binary.meaning;
    return meaning == BinaryMeaning::AdvanceBy || meaning == BinaryMeaning::AdvanceTo ||
           meaning == BinaryMeaning::WaitOnEvent;
}

/// The operators that send something to `now`, with what they send on top of the stack.
void emit_timing(Murvo_Emitter& emit, const a_Exp_Binary_& binary) {
    Murvo_Code& code = *emit.code;
    if (binary.meaning == BinaryMeaning::WaitOnEvent) {
        code.append(Event_Wait);
        // Gives the expression its value, the time at which the wait is over.
        code.append(Reg_Push_Now);
        return;
    }
    // `Time_Advance` takes a point in time. A duration is first added to `now`: at time 100, a
    // duration of 50 becomes 150. `AdvanceTo` already has its point in time on the stack.
    if (binary.meaning == BinaryMeaning::AdvanceBy) {
        code.append(Reg_Push_Now);
        code.append(Add_double);
    }
    code.append(Time_Advance);
}

/// Jumps straight from the operands of an int comparison. False for any other operator.
bool emit_jump_on_comparison(Murvo_Emitter& emit, const a_Exp_Binary_& binary, bool truth, Jumps& jumps) {
    const Branch_Forms* forms = find_forms(kBranchForms, binary.op);
    if (!forms || binary.lhs->result_type()->kind() != Kind::Int) return false;
    emit_engine_emit_exp(emit, *binary.lhs);
    emit_engine_emit_exp(emit, *binary.rhs);
    jumps.push_back(emit.code->append(truth ? forms->holds : forms->fails));
    return true;
}

/// A condition that is neither `&&` nor `||`.
void emit_jump_on_value(Murvo_Emitter& emit, const a_Exp_& condition, bool truth, Jumps& jumps) {
    constexpr By_Kind kIfZero = {Branch_Eq_int, Branch_Eq_double, Nop, Branch_Eq_int_IO_good};
    constexpr By_Kind kUnlessZero = {Branch_Neq_int, Branch_Neq_double, Nop, Branch_Neq_int_IO_good};
    const auto* binary = condition.try_as<a_Exp_Binary_>();
    if (binary && emit_jump_on_comparison(emit, *binary, truth, jumps)) return;

    const Kind kind = condition.result_type()->kind();
    emit_engine_emit_exp(emit, condition);
    // The zero must match the branch that consumes it: a float zero for floats, an int zero for
    // the rest, references included.
    emit_zero(emit, kind == Kind::Float ? Kind::Float : Kind::Int);
    jumps.push_back(emit.code->append((truth ? kUnlessZero : kIfZero)[kind]));
}

/// A link of a chain of `&&` and `||` that is being emitted as a condition: it jumps to `jumps` when its
/// truth equals `truth`, and past the rest of its operator when its first operand decides otherwise.
struct Deciding {
    const a_Exp_* condition;
    bool truth;
    // Not owned. It points to the caller's list or to the `past` of the enclosing link, so a link
    // has to stay at its address while the link below it is being emitted.
    Jumps* jumps;
    Jumps past = {};
};

}  // namespace

const a_Exp_* emit_binary_up_to_operand(Murvo_Emitter& emit, const a_Exp_Binary_& binary) {
    if (binary.meaning == BinaryMeaning::Call) {
        // A single argument becomes the next link, which keeps `x => f => g` and longer chains in
        // the loop. Calls with another number of arguments are emitted whole here.
        if (binary.args.size() == 1) return binary.args.front().get();
        emit_engine_emit_exp_func_call(emit, *binary.mz_func, *binary.rhs, binary.args);
        return nullptr;
    }
    // An `&&` or `||` that has a timing meaning must not short-circuit. Its left operand is
    // emitted like that of other operators, and `emit_timing` does the rest.
    if (!is_timing(binary) && is_short_circuit(binary)) {
        emit_short_circuit(emit, binary);
        return nullptr;
    }
    return binary.lhs.get();
}

void emit_binary_after_operand(Murvo_Emitter& emit, const Emitting& link) {
    using enum BinaryMeaning;
    constexpr By_Kind kRead = {IO_in_int, IO_in_float, Nop, IO_in_string};
    constexpr By_Kind kWrite = {IO_out_int, IO_out_float, Nop, IO_out_string};
    const auto& binary = link.exp->as<a_Exp_Binary_>();
    const BinaryMeaning meaning = binary.meaning;
    Murvo_Code& code = *emit.code;
    if (meaning == Call) {
        // If the depth was 2 when the link began and is 3 now, the argument took one slot.
        return emit_call_after_arguments(emit, *binary.mz_func, *binary.rhs,
                                         code.operands().depth - link.depth_before);
    }
    // Must return before the right operand is emitted: `emit_timing` pushes `now` itself where it
    // needs it and expects what is sent to be on top.
    if (is_timing(binary)) return emit_timing(emit, binary);

    emit_engine_emit_exp(emit, *binary.rhs);
    const Murvo_Type& right = *binary.rhs->result_type();
    switch (meaning) {
    // The right operand is the variable assigned to, so its type chooses the instruction.
    case Assign: emit_engine_emit_op_at_murvo(emit, right); break;
    case Link: code.append(UGen_Link); break;
    case AnalysisLink: code.append({.opcode = UGen_Link, .flag = true}); break;
    case Unlink: code.append(UGen_UnLink); break;
    case StreamRead: code.append(kRead[right.kind()]); break;
    case StreamWrite: code.append(kWrite[right.kind()]); break;
    case Append: code.append({.opcode = Array_Append, .kind = right.kind()}); break;
    default: emit_engine_emit_op(emit, binary);
    }
}

/// A chain of `&&` and `||` in a loop.
void emit_jump_if(Murvo_Emitter& emit, const a_Exp_& condition, bool truth, Jumps& jumps) {
    // A right operand that is itself `&&` or `||` recurses.
    check_stack();
    walk_chain(
        Deciding{&condition, truth, &jumps},
        [&](Deciding& link) -> std::optional<Deciding> {
            const auto* binary = link.condition->try_as<a_Exp_Binary_>();
            if (!binary || !is_short_circuit(*binary)) {
                emit_jump_on_value(emit, *link.condition, link.truth, *link.jumps);
                return std::nullopt;
            }
            const bool deciding = binary->op == ae_op_or;
            // For `a || b` with `truth` false, a true `a` settles the whole, so it jumps to
            // `past`, and then a false `b` jumps to `jumps`. For `a && b` with `truth` false, a
            // false `a` already has the wanted outcome and goes straight to `jumps`.
            return Deciding{binary->lhs.get(), deciding, deciding == link.truth ? link.jumps : &link.past};
        },
        [&](Deciding& link) {
            emit_jump_if(emit, *link.condition->as<a_Exp_Binary_>().rhs, link.truth, *link.jumps);
            // The place just after the right operand, where the whole condition falls through.
            emit.code->set_targets(link.past, emit.code->here());
        });
}

void refuse_stream_condition(const a_Exp_& condition, const char* statement) {
    const Murvo_Type* type = condition.result_type();
    if (!isa(type, &t_io)) return;
    throw Emit_Error{condition.line,
                     format("internal error: unhandled type '%s' in %s", type->name.c_str(), statement)};
}

void emit_engine_emit_cast(Murvo_Emitter& emit, const Murvo_Type* to, const Murvo_Type* from) {
    Murvo_Code& code = *emit.code;
    // The same type, or a derived one seen as its base, needs no instruction.
    if (isa(from, to)) return;
    for (const Conversion& conversion : kConversions) {
        if (conversion.from != from->type_id || conversion.to != to->type_id) continue;
        code.append(conversion.opcode);
        return;
    }
    // Comes before the downcast test, because a cast from a base type of string to string would
    // satisfy both, and this instruction must win.
    if (equals(to, &t_string) && isobj(from)) {
        code.append(Cast_object2string);
    } else if (isa(to, from)) {
        code.append({.opcode = Cast_object, .b = {.record = to}});
    } else {
        // Just the two types are passed in, so there is no source line to report and 0 is given.
        throw Emit_Error{0, format("internal error: cannot cast type '%s' to '%s'", from->str().c_str(),
                                   to->str().c_str())};
    }
}

}  // namespace murvo
