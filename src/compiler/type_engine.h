// Starting and stopping the type system.
#pragma once

#include "frontend/murvo_env.h"

namespace murvo {

class Murvo_VM;

/// Makes the environment, with the built-in types, the core classes and the global values committed.
Murvo_Env* type_engine_init(const Murvo_VM& vm);
/// Frees the environment and all that was ever compiled. The machine must have released its objects.
void type_engine_shutdown();

}  // namespace murvo
