#include "compiler/murvo_import.h"

#include "compiler/native_syntax.h"
#include "frontend/murvo_check.h"
#include "frontend/murvo_scan.h"
#include "frontend/refuse.h"
#include "vm/murvo_code.h"

namespace murvo {
namespace {

/// Hands a definition to the context, since the records made from it point into it.
template <class Definition>
Definition& keep(Murvo_Env& env, std::unique_ptr<Definition> def) {
    Definition& kept = *def;
    env.context->imported.emplace_back(std::move(def));
    return kept;
}

void attach_native_code(const a_Func_Def_& def) {
    def.mz_func->code = make_native_code(*def.mz_func, def.dl_func_ptr);
}

bool require_open_class(const Murvo_Env& env, const char* operation, std::string_view name) {
    return env.class_def ||
           refuse(0, "import error: import_%s '%s' invoked between begin/end", operation, name);
}

bool import_function(Murvo_Env& env, const Murvo_DL_Func& function, bool is_static) {
    if (!require_open_class(env, is_static ? "sfun" : "mfun", function.name)) return false;
    a_Func_Def built = make_dll_as_fun(function, is_static);
    if (!built) return false;
    a_Func_Def_& def = keep(env, std::move(built));
    if (!type_engine_scan1_func_def(env, def) || !type_engine_scan2_func_def(env, def) ||
        !type_engine_check_func_def(env, def)) {
        return false;
    }
    attach_native_code(def);
    return true;
}

const Murvo_Value* import_variable(Murvo_Env& env, const Murvo_DL_Value& variable, bool is_static) {
    const char* operation = is_static ? "svar" : "mvar";
    if (!require_open_class(env, operation, variable.name)) return nullptr;
    const auto decl = make_dll_as_decl(variable, is_static);
    if (!decl) return refuse(0, "... during %s import '%s.%s'...", operation, env.class_def, variable.name);
    const bool passed = type_engine_scan1_exp_decl(env, *decl) && type_engine_scan2_exp_decl(env, *decl) &&
                        type_engine_check_exp_decl(env, *decl);
    return passed ? decl->var_decl_list.front().value : nullptr;
}

/// Closes the class that has just been opened, unless its parent is an `ancestor`.
bool require_parent(Murvo_Env& env, const Murvo_Type& type, const Murvo_Type& ancestor, const char* noun) {
    if (isa(type.parent, &ancestor)) return true;
    type_engine_import_class_end(env);
    return refuse(0, "imported class '%s' does not have a %s as parent", &type, noun);
}

void override_count(uint32_t& count, uint32_t given) {
    if (given != kInheritCount) count = given;
}

a_Class_Def make_dll_as_class(const Murvo_DL_Class& record) {
    const auto name = str2list(record.name);
    const auto parent = str2list(record.parent.empty() ? t_object.name : record.parent);
    if (!name || !parent) return nullptr;
    auto def = std::make_unique<a_Class_Def_>();
    def->decl = ae_key_public;
    def->name = *name;
    def->ext.extend_id = *parent;

    for (const bool is_static : {false, true}) {
        for (const Murvo_DL_Func& function : is_static ? record.sfuns : record.mfuns) {
            a_Func_Def method = make_dll_as_fun(function, is_static);
            if (!method) return nullptr;
            def->body.emplace_back(std::move(method));
        }
    }
    auto statics = std::make_unique<a_Stmt_Exp_>();
    for (const Murvo_DL_Value& variable : record.svars) {
        if (!statics->exp_list.emplace_back(make_dll_as_decl(variable, true))) return nullptr;
    }
    a_Stmt_List statements;
    statements.push_back(std::move(statics));
    def->body.emplace_back(std::move(statements));
    return def;
}

bool import_class(Murvo_Env& env, const Murvo_DL_Class& record, Murvo_Namespace* home) {
    a_Class_Def built = make_dll_as_class(record);
    if (!built) return false;
    a_Class_Def_& def = keep(env, std::move(built));
    def.home = home;
    if (!type_engine_scan0_class_def(env, def) || !type_engine_scan1_class_def(env, def) ||
        !type_engine_scan2_class_def(env, def) || !type_engine_check_class_def(env, def)) {
        return false;
    }
    // The declarations of the static variables are never run.
    def.type->has_constructor = false;
    for (const a_Section_& section : def.body) {
        if (const auto* method = std::get_if<a_Func_Def>(&section)) attach_native_code(**method);
    }
    return true;
}

}  // namespace

Murvo_Type* type_engine_import_class_begin(Murvo_Env& env, Murvo_Type* type, Murvo_Namespace* where,
                                           dl_ctor_fn ctor, dl_dtor_fn dtor) {
    if (type->info) return refuse(0, "during import: class '%s' already imported...", type);
    type->info = env.context->new_Murvo_Namespace();
    type->info->name = type->name;
    type->info->parent = where;
    type->owner = where;
    type->has_constructor = ctor != nullptr;
    type->has_destructor = dtor != nullptr;
    if (ctor) type->info->pre_ctor = make_native_ctor(ctor);
    if (dtor) type->info->dtor = make_native_dtor(dtor);
    inherit_layout(type);
    declare_class_name(env, type, where);
    env.enter_class(type);
    return type;
}

Murvo_Type* type_engine_import_class_begin(Murvo_Env& env, std::string_view name, std::string_view parent,
                                           Murvo_Namespace* where, dl_ctor_fn ctor, dl_dtor_fn dtor) {
    const auto path = str2list(parent.empty() ? t_object.name : parent);
    Murvo_Type* parent_type = path ? type_engine_find_type(env, *path) : nullptr;
    if (!parent_type || !parent_type->info) return refuse(0, "... during import of class '%s'", name);

    Murvo_Type* type = env.context->new_Murvo_Type();
    *type = Murvo_Type(te_user, name, parent_type, kSlotSize);
    where->type_scope.add(name, type);
    return type_engine_import_class_begin(env, type, where, ctor, dtor);
}

Murvo_Type* type_engine_import_ugen_begin(Murvo_Env& env, std::string_view name, std::string_view parent,
                                          Murvo_Namespace* where, dl_ctor_fn ctor, dl_dtor_fn dtor,
                                          dl_tick_fn tick, dl_pmsg_fn pmsg, uint32_t num_ins,
                                          uint32_t num_outs) {
    Murvo_Type* type = type_engine_import_class_begin(env, name, parent, where, ctor, dtor);
    if (!type || !require_parent(env, *type, t_ugen, "ugen")) return nullptr;

    const Murvo_UGen_Info& inherited = *type->parent->ugen_info;
    type->ugen_info = env.context->new_Murvo_UGen_Info();
    *type->ugen_info = {.tick = tick ? tick : inherited.tick,
                        .pmsg = pmsg ? pmsg : inherited.pmsg,
                        .orphan = inherited.orphan,
                        .num_ins = inherited.num_ins,
                        .num_outs = inherited.num_outs};
    override_count(type->ugen_info->num_ins, num_ins);
    override_count(type->ugen_info->num_outs, num_outs);
    return type;
}

Murvo_Type* type_engine_import_uana_begin(Murvo_Env& env, std::string_view name, std::string_view parent,
                                          Murvo_Namespace* where, dl_ctor_fn ctor, dl_dtor_fn dtor,
                                          dl_tick_fn tick, dl_tock_fn tock, dl_pmsg_fn pmsg, uint32_t num_ins,
                                          uint32_t num_outs, uint32_t num_ins_ana, uint32_t num_outs_ana) {
    Murvo_Type* type =
        type_engine_import_ugen_begin(env, name, parent, where, ctor, dtor, tick, pmsg, num_ins, num_outs);
    if (!type || !require_parent(env, *type, t_uana, "uana")) return nullptr;
    type->ugen_info->tock = tock;
    override_count(type->ugen_info->num_ins_ana, num_ins_ana);
    override_count(type->ugen_info->num_outs_ana, num_outs_ana);
    return type;
}

bool type_engine_import_mfun(Murvo_Env& env, const Murvo_DL_Func& function) {
    return import_function(env, function, false);
}

bool type_engine_import_sfun(Murvo_Env& env, const Murvo_DL_Func& function) {
    return import_function(env, function, true);
}

uint32_t type_engine_import_mvar(Murvo_Env& env, std::string_view type, std::string_view name,
                                 bool is_const) {
    const Murvo_Value* member = import_variable(env, make_new_mvar(type, name, is_const), false);
    return member ? member->offset : kInvalidOffset;
}

bool type_engine_import_svar(Murvo_Env& env, std::string_view type, std::string_view name, bool is_const,
                             Slot* addr) {
    return import_variable(env, make_new_svar(type, name, is_const, addr), true) != nullptr;
}

bool type_engine_import_class_end(Murvo_Env& env) {
    if (!env.class_def) return refuse(0, "import: too many class_end called...");
    env.class_def->object_size = env.class_def->info->offset;
    env.leave_class();
    return true;
}

bool type_engine_add_dll(Murvo_Env& env, Murvo_DLL& dll, std::string_view nspc_path) {
    const auto fail = [&](const char* object) {
        return refuse(0, "...(in object import '%s' in DLL '%s')", object, dll.name());
    };
    const auto path = str2list(nspc_path.empty() ? "global" : nspc_path);
    Murvo_Namespace* home = path ? type_engine_find_nspc(env, *path) : nullptr;
    const Murvo_DL_Query* query = home ? dll.query() : nullptr;
    if (!query) return fail("[null]");
    for (const Murvo_DL_Class& record : query->classes) {
        if (!import_class(env, record, home)) return fail("[empty]");
    }
    return true;
}

}  // namespace murvo
