// The command protocol's server, for a standalone host. It serves one client at a time and queues every
// command for the audio thread, so "success" means that the commands are queued.
#pragma once

#include <stop_token>

#include "host/otf/otf_wire.h"

namespace murvo {

/// Listens on `g_port`, or on a free port that it then stores there, and runs `otf_cb` as `g_tid_otf`.
/// Whoever can connect can run scripts and end the process, so think before naming another interface.
bool otf_start_server(const std::string& interface = kLoopbackAddress);

/// The body of the server's thread.
void otf_cb(std::stop_token stop);

}  // namespace murvo
