// The walk that passes 1 and 2 share. It finds every declaration and function, in the scope that it belongs
// to.
#pragma once

#include "frontend/murvo_env.h"

namespace murvo {

class ScanWalk {
public:
    /// What a pass does with what the walk finds.
    struct Pass {
        const char* title;
        bool (*declaration)(Murvo_Env&, a_Exp_Decl_&);
        bool (*function)(Murvo_Env&, a_Func_Def_&);
    };

    ScanWalk(Murvo_Env& env, const Pass& pass) : env_(env), pass_(pass) {}

    bool program(a_Program_* program, te_HowMuch how_much);
    bool class_def(a_Class_Def_& def);
    bool function_body(a_Func_Def_& def);
    bool brackets(a_Array_Sub_& array);
    bool stmt_list(a_Stmt_List& list);
    bool stmt(a_Stmt_* stmt);
    bool exp_list(a_Exp_List& list);

private:
    bool sections(std::vector<a_Section_>& sections, te_HowMuch how_much);
    bool compound_stmt(a_Stmt_& stmt);
    /// Walks a chain of operands in a loop.
    bool exp(a_Exp_* exp);
    /// Finishes a link of a chain whose operand has been walked.
    bool after_operand(a_Exp_& node, bool passed);
    /// An expression that is not a link of a chain.
    bool single_exp(a_Exp_& node);
    bool each_of(a_Exp_* first, a_Exp_* second, a_Exp_* third = nullptr);

    Murvo_Env& env_;
    const Pass& pass_;
};

/// Logs the start of a pass over the current context, and indents the log while it lives.
class PassLog {
public:
    PassLog(const char* title, const Murvo_Context& context, te_HowMuch how_much);
    PassLog(const PassLog&) = delete;
    ~PassLog();
};

}  // namespace murvo
