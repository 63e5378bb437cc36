#include "compiler/type_engine.h"

#include "base/murvo_errmsg.h"
#include "compiler/murvo_lang.h"
#include "frontend/builtins.h"
#include "vm/murvo_vm.h"

namespace murvo {
namespace {

/// A class that fails has printed why, and the others are declared all the same.
void add_base_classes(Murvo_Env& env) {
    EM_log(LOG_SEVERE, "adding base classes...");
    const LogIndent indent;
    init_class_object(env, &t_object);
    init_class_array(env, &t_array);
    init_class_string(env, &t_string);
    init_class_ugen(env, &t_ugen);
    init_class_blob(env, &t_uanablob);
    init_class_uana(env, &t_uana);
    init_class_shred(env, &t_shred);
    init_class_event(env, &t_event);
    init_class_io(env, &t_io);
    init_class_fileio(env, &t_fileio);

    EM_log(LOG_SEVERE, "class 'class'");
    t_class.info = env.context->new_Murvo_Namespace();
    t_thread.info = env.context->new_Murvo_Namespace();
}

}  // namespace

Murvo_Env* type_engine_init(const Murvo_VM& vm) {
    EM_log(LOG_SEVERE, "initializing type checker...");
    const LogIndent indent;
    if (!Murvo_Env::startup()) return nullptr;
    Murvo_Env& env = *Murvo_Env::instance();
    enter_builtin_types(env);
    add_base_classes(env);
    enter_global_values(env, vm.srate());
    reserve_names(env);
    env.global()->commit();
    return &env;
}

void type_engine_shutdown() {
    EM_log(LOG_SEVERE, "shutting down type checker...");
    Murvo_Env::shutdown();
    forget_builtin_members();
}

}  // namespace murvo
