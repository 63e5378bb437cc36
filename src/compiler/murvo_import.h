// Declaring native classes to the type system, at start-up: one begin, the members, one end.
//
// Each declaration becomes the syntax tree that a script would have produced and goes through the same
// passes, so a native class is afterwards like any other. A refusal prints a line.
#pragma once

#include <string_view>

#include "compiler/murvo_dl.h"
#include "frontend/murvo_lookup.h"

namespace murvo {

/// For a channel count: keep that of the parent class.
inline constexpr uint32_t kInheritCount = UINT32_MAX;
/// What `type_engine_import_mvar` returns when it fails.
inline constexpr uint32_t kInvalidOffset = UINT32_MAX;

/// Opens one of the built-in types.
Murvo_Type* type_engine_import_class_begin(Murvo_Env& env, Murvo_Type* type, Murvo_Namespace* where,
                                           dl_ctor_fn ctor = nullptr, dl_dtor_fn dtor = nullptr);
/// Opens a new class. An empty `parent` is Object.
Murvo_Type* type_engine_import_class_begin(Murvo_Env& env, std::string_view name, std::string_view parent,
                                           Murvo_Namespace* where, dl_ctor_fn ctor = nullptr,
                                           dl_dtor_fn dtor = nullptr);
/// The class gets a unit-generator record of its own, which inherits what is not given, and `orphan`.
Murvo_Type* type_engine_import_ugen_begin(Murvo_Env& env, std::string_view name, std::string_view parent,
                                          Murvo_Namespace* where, dl_ctor_fn ctor, dl_dtor_fn dtor,
                                          dl_tick_fn tick, dl_pmsg_fn pmsg, uint32_t num_ins = kInheritCount,
                                          uint32_t num_outs = kInheritCount);
/// The tock and the analysis counts are not inherited.
Murvo_Type* type_engine_import_uana_begin(Murvo_Env& env, std::string_view name, std::string_view parent,
                                          Murvo_Namespace* where, dl_ctor_fn ctor, dl_dtor_fn dtor,
                                          dl_tick_fn tick, dl_tock_fn tock, dl_pmsg_fn pmsg,
                                          uint32_t num_ins = kInheritCount, uint32_t num_outs = kInheritCount,
                                          uint32_t num_ins_ana = kInheritCount,
                                          uint32_t num_outs_ana = kInheritCount);

bool type_engine_import_mfun(Murvo_Env& env, const Murvo_DL_Func& function);
bool type_engine_import_sfun(Murvo_Env& env, const Murvo_DL_Func& function);
/// Returns the member's byte offset. Scripts can assign a variable whatever `is_const` says.
uint32_t type_engine_import_mvar(Murvo_Env& env, std::string_view type, std::string_view name, bool is_const);
bool type_engine_import_svar(Murvo_Env& env, std::string_view type, std::string_view name, bool is_const,
                             Slot* addr);
bool type_engine_import_class_end(Murvo_Env& env);

/// Imports the classes that a module declared through its query record.
bool type_engine_add_dll(Murvo_Env& env, Murvo_DLL& dll, std::string_view nspc_path);

}  // namespace murvo
