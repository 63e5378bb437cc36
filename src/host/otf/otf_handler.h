// Turns one command packet, from the network or from the Machine library, into a message to the machine.
#pragma once

#include <optional>
#include <string>

#include "host/otf/otf_wire.h"

namespace murvo {

class Murvo_Compiler;
class Murvo_VM;

/// With `immediate`, which is for the audio thread, executes the command and gives the machine's result.
/// Otherwise queues it and gives 1. A refusal gives 0 and leaves its reason in `EM_lasterror`.
/// An announced file is taken from `socket`; without an announcement it is read on this side.
int32_t otf_process_msg(Murvo_VM& vm, Murvo_Compiler& compiler, const Net_Msg& packet, bool immediate,
                        mz_socket_* socket);

/// Receives the file that the packet announced. Nothing unless exactly the announced size arrives.
std::optional<std::string> recv_file(const Net_Msg& announcement, mz_socket_& socket);

}  // namespace murvo
