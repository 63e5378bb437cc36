#include "host/engine.h"

#include <cstdlib>
#include <utility>

#include "base/murvo_errmsg.h"
#include "base/random.h"
#include "compiler/murvo_compile.h"
#include "frontend/murvo_env.h"
#include "host/audio/bbq.h"
#include "host/entry.h"
#include "host/modules.h"
#include "lib/console/line_event.h"

namespace murvo {
namespace {

constexpr int kWarnOfDeprecation = 1;
/// How long a stopping engine waits for a thread that is stuck inside it, such as in `Std.system`.
constexpr std::chrono::seconds kLongestStay(5);

std::atomic<bool> g_admitting = false;
std::atomic<int> g_calls = 0;
thread_local int g_own_calls = 0;

XMutex g_compiler_lock;

[[noreturn]] void fail_start(const std::string& reason) {
    print_err("[murvo]: %s\n", reason.c_str());
    std::exit(1);
}

bool other_threads_leave() {
    const auto deadline = std::chrono::steady_clock::now() + kLongestStay;
    while (g_calls > g_own_calls) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

void start_engine(const Murvo_VM::Settings& settings) {
    seed_random(std::chrono::system_clock::now().time_since_epoch().count());
    console_input_attach();

    g_vm = new Murvo_VM(std::make_unique<BBQ>());
    g_vm->on_kill = all_detach;
    if (!g_vm->initialize(settings)) fail_start(g_vm->last_error());

    g_compiler = new Murvo_Compiler;
    if (!g_compiler->initialize(*g_vm, load_internal_modules)) fail_start("error initializing compiler...");
    g_compiler->set_auto_depend(false);

    if (!g_vm->initialize_synthesis()) fail_start(g_vm->last_error());
    Murvo_Env::instance()->deprecation_level = kWarnOfDeprecation;

    EM_log(LOG_SEVERE, "starting compilation...");
    if (!settings.audio.blocking) g_vm->run();

    // Exit handlers and destructors run last to first, so this one finds every static alive that exists by
    // now. What `all_detach` and native destructors use must therefore not be made on first use.
    std::atexit(stop_engine);
    g_admitting = true;
}

void stop_engine() {
    if (!g_admitting.exchange(false)) return;
    g_vm->stop();
    g_tid_otf.wait();
    const bool alone = other_threads_leave();
    all_detach();
    if (!alone) return;

    // Objects go before the types that describe them.
    g_vm->shutdown();
    delete std::exchange(g_compiler, nullptr);
    delete std::exchange(g_vm, nullptr);
}

EngineCall::EngineCall() {
    ++g_own_calls;
    ++g_calls;
    admitted_ = g_admitting;
}

EngineCall::~EngineCall() {
    --g_calls;
    --g_own_calls;
}

Murvo_VM_Code* compile_text(Murvo_Compiler& compiler, const std::string& name, const std::string& text,
                            const std::function<bool()>& may_commit) {
    // A thread that may be cancelled anywhere must not unwind from inside the lock's wait.
    const CancelHold hold;
    const std::scoped_lock lock(g_compiler_lock);
    if (!compiler.go(name, text, may_commit)) return nullptr;
    Murvo_VM_Code* code = compiler.output();
    code->name += name;
    return code;
}

bool hold_place(Murvo_VM& vm, Murvo_VM::Msg_Place& place) {
    place = vm.reserve_msg();
    if (place) return true;
    EM_error3("[murvo]: too many commands are waiting for the virtual machine...");
    return false;
}

bool post_message(Murvo_VM& vm, std::unique_ptr<Murvo_Msg> message) {
    Murvo_VM::Msg_Place place;
    if (!hold_place(vm, place)) return false;
    place.fill(std::move(message));
    return true;
}

}  // namespace murvo
