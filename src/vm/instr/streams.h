// Steps for the stream operators and the debug print.
#pragma once

#include "vm/instr/step.h"

namespace murvo::instr {

// `T` is int, double or `Murvo_String*`. The stream stays on the stack, so that reads and writes chain.

template <class T>
Flow read_stream(Registers& r);

template <class T>
Flow write_stream(Registers& r);

/// [stream][n]: compares n with whether the stream can be read. A null stream cannot.
template <bool when_equal>
Flow branch_on_stream(Registers& r);

// These leave the values where they are.
Flow print_value(Registers& r);
Flow print_values(Registers& r);

}  // namespace murvo::instr
