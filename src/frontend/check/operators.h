// The binary operators that compute, as opposed to the murvo operators that connect, call and assign.
#pragma once

#include "frontend/refuse.h"

namespace murvo {

/// Types arithmetic, logic, comparison, their assignment forms, appending and writing to a stream. The
/// operands have been checked.
Murvo_Type* check_computing_operator(a_Exp_Binary_& binary);

Refusal refuse_assignment(const a_Exp_Binary_& binary, const char* reason);

}  // namespace murvo
