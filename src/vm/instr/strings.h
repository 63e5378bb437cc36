// Steps on strings. A string is an object, but assignment copies its text.
#pragma once

#include "vm/instr/step.h"

namespace murvo::instr {

/// The string in a variable, ready to be changed: a literal is first replaced by a copy.
Murvo_String& writable_string(Slot& variable);

/// [a][b] to whether they stand in the relation `a`, an `ae_Operator`.
Flow compare_strings(Registers& r);

// Each operand is an int, a double or a `Murvo_String*`.

template <class Left, class Right>
Flow concatenate(Registers& r);

/// [value][address] to the variable's string, made longer in place.
template <class Value>
Flow append_text(Registers& r);

/// [string][address] to the variable's string. An empty variable gets a new one of the operand's class.
Flow assign_string(Registers& r);

Flow object_to_string(Registers& r);

}  // namespace murvo::instr
