// Pass 0: declares every class.

#include "frontend/murvo_lookup.h"
#include "frontend/murvo_scan.h"
#include "frontend/refuse.h"
#include "frontend/scan/walk.h"

namespace murvo {
namespace {

template <class OnClass>
bool for_each_class(std::vector<a_Section_>& sections, te_HowMuch how_much, OnClass on_class) {
    // Statements and functions count as passed without being looked at, as this pass needs nothing
    // from them.
    const auto skip = [](auto&) { return true; };
    return for_each_section(sections, how_much, skip, skip, on_class);
}

// Makes an incomplete type with its own namespace. The owner is the namespace the class is
// declared in, whereas the parent of info is where name lookup goes on from inside the class; the
// two differ for the public class.
Murvo_Type* make_class(Murvo_Env& env, a_Class_Def_& def, S_Symbol name) {
    Murvo_Context& context = *env.context;
    Murvo_Type* type = context.new_Murvo_Type();
    // Until the checker reaches the definition, all that is known of the ancestors is the last.
    *type = Murvo_Type(te_user, name->name, &t_object, kSlotSize);
    type->owner = env.curr;
    type->def = &def;
    type->is_complete = false;
    type->info = context.new_Murvo_Namespace();
    type->info->name = name->name;
    // A public class lives in the global namespace, but its code still sees the rest of its file.
    type->info->parent = &def == context.public_class ? context.nspc : env.curr;
    return type;
}

bool declare_class(Murvo_Env& env, a_Class_Def_& def, S_Symbol name) {
    // Both checks come before make_class(), so a refused name puts no type into the scope.
    if (env.curr->lookup_type(name, Climb::Block)) {
        return refuse(def.name.line, "class/type '%s' is already defined in namespace '%s'", name,
                      env.curr->name);
    }
    if (type_engine_check_reserved(env, name, def.name.line)) {
        return refuse(def.name.line, "...in class definition '%s'", name);
    }
    Murvo_Type* type = make_class(env, def, name);
    env.curr->type_scope.add(name, type);

    env.enter_class(type);
    // Nested classes are scanned in full, whatever how_much was asked for at the top.
    const bool passed = for_each_class(
        def.body, te_do_all, [&](a_Class_Def_& nested) { return type_engine_scan0_class_def(env, nested); });
    env.leave_class();
    // If a nested class fails, the type stays in the scope but def.type is not set.
    // ScanWalk::class_def() enters def.type, so the later passes need this pass to have succeeded.
    if (!passed) return false;

    declare_class_name(env, type, env.curr);
    def.type = type;
    return true;
}

}  // namespace

bool type_engine_scan0_prog(Murvo_Env& env, a_Program_* program, te_HowMuch how_much) {
    if (!program) return false;
    const PassLog log("(pass 0) type discovery scan", *env.context, how_much);
    return for_each_class(program->sections, how_much, [&](a_Class_Def_& def) -> bool {
        if (def.decl == ae_key_public) {
            if (env.context->public_class) return refuse(def.line, "more than one 'public' class defined...");
            // Both home and public_class must be set before the class is declared: the first
            // selects the namespace it enters, and make_class() compares against the second to
            // choose the parent. Public classes nested in another class do not come through here,
            // so they stay in the enclosing class and are not counted.
            def.home = env.global();
            env.context->public_class = &def;
        }
        return type_engine_scan0_class_def(env, def);
    });
}

bool type_engine_scan0_class_def(Murvo_Env& env, a_Class_Def_& def) {
    const S_Symbol name = def.name.names.front();
    EM_log(LOG_FINER, "scanning class definition '%s'...", S_name(name));
    const LogIndent indent;
    if (def.home) {
        EM_log(LOG_FINER, "target namespace: '%s'", def.home->name.c_str());
    } else {
        def.home = env.curr;
    }
    env.enter_namespace(def.home);
    // The result is kept rather than returned at once, so that the namespace is left after a
    // failure too.
    const bool declared = declare_class(env, def, name);
    env.leave_namespace();
    return declared;
}

}  // namespace murvo
