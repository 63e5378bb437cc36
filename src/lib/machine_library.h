// Machine: lets a script add, remove and replace shreds. Each call takes effect before it returns, so an add
// compiles on the audio thread.
#pragma once

#include <cstdint>

namespace murvo {

class Murvo_Compiler;
class Murvo_VM;
struct Murvo_DL_Query;
struct Net_Msg;
struct mz_socket_;

/// The host's function that carries out a command packet.
using Command_Handler = int32_t (*)(Murvo_VM&, Murvo_Compiler&, const Net_Msg&, bool immediate, mz_socket_*);

bool machine_query(Murvo_DL_Query* query);
/// Binds the library to `g_vm`, this compiler and this handler.
bool machine_init(Murvo_Compiler& compiler, Command_Handler handler);

}  // namespace murvo
