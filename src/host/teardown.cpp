#include "host/teardown.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include "base/murvo_errmsg.h"
#include "compiler/murvo_compile.h"
#include "host/engine.h"
#include "host/entry.h"
#include "lib/console/keyboard.h"
#include "lib/console/line_event.h"
#include "lib/hid/hid_manager.h"
#include "lib/midi/midi_files.h"
#include "lib/midi/midiio_rtmidi.h"
#include "lib/osc/udp_listener.h"
#include "toolkit/files/wv_out.h"
#include "vm/io_file.h"

using namespace murvo;

// Recordings first, as they are what must not be lost. Each of these is safe to call again.
void all_detach() {
    EM_log(LOG_INFO, "detaching all resources...");
    const LogIndent indent;
    zil::zil_detach();
    fileio_detach();
    midirw_detach();

    KBHitManager::shutdown();
    console_input_detach();
    HidInManager::cleanup();
    osc_detach();
    midi_detach();
    // A host that leaves this copy of the engine for a new one keeps no idle thread of it. A compile that
    // runs meanwhile ends the thread once it is done.
    if (g_compiler) g_compiler->release_thread();
}

void murvo::signal_int(int) {
    print_err("[murvo]: cleaning up...\n");
    stop_engine();
    std::exit(2);
}

void murvo::signal_pipe(int) {
    constexpr std::string_view kLine = "[murvo]: sigpipe handled - broken pipe (no connection)...\n";
    const int interrupted_errno = errno;
    // When standard error is itself the broken pipe, this line would raise the signal again for ever.
    if (write(STDERR_FILENO, kLine.data(), kLine.size()) < 0) std::signal(SIGPIPE, SIG_IGN);
    // Not safe in a handler (see the header), but a command client's recordings are not to be lost.
    if (g_sigpipe_mode) all_detach();
    errno = interrupted_errno;
}
