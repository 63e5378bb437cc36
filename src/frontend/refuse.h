// How the passes report what is wrong with a script.
#pragma once

#include <string>

#include "base/murvo_errmsg.h"
#include "frontend/murvo_absyn.h"

namespace murvo {

/// The result of a failed step, whatever the step returns: false or null.
struct Refusal {
    operator bool() const { return false; }
    template <class T>
    operator T*() const {
        return nullptr;
    }
};

namespace refusal_text {

inline std::string of(const Murvo_Type* type) {
    return type->str();
}
inline std::string of(S_Symbol name) {
    return name->name;
}
inline std::string of(ae_Operator op) {
    return op2str(op);
}
inline std::string of(size_t number) {
    return std::to_string(number);
}
inline std::string of(std::string_view text) {
    return std::string(text);
}

}  // namespace refusal_text

/// Prints a compile error, with each "%s" standing for a type, a symbol, an operator, a number or a text.
/// Out of line, so that the texts do not swell the stack frames of the recursive passes.
template <class... Subjects>
[[gnu::noinline, gnu::cold]] Refusal refuse(int line, const char* pattern, const Subjects&... subjects) {
    if constexpr (sizeof...(subjects) == 0) {
        EM_error2(line, "%s", pattern);
    } else {
        EM_error2(line, pattern, refusal_text::of(subjects).c_str()...);
    }
    return {};
}

// Refusals that more than one pass has occasion for.

inline Refusal refuse_immutable_postfix(const a_Exp_Postfix_& postfix) {
    return refuse(postfix.exp->line, "postfix operator '%s' cannot be used on non-mutable data-type...",
                  postfix.op);
}

inline Refusal refuse_void_variable(int line) {
    return refuse(line, "cannot declare variables of size '0' (i.e. 'void')...");
}

inline Refusal refuse_nested_function(int line) {
    return refuse(line, "nested function definitions are not (yet) allowed");
}

/// Follows a refusal that concerns a primitive type.
inline Refusal list_primitive_types(int line) {
    return refuse(line, "...(primitive types: 'int', 'float', 'time', 'dur')");
}

}  // namespace murvo
