// The operators of the language, as the parser, the checker, the emitter and the machine name them.
#pragma once

#include <iterator>

namespace murvo {

// The values index kTexts in op2str, so both must keep the same order: an operator inserted here
// needs its text at the same place there.
enum ae_Operator : int {
    ae_op_plus,
    ae_op_minus,
    ae_op_times,
    ae_op_divide,
    ae_op_eq,
    ae_op_neq,
    ae_op_lt,
    ae_op_le,
    ae_op_gt,
    ae_op_ge,
    ae_op_and,
    ae_op_or,
    ae_op_bit_or,
    ae_op_bit_and,
    ae_op_shift_left,
    ae_op_shift_right,
    ae_op_percent,
    ae_op_bit_xor,
    ae_op_murvo,
    ae_op_plus_murvo,
    ae_op_minus_murvo,
    ae_op_times_murvo,
    ae_op_divide_murvo,
    ae_op_bit_and_murvo,
    ae_op_bit_or_murvo,
    ae_op_bit_xor_murvo,
    // Right comes before left here, the reverse of the plain shifts, so no fixed distance leads
    // from an operator to its murvo form.
    ae_op_shift_right_murvo,
    ae_op_shift_left_murvo,
    ae_op_percent_murvo,
    // Takes up place 29, where kTexts holds null.
    ae_op_none,
    ae_op_plusplus,
    ae_op_minusminus,
    ae_op_tilde,
    ae_op_exclamation,
    ae_op_at_murvo,
    ae_op_unmurvo,
    ae_op_upmurvo,
    ae_op_spork,
    ae_op_typeof,
    ae_op_sizeof,
    ae_op_new,
    ae_op_arrow_left,
    ae_op_arrow_right,
};

/// The operator as scripts write it.
inline const char* op2str(ae_Operator op) {
    static constexpr const char* kTexts[] = {
        "+",   "-",   "*",   "/",   "==",      "!=",     "<",      "<=",    ">",   ">=",  "&&",
        "||",  "|",   "&",   "<<",  ">>",      "%",      "^",      "=>",    "+=>", "-=>", "*=>",
        "/=>", "&=>", "|=>", "^=>", ">>=>",    "<<=>",   "%=>",    nullptr, "++",  "--",  "~",
        "!",   "@=>", "=<",  "=^",  "spork ~", "typeof", "sizeof", "new",   "<-",  "->"};
    // The range is tested before the table is read. With 43 entries, -1 and 43 fail on range and
    // 29 on its null text; all three get the fallback.
    const bool exists = op >= 0 && op < std::ssize(kTexts) && kTexts[op];
    return exists ? kTexts[op] : "[non-existent operator]";
}

}  // namespace murvo
