// The life of one engine: its machine and its compiler, from start-up to the end of the process.
#pragma once

#include <functional>
#include <string>

#include "base/util_network.h"
#include "base/util_thread.h"
#include "vm/murvo_vm.h"

namespace murvo {

class Murvo_Compiler;

inline Murvo_Compiler* g_compiler = nullptr;

/// Makes `g_vm` and `g_compiler`, and runs the machine unless it is a blocking one, which the host runs on a
/// thread of its own. A failure prints a line and ends the process with status 1.
void start_engine(const Murvo_VM::Settings& settings);

/// Stops the machine, waits for the threads that use it, completes open files and frees everything. The end
/// of the process does this by itself. Any thread may call it, the audio thread too.
void stop_engine();

// The command server's listening socket and thread, when a standalone host runs one. `stop_engine` joins it.
inline Socket g_sock;
inline XThread g_tid_otf;

/// A host thread's stay in the engine. It is true when the engine has started and is not being stopped, and
/// `g_vm` and `g_compiler` then last as long as it does. It never waits.
class EngineCall {
public:
    EngineCall();
    EngineCall(const EngineCall&) = delete;
    ~EngineCall();

    explicit operator bool() const { return admitted_; }

private:
    bool admitted_;
};

/// Compiles a text and names its top-level code after it. Null when the compiler has printed errors, or when
/// `may_commit` has said no at the end; then nothing of the text is kept. Any thread may call it; compiles
/// take turns.
Murvo_VM_Code* compile_text(Murvo_Compiler& compiler, const std::string& name, const std::string& text,
                            const std::function<bool()>& may_commit = {});

/// Holds room for a message to the audio thread. False, after a line, when its queue is full.
bool hold_place(Murvo_VM& vm, Murvo_VM::Msg_Place& place);

/// Hands a message to the audio thread. False, after a line, when its queue is full.
bool post_message(Murvo_VM& vm, std::unique_ptr<Murvo_Msg> message);

}  // namespace murvo
