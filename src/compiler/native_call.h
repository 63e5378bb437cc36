// Turns typed C++ functions into the shapes that the machine calls.
//
// A parameter or result is one of:
//   int, bool, any other integer or enum      the language's int
//   double, float                             float, dur or time
//   Complex, Polar
//   std::string, std::string_view             a string's text; a result (also const char*) makes a new string
//   Murvo_X*                                  an engine object, borrowed; may be null
//   Murvo_X&                                  the same as a parameter that must not be null
//   Ref<Murvo_X>                              as a result: a new object, or null
//   std::optional<std::string>                as a result: a new string, or null
// When a text or a reference parameter would be null, the function is not called and the result is zero.
// Parameters of the types `Caller` and `Self` are not seen by scripts and may stand anywhere.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vm/factory.h"
#include "vm/murvo_instr.h"

namespace murvo {

/// The shred that makes the call.
struct Caller {
    Murvo_VM_Shred& shred;
};

/// The object whose method is called.
struct Self {
    Murvo_Object& object;
};

/// The native state of an object whose class was declared with `State` or with one derived from it.
template <class State>
State& state_of(const Murvo_Object& object) {
    return *static_cast<State*>(object.state);
}

namespace binding {

template <class T>
using Plain = std::remove_cvref_t<T>;

template <class T>
concept Text = std::same_as<Plain<T>, std::string> || std::same_as<Plain<T>, std::string_view> ||
               std::same_as < Plain<T>,
const char* > ;

template <class T>
concept Engine_Object = std::derived_from<Plain<T>, Murvo_Object>;

template <class T>
concept Hidden = std::same_as<Plain<T>, Caller> || std::same_as<Plain<T>, Self>;

template <class T>
constexpr Kind kind_of() {
    using Value = Plain<T>;
    if (std::is_void_v<Value> || Hidden<Value>) return Kind::Void;
    if (std::is_integral_v<Value> || std::is_enum_v<Value>) return Kind::Int;
    if (std::is_floating_point_v<Value>) return Kind::Float;
    return kIsPair<Value> ? Kind::Pair : Kind::Reference;
}

/// Everything that the machine passes to a native function.
struct Call {
    Murvo_Object* self;
    const Slot* args;
    Murvo_DL_Return* result;
    Murvo_VM_Shred* shred;
};

template <class T>
bool is_missing(const Slot* slot) {
    if constexpr (Text<T> || Engine_Object<T>) return !slot->object;
    return false;
}

template <class T>
decltype(auto) argument(const Call& call, const Slot* slot) {
    if constexpr (std::same_as<Plain<T>, Caller>) {
        return Caller{*call.shred};
    } else if constexpr (std::same_as<Plain<T>, Self>) {
        return Self{*call.self};
    } else if constexpr (Text<T>) {
        return std::as_const(load<Murvo_String*>(slot)->str);
    } else if constexpr (Engine_Object<T>) {
        return *load<Plain<T>*>(slot);
    } else {
        return load<Plain<T>>(slot);
    }
}

void give_text(Slot* result, std::string text);

template <class T>
void give(Slot* result, Ref<T> object) {
    if ((result->object = object.leak())) result->object->disown();
}

inline void give(Slot* result, std::optional<std::string> text) {
    if (text) give_text(result, std::move(*text));
}

template <class T>
void give(Slot* result, T value) {
    if constexpr (Text<T>) {
        give_text(result, std::string(std::move(value)));
    } else {
        store(result, value);
    }
}

/// Unpacks the arguments for a function of this signature and packs its result.
template <class Result, class... Params>
struct Marshal {
    static constexpr std::array kKinds = {kind_of<Result>(), kind_of<Params>()...};

    template <class Body>
    static void run(const Call& call, Body body) {
        run(call, body, std::index_sequence_for<Params...>());
    }

private:
    static constexpr uint32_t offset_of(size_t param) {
        return param == 0 ? 0 : offset_of(param - 1) + slots_of(kKinds[param]);
    }

    template <class Body, size_t... i>
    static void run(const Call& call, Body body, std::index_sequence<i...>) {
        if ((is_missing<Params>(call.args + offset_of(i)) || ...)) return;
        if constexpr (std::is_void_v<Result>) {
            body(argument<Params>(call, call.args + offset_of(i))...);
        } else {
            give(call.result->slots, body(argument<Params>(call, call.args + offset_of(i))...));
        }
    }
};

/// A function, member function or data member as a stateless function object.
template <auto target>
struct Fixed {
    template <class... Args>
    decltype(auto) operator()(Args&&... args) const {
        return std::invoke(target, std::forward<Args>(args)...);
    }
};

// The signature of a function object as a plain function type. A member's object becomes the first parameter.

template <class R, class... P>
auto signature_of(R (*)(P...)) -> R (*)(P...);
template <class R, class C, class... P>
auto signature_of(R (C::*)(P...)) -> R (*)(C&, P...);
template <class R, class C, class... P>
auto signature_of(R (C::*)(P...) const) -> R (*)(C&, P...);
template <class R, class C>
requires std::is_object_v<R>
auto signature_of(R C::*) -> R (*)(C&);
template <auto target>
auto signature_of(Fixed<target>) -> decltype(signature_of(target));
template <class Lambda>
auto signature_of(Lambda lambda) -> decltype(signature_of(+lambda)) requires std::is_class_v<Lambda>;

template <class Body, class Signature = decltype(signature_of(Body()))>
struct Function;

template <class Body, class Result, class... Params>
struct Function<Body, Result (*)(Params...)> : Marshal<Result, Params...> {
    static void call(const Slot* args, Murvo_DL_Return* result, Murvo_VM_Shred* shred) {
        Function::run({nullptr, args, result, shred}, Body());
    }
};

template <class State, class Body, class Signature = decltype(signature_of(Body()))>
struct Method;

template <class State, class Body, class Result, class Receiver, class... Params>
struct Method<State, Body, Result (*)(Receiver, Params...)> : Marshal<Result, Params...> {
    static void call(Murvo_Object* self, const Slot* args, Murvo_DL_Return* result, Murvo_VM_Shred* shred) {
        Method::run({self, args, result, shred}, [self]<class... Args>(Args&&... values) -> decltype(auto) {
            if constexpr (Engine_Object<Receiver>) {
                return Body()(static_cast<Plain<Receiver>&>(*self), std::forward<Args>(values)...);
            } else {
                return Body()(state_of<State>(*self), std::forward<Args>(values)...);
            }
        });
    }
};

/// A setter that, having no result of its own, answers with its getter's.
template <class Set, class Get>
struct Setter {
    static constexpr bool kAsksGetter = Set::kKinds[0] == Kind::Void;
    static constexpr auto kKinds = [] {
        auto kinds = Set::kKinds;
        if (kAsksGetter) kinds[0] = Get::kKinds[0];
        return kinds;
    }();

    static void call(Murvo_Object* self, const Slot* args, Murvo_DL_Return* result, Murvo_VM_Shred* shred) {
        Set::call(self, args, result, shred);
        if constexpr (kAsksGetter) Get::call(self, args, result, shred);
    }
};

}  // namespace binding
}  // namespace murvo
