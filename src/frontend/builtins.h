// The names that every script starts with, apart from the members of the core classes.
#pragma once

#include "frontend/murvo_env.h"

namespace murvo {

void enter_builtin_types(Murvo_Env& env);
/// The constants, the units of time at this sample rate, and the console streams.
void enter_global_values(Murvo_Env& env, double sample_rate);
/// From here on these names cannot be declared. The core classes, which use some of them, come before.
void reserve_names(Murvo_Env& env);

/// Cuts the built-in types, which are static, loose from an environment that is going away.
void forget_builtin_members();

}  // namespace murvo
