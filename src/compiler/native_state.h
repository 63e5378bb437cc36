// Makes, ticks and destroys the C++ state behind the objects of a native class.
#pragma once

#include "compiler/native_call.h"
#include "vm/murvo_event.h"
#include "vm/murvo_uana.h"

namespace murvo {

/// For the few ticks that need more than their input.
struct TickInfo {
    const Murvo_UGen& unit;
    double now;  ///< the time of the sample being made
};

namespace binding {

/// What the type system needs to know of a state class.
struct State_Info {
    const void* tag = nullptr;       ///< identifies the class; null for none
    const void* base_tag = nullptr;  ///< the same for the state that the parent class is said to have
    dl_ctor_fn ctor = nullptr;
    dl_dtor_fn dtor = nullptr;
    dl_tick_fn tick = nullptr;
    dl_tock_fn tock = nullptr;
    dl_pmsg_fn pmsg = nullptr;
    dl_orphan_fn orphan = nullptr;
};

template <class State>
inline char g_state_tag;

/// The tag of the most derived state that objects of `type` have, or null.
const void* state_tag_of(const Murvo_Type* type);

/// Stops the process: a parent's rows would not find their state.
[[noreturn]] void misplaced_base(const Murvo_Object& object);

template <class State, class... Owners>
State* new_state(Murvo_Object& self) {
    State* state = nullptr;
    const auto make_if_it_takes = [&]<class Owner>(Owner*) {
        if constexpr (requires(Owner & owner) { new State(owner); }) {
            if (!state) state = new State(static_cast<Owner&>(self));
        }
    };
    (make_if_it_takes(static_cast<Owners*>(nullptr)), ...);
    if constexpr (!(std::is_constructible_v<State, Owners&> || ...)) state = new State();
    return state;
}

template <class State, class Base>
void construct_state(Murvo_Object* self, const Slot*, Murvo_VM_Shred*) {
    if (self->state || state_tag_of(self->type_ref) != &g_state_tag<State>) return;
    // The most general owner comes first: a constructor that takes it would take the others too.
    State* state = new_state<State, Murvo_Object, Murvo_Event, Murvo_UGen, Murvo_UAna>(*self);
    self->state = state;
    if (static_cast<Base*>(state) != self->state) misplaced_base(*self);
}

/// Destructors run child first, so the first that finds a state is that of the class which made it.
template <class State>
void destroy_state(Murvo_Object* self, Murvo_VM_Shred*) {
    if (auto* state = static_cast<State*>(std::exchange(self->state, nullptr))) {
        state->State::~State();
        ::operator delete(state);
    }
}

// The state is exactly a `State` here, since a subclass with a state of its own gets its own tick. Naming the
// class lets the compiler inline a virtual `tick` too.

template <class State>
concept Ticks_With_Info = requires(State state, const TickInfo& info) {
    state.tick(0.0f, info);
};
template <class State>
concept Ticks_With_Input = requires(State state) {
    state.tick(0.0f);
};
template <class State>
concept Ticks = Ticks_With_Info<State> || Ticks_With_Input<State> || requires(State state) {
    state.tick();
};

template <class Lambda, class State>
[[gnu::always_inline]] inline auto tick_once(State& state, float in, const TickInfo& info) {
    if constexpr (!std::is_void_v<Lambda>) {
        return Lambda()(state, in);
    } else if constexpr (Ticks_With_Info<State>) {
        return state.State::tick(in, info);
    } else if constexpr (Ticks_With_Input<State>) {
        return state.State::tick(in);
    } else {
        return state.State::tick();
    }
}

/// A `Lambda` takes the place of the state's own tick.
template <class State, class Lambda = void>
bool tick_state(Murvo_UGen* self, const float* __restrict in, float* __restrict out, size_t count,
                double now) {
    State& state = state_of<State>(*self);
    bool valid = true;
    for (size_t i = 0; i < count; ++i, now += 1) {
        const auto sample = tick_once<Lambda>(state, in[i], {*self, now});
        if constexpr (std::is_arithmetic_v<decltype(sample)>) {
            out[i] = static_cast<float>(sample);
        } else {
            out[i] = static_cast<float>(sample.value_or(0));
            valid = sample.has_value();
        }
    }
    return valid;
}

template <class State>
bool tock_state(Murvo_UAna* self, Murvo_UAnaBlobProxy* blob) {
    State& state = state_of<State>(*self);
    if constexpr (std::is_void_v<decltype(state.tock(*self, *blob))>) {
        state.tock(*self, *blob);
        return true;
    } else {
        return state.tock(*self, *blob);
    }
}

template <bool answer>
bool answer_message(Murvo_Object*, const char*, const Slot*, Murvo_VM_Shred*) {
    return answer;
}

template <class State, class Base>
State_Info state_info() {
    State_Info info;
    if constexpr (!std::is_void_v<Base>) info.base_tag = &g_state_tag<Base>;
    if constexpr (!std::is_void_v<State>) {
        static_assert(alignof(State) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        info.tag = &g_state_tag<State>;
        info.ctor = construct_state<State, Base>;
        info.dtor = destroy_state<State>;
        if constexpr (Ticks<State>) info.tick = tick_state<State>;
        if constexpr (requires(State state, Murvo_UAna unit) { state.tock(unit, unit.blobProxy()); }) {
            info.tock = tock_state<State>;
        }
        if constexpr (requires(State state) { state.pmsg(""); }) {
            info.pmsg = [](Murvo_Object* self, const char* message, const Slot*, Murvo_VM_Shred*) {
                return state_of<State>(*self).pmsg(message);
            };
        }
        if constexpr (requires(State state) { state.orphaned(); }) {
            info.orphan = [](Murvo_UGen* self) {
                if (self->state) state_of<State>(*self).orphaned();
            };
        }
    }
    return info;
}

}  // namespace binding
}  // namespace murvo
