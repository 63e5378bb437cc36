// Literals and the debug print.

#include "frontend/check/escapes.h"
#include "frontend/check/expressions.h"

namespace murvo {
namespace {

/// The nearest type that every element fits. Ints are converted once a float has come, but not before.
Murvo_Type* common_element_type(a_Exp_List& elements) {
    // Starts from the first element's type and widens it as elements come. In `[1.5, 2]` the
    // common type is float when 2 arrives, so 2 is marked for conversion. Elements of related
    // classes move it up to their nearest shared ancestor.
    Murvo_Type* common = elements.front()->type;
    for (const a_Exp& element : elements) {
        if (Murvo_Type* ancestor = type_engine_find_common_anc(element->type, common)) {
            common = ancestor;
        } else if (element->type->type_id == te_int && common->type_id == te_float) {
            element->cast_to = common;
        } else {
            return refuse(element->line, "array init [...] contains incompatible types...");
        }
        if (!require_value(*element)) return nullptr;
    }
    // An element of the null type could be read as an object of any class.
    return common->type_id == te_null ? &t_object : common;
}

// The list must be non-empty and fully checked before `common_element_type` runs, since that reads
// the first element and the stored types.
Murvo_Type* type_engine_check_exp_array_lit(Murvo_Env& env, a_Exp_Primary_& literal) {
    a_Exp_List& elements = literal.array.exp_list;
    if (!verify_array(literal.array)) return nullptr;
    if (elements.empty()) return refuse(literal.line, "must provide values/expressions for array [...]");
    if (!check_each(env, elements)) return nullptr;
    Murvo_Type* row = common_element_type(elements);
    if (!row) return nullptr;
    // An array type keeps its innermost element type and a depth, not a chain of arrays. For `[[1,
    // 2], [3, 4]]` the row has depth 1 and element type int, so the result has depth 2 over int.
    // For `[1, 2]` the row is int itself, with depth 0, and the result has depth 1.
    return new_array_type(env, &t_array, row->array_depth + 1, row->array_depth ? row->array_type : row,
                          env.curr);
}

/// How messages speak of a pair type.
struct PairWords {
    Murvo_Type* type;
    // In source order, since `check_pair_lit` picks the word with the index of the faulty
    // component.
    const char* components[2];
    const char* too_few;
    const char* too_many;
};

constexpr PairWords kComplex{&t_complex,
                             {"real", "imaginary"},
                             "missing imaginary component in complex value...\n    --> format: #(re,im)",
                             "extraneous arguments in complex value...\n    --> format #(re,im)"};
constexpr PairWords kPolar{&t_polar,
                           {"magnitude", "phase"},
                           "missing phase component in polar value...\n    --> format: %(mag,phase)",
                           "extraneous arguments in polar value...\n    --> format: %(mag,phase)"};

// Complex and polar literals follow the same rules and differ only in the words and the type taken
// from `pair`. The count is tested first, so the loop can rely on two components.
Murvo_Type* check_pair_lit(Murvo_Env& env, a_Exp_Primary_& literal, const PairWords& pair) {
    a_Exp_List& components = literal.exp_list;
    if (components.size() != 2)
        return refuse(literal.line, components.size() < 2 ? pair.too_few : pair.too_many);
    if (!check_each(env, components)) return nullptr;
    for (size_t i = 0; i < 2; ++i) {
        a_Exp_& component = *components[i];
        if (!is_number(component.type)) {
            return refuse(
                literal.line,
                "invalid type '%s' in %s component of %s value...\n    (must be of type 'int' or 'float')",
                component.type, pair.components[i], pair.type);
        }
        // Components are stored as floats, so in `#(1, 2.5)` the 1 is marked for conversion and
        // 2.5 is left alone.
        if (component.type->type_id == te_int) component.cast_to = &t_float;
    }
    return pair.type;
}

Murvo_Type* check_print(Murvo_Env& env, a_Exp_Primary_& print) {
    if (print.exp_list.front()->s_type == ae_exp_decl) {
        return refuse(print.line, "cannot use <<< >>> on variable declarations...");
    }
    // Items may be void, since printing needs no value, but the bare name of a function or class
    // is refused.
    for (const a_Exp& item : print.exp_list) {
        if (!type_engine_check_exp(env, *item) || !require_value_or_void(*item)) return nullptr;
    }
    // A print yields its first item, so it can be used inside a larger expression. With several
    // items `require_single` refuses that use.
    return print.exp_list.front()->type;
}

}  // namespace

Murvo_Type* type_engine_check_exp_primary(Murvo_Env& env, a_Exp_Primary_& primary) {
    switch (primary.p_type) {
    case ae_primary_var: return type_engine_check_exp_name(env, primary);
    case ae_primary_num: return &t_int;
    case ae_primary_float: return &t_float;
    // Decodes the text in place, so a literal must be checked only once. After one pass `\\n` is a
    // backslash and an `n`, which a second pass would turn into a newline.
    case ae_primary_str: return escape_str(primary.str, primary.line) ? &t_string : nullptr;
    case ae_primary_array: return type_engine_check_exp_array_lit(env, primary);
    case ae_primary_hack: return check_print(env, primary);
    case ae_primary_complex: return check_pair_lit(env, primary, kComplex);
    case ae_primary_polar: return check_pair_lit(env, primary, kPolar);
    case ae_primary_nil: return &t_void;
    }
    return nullptr;
}

}  // namespace murvo
