// What a standalone host does on a signal. `all_detach`, which any host may call, is in entry.h.
#pragma once

#include <atomic>

namespace murvo {

/// Set once the process has acted as a command client. A broken pipe then also releases all resources.
inline std::atomic<bool> g_sigpipe_mode = false;

/// Stops the engine and exits with status 2. It waits for other threads, so it is no signal handler: block
/// the signal everywhere and call this from a thread that takes it with `sigwait`.
[[noreturn]] void signal_int(int signal_number);

/// The handler of broken pipes. The engine's sockets and FileIO never raise one; standard output and error
/// can. Once the process has acted as a command client it calls `all_detach`, which is not safe there: it
/// hangs if the signal came while this thread held one of the locks that it takes, or was allocating.
void signal_pipe(int signal_number);

}  // namespace murvo
