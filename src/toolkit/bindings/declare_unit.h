// How the toolkit declares its unit generators.
#pragma once

#include "compiler/binding.h"

namespace murvo::zil {

/// A unit generator of the toolkit. Each one takes any message without reading it; the few that decline
/// every message say so with `messages(false)`.
template <class State, class Base = void>
Binding<State> declare_unit(Murvo_Env& env, std::string_view name, std::string_view parent = "UGen") {
    Binding<State> binding = declare_ugen<State, Base>(env, name, parent);
    binding.messages(true);
    return binding;
}

}  // namespace murvo::zil
