// The three passes before the checker, which let a text use a class or a function above its definition.
//
// Pass 0 declares the classes. Pass 1 resolves the types named in declarations and signatures. Pass 2
// declares the variables and the functions. Each stops at its first error, which it prints. Each walks a
// program, or any one of its classes, functions, statements or expression lists on its own.
#pragma once

#include "frontend/murvo_env.h"

namespace murvo {

bool type_engine_scan0_prog(Murvo_Env& env, a_Program_* program, te_HowMuch how_much = te_do_all);
bool type_engine_scan0_class_def(Murvo_Env& env, a_Class_Def_& def);

bool type_engine_scan1_prog(Murvo_Env& env, a_Program_* program, te_HowMuch how_much = te_do_all);
bool type_engine_scan1_class_def(Murvo_Env& env, a_Class_Def_& def);
bool type_engine_scan1_func_def(Murvo_Env& env, a_Func_Def_& def);
bool type_engine_scan1_exp_decl(Murvo_Env& env, a_Exp_Decl_& decl);
bool type_engine_scan1_stmt_list(Murvo_Env& env, a_Stmt_List& list);
bool type_engine_scan1_stmt(Murvo_Env& env, a_Stmt_* stmt);
bool type_engine_scan1_exp(Murvo_Env& env, a_Exp_List& list);

bool type_engine_scan2_prog(Murvo_Env& env, a_Program_* program, te_HowMuch how_much = te_do_all);
bool type_engine_scan2_class_def(Murvo_Env& env, a_Class_Def_& def);
bool type_engine_scan2_func_def(Murvo_Env& env, a_Func_Def_& def);
bool type_engine_scan2_exp_decl(Murvo_Env& env, a_Exp_Decl_& decl);
bool type_engine_scan2_stmt_list(Murvo_Env& env, a_Stmt_List& list);
bool type_engine_scan2_stmt(Murvo_Env& env, a_Stmt_* stmt);
bool type_engine_scan2_exp(Murvo_Env& env, a_Exp_List& list);

}  // namespace murvo
