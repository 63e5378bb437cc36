/*
 * Follows and frees the syntax tree without recursing along its long chains. `chain_link` finds
 * the pointer through which an expression continues, and `release_next` empties that pointer, or
 * the `else` of an `if`, so that `Free_Chain` can delete one node at a time. Nested classes are
 * freed in a similar way, from a list of pending definitions. The remaining functions name a
 * selection of sections and report malformed brackets.
 */
#include "frontend/murvo_absyn.h"

#include "base/murvo_errmsg.h"

namespace murvo {

const char* howmuch2str(te_HowMuch how_much) {
    switch (how_much) {
    case te_do_all: return "ALL";
    case te_do_classes_only: return "CLASSES_ONLY";
    case te_do_no_classes: return "ALL_EXCEPT_CLASSES";
    }
    return "[INVALID]";
}

bool verify_array(const a_Array_Sub_& array) {
    switch (array.err_num) {
    case ae_array_ok: return true;
    case ae_array_inner_list: EM_error2(array.line, "invalid format for array init [...][...]..."); break;
    case ae_array_partly_empty: EM_error2(array.line, "partially empty array init [...][]..."); break;
    }
    return false;
}

a_Exp* chain_link(a_Exp_& exp) {
    switch (exp.s_type) {
    case ae_exp_binary: {
        auto& binary = exp.as<a_Exp_Binary_>();
        if (binary.lhs) return &binary.lhs;
        return binary.meaning == BinaryMeaning::Call && binary.args.size() == 1 ? &binary.args.front()
                                                                                : nullptr;
    }
    case ae_exp_cast: return &exp.as<a_Exp_Cast_>().exp;
    case ae_exp_postfix: return &exp.as<a_Exp_Postfix_>().exp;
    case ae_exp_dur: return &exp.as<a_Exp_Dur_>().base;
    case ae_exp_array: return &exp.as<a_Exp_Array_>().base;
    case ae_exp_func_call: return &exp.as<a_Exp_Func_Call_>().func;
    case ae_exp_dot_member: return &exp.as<a_Exp_Dot_Member_>().base;
    default: return nullptr;
    }
}

namespace {

/// Takes the next node of a chain out of the node that owns it.
a_Exp_* release_next(a_Exp_& exp) {
    a_Exp* link = chain_link(exp);
    return link ? link->release() : nullptr;
}

a_Stmt_* release_next(a_Stmt_& stmt) {
    auto* branch = stmt.try_as<a_Stmt_If_>();
    return branch ? branch->else_body.release() : nullptr;
}

}  // namespace

template <class Node>
void Free_Chain<Node>::operator()(Node* node) const {
    while (node) {
        // The next node must be detached before the delete, or this node's destructor would free
        // it and recurse once per link.
        Node* next = release_next(*node);
        delete node;
        node = next;
    }
}

// The operator's body is visible only here, so both instantiations that the header's pointer types
// use must be made here.
template struct Free_Chain<a_Exp_>;
template struct Free_Chain<a_Stmt_>;

a_Class_Def_::~a_Class_Def_() {
    std::vector<a_Class_Def> inner;
    const auto take_inner = [&](std::vector<a_Section_>& body) {
        for (a_Section_& section : body) {
            auto* def = std::get_if<a_Class_Def>(&section);
            if (def && *def) inner.push_back(std::move(*def));
        }
    };
    take_inner(body);
    while (!inner.empty()) {
        // By the time `def` is destroyed, at the end of each turn, its inner classes have moved to
        // `inner`, so its own destructor finds none left.
        const a_Class_Def def = std::move(inner.back());
        inner.pop_back();
        take_inner(def->body);
    }
}

}  // namespace murvo
