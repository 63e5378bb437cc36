// The binary operators that compute: their implicit conversions and the table of their operand types.

#include "frontend/check/operators.h"

#include <span>

#include "frontend/check/expressions.h"

namespace murvo {
namespace {

// Operands match by type id and by position, so an operator that takes two types in either order
// needs a row for each order, as a time plus a duration does in the sums.
struct Rule {
    te_Type left, right;
    Murvo_Type* result;
};

// What each family accepts besides two numbers or two pairs of one type.
constexpr Rule kSum[] = {{te_time, te_dur, &t_time}, {te_dur, te_time, &t_time}, {te_dur, te_dur, &t_dur}};
// A duration minus a time has no row and is refused.
constexpr Rule kDifference[] = {
    {te_time, te_time, &t_dur}, {te_time, te_dur, &t_time}, {te_dur, te_dur, &t_dur}};
// An int has no row here because `convert` has already made it a float: in `2 * d` the 2 matches
// te_float.
constexpr Rule kProduct[] = {{te_float, te_dur, &t_dur}, {te_dur, te_float, &t_dur}};
constexpr Rule kQuotient[] = {
    {te_time, te_dur, &t_float}, {te_dur, te_float, &t_dur}, {te_dur, te_dur, &t_float}};
constexpr Rule kRemainder[] = {{te_time, te_dur, &t_dur}, {te_dur, te_dur, &t_dur}};
// In an assignment form the left operand acts on the right one.
constexpr Rule kSubtractFrom[] = {{te_dur, te_time, &t_time}, {te_dur, te_dur, &t_dur}};
// In the three tables for assignment forms the result has the right operand's type, since that
// operand is the storage written to.
constexpr Rule kDivideInto[] = {{te_float, te_dur, &t_dur}};
constexpr Rule kRemainderInto[] = {{te_dur, te_dur, &t_dur}};

/// Empty for an operator that is not arithmetic.
std::span<const Rule> arithmetic_rules(ae_Operator op) {
    // The spans point into constant tables with static storage, so they stay valid after the
    // return.
    switch (op) {
    case ae_op_plus:
    case ae_op_plus_murvo: return kSum;
    case ae_op_minus: return kDifference;
    case ae_op_times:
    case ae_op_times_murvo: return kProduct;
    case ae_op_divide: return kQuotient;
    case ae_op_percent: return kRemainder;
    case ae_op_minus_murvo: return kSubtractFrom;
    case ae_op_divide_murvo: return kDivideInto;
    case ae_op_percent_murvo: return kRemainderInto;
    default: return {};
    }
}

// Having a table is what makes an operator arithmetic: a new case in `arithmetic_rules` also turns
// on the conversions and the object check in `check_computing_operator`.
bool is_arithmetic(ae_Operator op) {
    return !arithmetic_rules(op).empty();
}

// Relies on the enum keeping the comparisons together: an enumerator inserted between these two
// would count as one.
bool is_comparison(ae_Operator op) {
    return op >= ae_op_eq && op <= ae_op_ge;
}

// Also depends on enum order. An operator in this range without a table of rules ends at the check
// for two ints in `result_of`.
bool is_compound_assignment(ae_Operator op) {
    return op >= ae_op_plus_murvo && op <= ae_op_percent_murvo;
}

bool is_sum(ae_Operator op) {
    return op == ae_op_plus || op == ae_op_plus_murvo;
}

bool is_string(const Murvo_Type* type) {
    return isa(type, &t_string);
}

bool is_object(const Murvo_Type* type) {
    return isa(type, &t_object);
}

// Reads the result types, so an object that `convert` has cast to a string counts as one. A string
// plus 3 joins, while a string plus a duration does not.
bool joins_text(const a_Exp_Binary_& binary) {
    const Murvo_Type *left = binary.lhs->result_type(), *right = binary.rhs->result_type();
    return is_sum(binary.op) && (is_string(left) || is_string(right)) &&
           (is_string(left) || is_number(left)) && (is_string(right) || is_number(right));
}

/// An int becomes a float, and either of them a pair, to meet the other operand.
void promote(a_Exp_& operand, Murvo_Type* other) {
    // Only the narrower side changes. In `1 + 2.5` the 1 is cast to float, and the call for the
    // other side leaves 2.5 alone. Against a pair, an int goes straight to the pair's type.
    const bool to_float = operand.type->type_id == te_int && other->type_id == te_float;
    if (to_float || (is_number(operand.type) && other->kind() == Kind::Pair)) operand.cast_to = other;
}

/// Converts `operand` where it needs it to meet `other`.
void convert(ae_Operator op, a_Exp_& operand, Murvo_Type* other, bool is_right) {
    const Murvo_Type* type = operand.type;
    if (is_sum(op) && is_string(other) && is_object(type) && !is_string(type)) {
        operand.cast_to = &t_string;
    } else if (other->type_id == te_dur) {
        // The target is float, not the other operand's type, because the tables scale a duration
        // by a float. `d / 2` casts the 2, but in `2 / d` the int stays and no row matches.
        if (op == ae_op_times || (op == ae_op_divide && is_right)) promote(operand, &t_float);
    } else if (op != ae_op_percent || is_number(other)) {
        // A remainder by a pair gets no conversion, since `arithmetic_result` refuses pairs there.
        promote(operand, other);
    }
}

// Two equal numbers or pairs give their own type, so an int divided by an int is an int. Other
// equal types still go through the table: a time minus a time yields a duration. Null means that
// no rule fits.
Murvo_Type* arithmetic_result(ae_Operator op, Murvo_Type* left, const Murvo_Type* right) {
    const bool takes_pairs = op != ae_op_percent && op != ae_op_percent_murvo;
    if (equals(left, right) && (is_number(left) || (takes_pairs && left->kind() == Kind::Pair))) return left;
    for (const Rule& rule : arithmetic_rules(op)) {
        if (rule.left == left->type_id && rule.right == right->type_id) return rule.result;
    }
    return nullptr;
}

// Must run after `convert`, because it judges the types after the implicit casts. `1 < 2.5` passes
// as two floats and yields an int.
Murvo_Type* result_of(const a_Exp_Binary_& binary) {
    const ae_Operator op = binary.op;
    Murvo_Type *left = binary.lhs->result_type(), *right = binary.rhs->result_type();
    if (joins_text(binary)) return &t_string;
    if (is_arithmetic(op)) return arithmetic_result(op, left, right);
    if (is_comparison(op)) {
        return (isprim(left) && equals(left, right)) || (is_object(left) && is_object(right)) ? &t_int
                                                                                              : nullptr;
    }
    // Without this line, two ints around one of these operators would be accepted by the rule
    // below.
    if (op == ae_op_arrow_left || op == ae_op_arrow_right || op == ae_op_tilde) return nullptr;
    // What remains takes two ints as they are: `convert` is not called for these operators, so a
    // float is refused.
    return left->type_id == te_int && right->type_id == te_int ? &t_int : nullptr;
}

Refusal refuse_operands(const a_Exp_Binary_& binary) {
    return refuse(binary.lhs->line, "cannot resolve operator '%s' on types '%s' and '%s'", binary.op,
                  binary.lhs->result_type(), binary.rhs->result_type());
}

// The result is the array's own type, so a further append can take this one as its left operand.
Murvo_Type* check_append(a_Exp_Binary_& binary) {
    Murvo_Type* array = binary.lhs->type;
    Murvo_Type* element = array->array_type;
    a_Exp_& item = *binary.rhs;
    bool fits = false;
    // Elements of a one-dimensional array may be converted: an int appended to a float array is
    // cast to float, and one kind of pair to the other.
    if (array->array_depth == 1) {
        promote(item, element);
        if (item.type->kind() == Kind::Pair && element->kind() == Kind::Pair && !equals(item.type, element)) {
            item.cast_to = element;
        }
        fits = isa(item.result_type(), element);
    } else {
        // In deeper arrays the item must be null or an array with exactly one dimension less and
        // the same element type. For depth 2 that means depth 1, as 1 + 1 == 2.
        fits = item.type->type_id == te_null ||
               (item.type->array_depth + 1 == array->array_depth && equals(item.type->array_type, element));
    }
    if (!fits) return refuse_operands(binary);
    binary.meaning = BinaryMeaning::Append;
    return array;
}

// Yields the stream's type, so that another write can follow on the result.
Murvo_Type* check_stream_write(a_Exp_Binary_& binary) {
    const Murvo_Type* item = binary.rhs->type;
    if (!is_number(item) && !is_string(item)) {
        return refuse(binary.lhs->line, "on suitable IO action for '%s' <= '%s'...", binary.lhs->type, item);
    }
    binary.meaning = BinaryMeaning::StreamWrite;
    return binary.lhs->type;
}

bool check_compound_target(a_Exp_Binary_& binary) {
    // `now` is handled before the storage check and is not marked as a target. The left type is
    // not tested here; `result_of` later lets only a duration through.
    if (binary.op == ae_op_plus_murvo && is_now(*binary.rhs)) {
        binary.meaning = BinaryMeaning::AdvanceBy;
        return true;
    }
    if (!has_storage(*binary.rhs)) return refuse_assignment(binary, "right-side operand is not mutable");
    binary.meaning = BinaryMeaning::CompoundAssign;
    return mark_target(*binary.rhs);
}

}  // namespace

// Reports in two parts, the second continuing the first, so their order matters. Only the second
// result is returned.
Refusal refuse_assignment(const a_Exp_Binary_& binary, const char* reason) {
    refuse(binary.lhs->line, "cannot assign '%s' on types '%s' %s '%s'...", binary.op,
           binary.lhs->result_type(), binary.op, binary.rhs->type);
    return refuse(binary.lhs->line, "...(reason: --- %s)", reason);
}

Murvo_Type* check_computing_operator(a_Exp_Binary_& binary) {
    const ae_Operator op = binary.op;
    a_Exp_ &lhs = *binary.lhs, &rhs = *binary.rhs;
    // Appending and stream writing share their tokens with the shift and with less-or-equal, so
    // the left type must decide before the general rules apply.
    if (op == ae_op_shift_left && lhs.type->array_depth > 0) return check_append(binary);
    if (op == ae_op_le && is_really(lhs.type, t_io)) return check_stream_write(binary);

    if (is_arithmetic(op) || is_comparison(op)) {
        convert(op, lhs, rhs.type, false);
        // The right operand of an assignment form is the storage itself and gets no cast. `2 +=>
        // x` with a float x casts the 2, but `2.5 +=> i` with an int i is refused.
        if (!is_compound_assignment(op)) convert(op, rhs, lhs.type, true);
    }
    // Has to follow the conversions, since `joins_text` looks at the casts they set. Comparisons
    // of objects pass by and are settled in `result_of`.
    if (is_arithmetic(op) && !joins_text(binary) && (is_object(lhs.type) || is_object(rhs.type))) {
        return refuse(lhs.line, "cannot perform '%s' on object references...", op);
    }
    if (is_compound_assignment(op) && !check_compound_target(binary)) return nullptr;
    if (Murvo_Type* result = result_of(binary)) return result;
    return refuse_operands(binary);
}

}  // namespace murvo
