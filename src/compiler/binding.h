// The binding layer: declares an ordinary C++ class or function to the language, one row for each method.
//
//     return declare_ugen<DampedComb>(env, "DampedComb", "UGen")
//         .control<&DampedComb::setFeedback, &DampedComb::feedback>("feedback")
//         .control<&DampedComb::setDelay, &DampedComb::delay>("dur delay")
//         .method<&DampedComb::clear>("void clear()")
//         .method("void halve()", [](DampedComb& comb) { comb.setFeedback(comb.feedback() / 2); })
//         .end();
//
// A row gives the signature as a script would write it; it is checked against the C++ function when the
// engine starts. What parameters and results may be is told in native_call.h.
//
// Each object gets one `State`, made when the object is and destroyed with it. Its constructor takes nothing,
// or a reference to the engine object (`Murvo_Event&`, `Murvo_UGen&`, ...). A subclass names its parent's
// state as `Base` and derives from it; only the most derived state is made. `void` stands for a class that
// adds no state. A unit generator's state may have:
//
//     tick(), tick(in) or tick(in, const TickInfo&)   the next sample; an empty std::optional is "invalid"
//     tock(Murvo_UAna&, Murvo_UAnaBlobProxy&)         an analyzer's step; false is "invalid"
//     pmsg(std::string_view)                          a message in words; false declines it
//     orphaned()                                      the shred that made the unit has ended
#pragma once

#include <span>
#include <string_view>

#include "compiler/murvo_import.h"
#include "compiler/native_call.h"
#include "compiler/native_state.h"

namespace murvo {

/// The part of a declaration that does not depend on the class's C++ type. A failure prints a line, and
/// makes `end` return false.
class Class_Declaration {
public:
    /// Of the class `type`, which an import operation has just opened.
    Class_Declaration(Murvo_Env& env, Murvo_Type* type, const binding::State_Info& state);
    /// Of a class of static members in a module's query record.
    Class_Declaration(Murvo_DL_Query& query, const char* name);

    /// `kinds` are those of the result and then of the arguments.
    void add_function(std::string_view signature, std::span<const Kind> kinds, dl_any_fn address,
                      bool is_static);
    /// `control` is "name" or "type name". With an argument it declares the setter, else the getter.
    void add_control(std::string_view control, std::span<const Kind> kinds, dl_mfun_fn address);
    void add_member(std::string_view declaration, uint32_t* offset);
    void add_constant(std::string_view declaration, Slot value);
    bool end();

    Murvo_Type* type() const { return type_; }

private:
    void refuse(std::string_view what, const char* reason);

    Murvo_Env& env_;
    Murvo_DL_Query* query_ = nullptr;
    Murvo_Type* type_ = nullptr;
    bool ok_ = true;
};

template <class State>
class [[nodiscard]] Binding {
public:
    explicit Binding(const Class_Declaration& declaration) : declaration_(declaration) {}

    /// A member function of the state, or a function whose first parameter is the state or the engine object.
    template <auto target>
    Binding& method(std::string_view signature) {
        return add<binding::Method<State, binding::Fixed<target>>>(signature, false);
    }
    /// The same for a lambda without captures.
    template <class Lambda>
    Binding& method(std::string_view signature, Lambda) {
        return add<binding::Method<State, Lambda>>(signature, false);
    }

    /// A setter and a getter of one name, given as "name" (a float or an int) or "type name". A setter
    /// without a result yields what the getter then says. The getter may be a data member.
    template <auto setter, auto getter>
    Binding& control(std::string_view name) {
        return control(name, binding::Fixed<setter>(), binding::Fixed<getter>());
    }
    template <class Setter, class Getter>
    Binding& control(std::string_view name, Setter, Getter) {
        using Get = binding::Method<State, Getter>;
        using Set = binding::Setter<binding::Method<State, Setter>, Get>;
        declaration_.add_control(name, Set::kKinds, Set::call);
        declaration_.add_control(name, Get::kKinds, Get::call);
        return *this;
    }

    /// A static function.
    template <auto target>
    Binding& function(std::string_view signature) {
        return add<binding::Function<binding::Fixed<target>>>(signature, true);
    }
    template <class Lambda>
    Binding& function(std::string_view signature, Lambda) {
        return add<binding::Function<Lambda>>(signature, true);
    }

    /// A member variable that scripts see, such as "UGen left". Reach it with `Murvo_Object::member(offset)`.
    Binding& member(std::string_view declaration, uint32_t& offset) {
        declaration_.add_member(declaration, &offset);
        return *this;
    }

    /// A static int or float. Scripts can assign to it, so they get a copy of the value.
    template <class Number>
    Binding& constant(std::string_view name, Number value) {
        Slot slot{};
        store(&slot, value);
        declaration_.add_constant((std::is_floating_point_v<Number> ? "float " : "int ") + std::string(name),
                                  slot);
        return *this;
    }

    /// For a unit generator whose output is more than its state's tick: the lambda makes it from the state
    /// and the input.
    template <class Lambda>
    Binding& tick(Lambda) {
        if (Murvo_Type* declared = type()) declared->ugen_info->tick = binding::tick_state<State, Lambda>;
        return *this;
    }

    /// Gives a unit generator a message function that does not read the message and answers `accepted`.
    Binding& messages(bool accepted) {
        if (Murvo_Type* declared = type()) {
            declared->ugen_info->pmsg =
                accepted ? binding::answer_message<true> : binding::answer_message<false>;
        }
        return *this;
    }

    /// Gives a unit generator other than its parent's numbers of inputs and outputs.
    Binding& channels(uint32_t ins, uint32_t outs) {
        if (Murvo_Type* declared = type()) {
            declared->ugen_info->num_ins = ins;
            declared->ugen_info->num_outs = outs;
        }
        return *this;
    }

    /// Adds rows that several classes share: `rows` is called with this binding.
    template <class Rows>
    Binding& with(Rows rows) {
        rows(*this);
        return *this;
    }

    Murvo_Type* type() const { return declaration_.type(); }
    [[nodiscard]] bool end() { return declaration_.end(); }

private:
    template <class Thunk>
    Binding& add(std::string_view signature, bool is_static) {
        declaration_.add_function(signature, Thunk::kKinds, reinterpret_cast<dl_any_fn>(Thunk::call),
                                  is_static);
        return *this;
    }

    Class_Declaration declaration_;
};

namespace binding {

Class_Declaration begin_class(Murvo_Env& env, std::string_view name, std::string_view parent,
                              const State_Info& state);
Class_Declaration begin_ugen(Murvo_Env& env, std::string_view name, std::string_view parent,
                             const State_Info& state);
Class_Declaration begin_uana(Murvo_Env& env, std::string_view name, std::string_view parent,
                             const State_Info& state);

}  // namespace binding

template <class State = void, class Base = void>
Binding<State> declare_class(Murvo_Env& env, std::string_view name, std::string_view parent = "Object") {
    return Binding<State>(binding::begin_class(env, name, parent, binding::state_info<State, Base>()));
}

template <class State = void, class Base = void>
Binding<State> declare_ugen(Murvo_Env& env, std::string_view name, std::string_view parent = "UGen") {
    return Binding<State>(binding::begin_ugen(env, name, parent, binding::state_info<State, Base>()));
}

template <class State = void, class Base = void>
Binding<State> declare_uana(Murvo_Env& env, std::string_view name, std::string_view parent = "UAna") {
    return Binding<State>(binding::begin_uana(env, name, parent, binding::state_info<State, Base>()));
}

/// Gives one of the built-in types its members. `ctor` runs for every new object of it.
Binding<void> declare_builtin(Murvo_Env& env, Murvo_Type* type, dl_ctor_fn ctor = nullptr);

/// A class of static functions and constants, declared through a module's query record.
inline Binding<void> declare_library(Murvo_DL_Query* query, const char* name) {
    return Binding<void>(Class_Declaration(*query, name));
}

}  // namespace murvo
