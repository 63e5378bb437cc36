// The functions that both Std and Math offer: signs, random numbers, pitch and level.
#pragma once

#include "compiler/binding.h"

namespace murvo {

void add_common_functions(Binding<void>& library);

}  // namespace murvo
