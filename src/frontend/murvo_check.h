// Pass 3, the type checker: the only guard of a machine that checks no types itself.
//
// It gives every expression its type and resolves every name, call and operator; murvo_absyn.h says what the
// emitter may then rely on. A check that fails prints why and returns false or null.
#pragma once

#include <string_view>

#include "frontend/murvo_env.h"

namespace murvo {

/// Checks the tree of the loaded context, which passes 0 to 2 have been over.
bool type_engine_check_context(Murvo_Env& env, Murvo_Context& context, te_HowMuch how_much = te_do_all);
/// Runs passes 0 to 3 over a tree for the sake of their messages, and keeps nothing.
void type_engine_check_prog(Murvo_Env& env, a_Program tree, std::string_view file_name);

bool type_engine_check_class_def(Murvo_Env& env, a_Class_Def_& def);
bool type_engine_check_func_def(Murvo_Env& env, a_Func_Def_& def);
/// Whether `a` could override `b`, the return types aside. With `print`, says at `line` why not.
bool type_engine_compat_func(const a_Func_Def_& a, const a_Func_Def_& b, int line, bool print);

bool type_engine_check_stmt_list(Murvo_Env& env, a_Stmt_List& list);
/// Any statement; null, the empty statement, passes. The forms for loops and `if` below expect the block
/// that the statement opens to be open already.
bool type_engine_check_stmt(Murvo_Env& env, a_Stmt_* stmt);
bool type_engine_check_while(Murvo_Env& env, a_Stmt_While_& loop);
bool type_engine_check_until(Murvo_Env& env, a_Stmt_Until_& loop);
bool type_engine_check_for(Murvo_Env& env, a_Stmt_For_& loop);
bool type_engine_check_loop(Murvo_Env& env, a_Stmt_Loop_& loop);
bool type_engine_check_if(Murvo_Env& env, a_Stmt_If_& choice);
bool type_engine_check_return(Murvo_Env& env, a_Stmt_Return_& stmt);
bool type_engine_check_break(const Murvo_Env& env, const a_Stmt_Break_& stmt);
bool type_engine_check_continue(const Murvo_Env& env, const a_Stmt_Continue_& stmt);
/// Always refused: the language has no switch yet.
bool type_engine_check_switch(Murvo_Env& env, a_Stmt_Switch_& stmt);
/// A block's statements one level deeper, in a scope of their own when `push` is set.
bool type_engine_check_code_segment(Murvo_Env& env, a_Stmt_Code_& block, bool push);

/// Checks an expression that must be a single thing: no list, and no declaration of several variables.
Murvo_Type* type_engine_check_exp(Murvo_Env& env, a_Exp_& exp);
Murvo_Type* type_engine_check_exp_decl(Murvo_Env& env, a_Exp_Decl_& decl);

bool type_engine_check_cast_valid(const Murvo_Type* to, const Murvo_Type* from);

}  // namespace murvo
