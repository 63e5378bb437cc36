/*
 * Turns script calls into command packets and hands them to the host's handler, whose result goes
 * back to the script. Adding, removing, replacing and asking for status all pass through
 * `command`; crashing ends the process directly. `machine_init` must run before any command,
 * because the pointers are used unchecked.
 */
#include "lib/machine_library.h"

#include <cstdlib>

#include "base/murvo_errmsg.h"
#include "compiler/binding.h"
#include "frontend/murvo_env.h"
#include "lib/net_msg.h"
#include "vm/murvo_vm.h"

namespace murvo {
namespace {

Murvo_VM* the_vm = nullptr;
Murvo_Compiler* the_compiler = nullptr;
Command_Handler the_func = nullptr;

int command(Murvo_Msg_Type type, int id = 0, std::string_view spec = "") {
    Net_Msg packet{.type = type, .param = id};
    // A path that `set_file_spec` refuses gives the script 0, and the handler is not called.
    return set_file_spec(packet, spec) ? the_func(*the_vm, *the_compiler, packet, true, nullptr) : 0;
}

int machine_add_impl(const std::string& path) {
    return command(MSG_ADD, 0, path);
}

int machine_remove_impl(int id) {
    return command(MSG_REMOVE, id);
}

int machine_replace_impl(int id, const std::string& path) {
    return command(MSG_REPLACE, id, path);
}

int machine_status_impl() {
    return command(MSG_STATUS);
}

void machine_crash_impl() {
    print_err("[murvo]: crashing...\n");
    // Ends the process without running destructors or exit handlers.
    std::_Exit(EXIT_FAILURE);
}

}  // namespace

bool machine_query(Murvo_DL_Query* query) {
    query->setname(query, "Machine");
    type_engine_register_deprecate(*Murvo_Env::instance(), "machine", "Machine");
    return declare_library(query, "Machine")
        .function<machine_add_impl>("int add(string path)")
        .function<machine_remove_impl>("int remove(int id)")
        .function<machine_replace_impl>("int replace(int id, string path)")
        .function<machine_crash_impl>("void crash()")
        .function<machine_status_impl>("int status()")
        .end();
}

bool machine_init(Murvo_Compiler& compiler, Command_Handler handler) {
    // Copied once, so `g_vm` must already be set, and a later change to it is not noticed here.
    the_vm = g_vm;
    the_compiler = &compiler;
    the_func = handler;
    return true;
}

}  // namespace murvo
