// The classes Shred and Event.
#include "base/murvo_errmsg.h"
#include "compiler/binding.h"
#include "compiler/murvo_lang.h"
#include "vm/murvo_vm.h"

namespace murvo {
namespace {

// A shred whose id is 0 skips the call to the machine and is only ended; any other is handed to
// the machine's free as well.
void shred_exit(Murvo_VM_Shred& shred) {
    if (shred.xid != 0) shred.vm_ref->free(shred);
    shred.end();
}

/// Only the running shred has a turn to give up.
void shred_yield(Murvo_VM_Shred& shred) {
    // The exchange reads the flag and clears it in one step, so a second yield before the shred
    // runs again finds false and does not queue it twice. Queuing at the shred's own `now` means
    // it asks to resume without any time passing.
    if (std::exchange(shred.is_running, false)) shred.vm_ref->shreduler().shredule(shred, shred.now);
}

// With two arguments, indices 0 and 1 are read, while -1 and 2 never reach the list. std::ssize is
// signed, so the comparison with an int index involves no unsigned conversion. The result is a
// copy, independent of the shred's list.
std::string shred_getArg(Murvo_VM_Shred& shred, int index) {
    return index >= 0 && index < std::ssize(shred.args) ? shred.args[index] : "";
}

}  // namespace

// A script may call clone, but its body is empty and it has no effect. The id row reads the same
// field that shred_exit tests.
bool init_class_shred(Murvo_Env& env, Murvo_Type* type) {
    EM_log(LOG_SEVERE, "class 'shred'");
    return declare_builtin(env, type)
        .method("void clone()", [](Murvo_VM_Shred&) {})
        .method<shred_exit>("void exit()")
        .method<&Murvo_VM_Shred::xid>("int id()")
        .method<shred_yield>("void yield()")
        .method<&Murvo_VM_Shred::is_running>("int running()")
        .method<&Murvo_VM_Shred::is_done>("int done()")
        .method("int args()", [](Murvo_VM_Shred& shred) { return shred.args.size(); })
        .method<shred_getArg>("string arg(int index)")
        .end();
}

bool init_class_event(Murvo_Env& env, Murvo_Type* type) {
    EM_log(LOG_SEVERE, "class 'event'");
    const bool declared = declare_builtin(env, type)
                              .method<&Murvo_Event::signal>("void signal()")
                              .method<&Murvo_Event::broadcast>("void broadcast()")
                              // Shreds wait by sending the event to `now`; this method has no effect.
                              .method("void wait(Shred me)", [](Murvo_Event&, Murvo_VM_Shred*) {})
                              .method("int can_wait()", [](Murvo_Event&) { return true; })
                              .end();
    // The index can only be taken after the rows have been declared, because the lookup's result
    // is dereferenced without a test. If the declaration failed, the static keeps its former
    // value.
    if (declared) Murvo_Event::our_can_wait = type_engine_find_value(type, "can_wait")->func_ref->vt_index;
    return declared;
}

}  // namespace murvo
