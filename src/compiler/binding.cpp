/*
 * Turns declarations written as text, paired with native function addresses, into classes that
 * scripts can use. A `Class_Declaration` opens a class, takes its functions, controls, members and
 * constants, and closes it in `end`. Functions and constants go either straight to the type engine
 * or, when it was made from a query, through that query's callbacks. `ok_` carries failure along:
 * once it is false, no further function is added, and `end` reports it. Native state is tracked by
 * a tag on the type, which subclasses are checked against.
 */
#include "compiler/binding.h"

#include <cstdlib>

#include "base/murvo_errmsg.h"
#include "base/util_string.h"

namespace murvo {
namespace {

/// Splits "type name" at its last blank.
Murvo_DL_Value parse_declaration(std::string_view text) {
    const std::string trimmed = trim(text);
    const size_t blank = trimmed.rfind(' ');
    // A lone word is a name without a type; `add_control` relies on this to choose a default type.
    if (blank == trimmed.npos) return make_new_arg("", trimmed);
    return make_new_arg(rtrim(trimmed.substr(0, blank)), trimmed.substr(blank + 1));
}

/// Reads "type name(type name, ...)".
Murvo_DL_Func parse_signature(std::string_view text) {
    // Without a parenthesis the whole text is the head, and the loop below starts past the end and
    // finds no arguments.
    const size_t open = std::min(text.find('('), text.size());
    Murvo_DL_Value head = parse_declaration(text.substr(0, open));
    Murvo_DL_Func function{std::move(head.type), std::move(head.name), nullptr, {}};
    // Each comma or closing parenthesis ends one argument: "void set(int a, float b)" yields "int
    // a" and " float b", whose blank is trimmed later. The empty span in "f()" is skipped.
    for (size_t start = open + 1, end; (end = text.find_first_of(",)", start)) != text.npos;
         start = end + 1) {
        if (end > start) function.args.push_back(parse_declaration(text.substr(start, end - start)));
    }
    return function;
}

Kind kind_of(const Murvo_DL_Value& value) {
    // An array is passed as a reference whatever its element type, so this test precedes the type
    // names. A type outside the list also counts as a reference, so the signature check cannot
    // tell one class from another.
    if (value.name.ends_with("[]")) return Kind::Reference;
    for (const Murvo_Type* type : {&t_void, &t_int, &t_float, &t_dur, &t_time, &t_complex, &t_polar}) {
        if (value.type == type->name) return type->kind();
    }
    return Kind::Reference;
}

/// The kinds of the arguments that scripts pass: hidden parameters have none.
std::vector<Kind> visible_arguments(std::span<const Kind> kinds) {
    // `kinds[0]` is the result, so `kinds` must never be empty; the arguments start at index 1.
    std::vector<Kind> arguments(kinds.begin() + 1, kinds.end());
    std::erase(arguments, Kind::Void);
    return arguments;
}

/// A function without a result suits any signature: the script gets zero.
bool matches(const Murvo_DL_Func& function, std::span<const Kind> kinds) {
    // The kinds {Void, Void, Int} suit "void set(int v)": the result is free, the hidden parameter
    // drops out, and Int meets Int. A different number of arguments fails too.
    return (kinds[0] == Kind::Void || kinds[0] == kind_of(make_new_arg(function.type, ""))) &&
           std::ranges::equal(function.args, visible_arguments(kinds), {}, kind_of);
}

}  // namespace

Class_Declaration::Class_Declaration(Murvo_Env& env, Murvo_Type* type, const binding::State_Info& state)
    : env_(env), type_(type), ok_(type != nullptr) {
    // A null type means that the import could not begin, and `ok_` is already false.
    if (!type || !state.tag) return;
    // The search starts at the parent, as it is the inherited state that the new one must agree
    // with: the same tag, or one named as its base.
    const void* inherited = binding::state_tag_of(type->parent);
    if (inherited && inherited != state.tag && inherited != state.base_tag) {
        refuse(type->name, "must name its parent's state as its base");
    }
    type->native_state = state.tag;
    if (state.orphan) type->ugen_info->orphan = state.orphan;
}

Class_Declaration::Class_Declaration(Murvo_DL_Query& query, const char* name)
    : env_(*Murvo_Env::instance()), query_(&query) {
    query.begin_class(&query, name, "Object");
}

// Reports the problem and marks the whole declaration as failed. The copy gives `%s` the
// terminator that a view may lack.
void Class_Declaration::refuse(std::string_view what, const char* reason) {
    EM_error2(0, "import error: '%s' %s", std::string(what).c_str(), reason);
    ok_ = false;
}

void Class_Declaration::add_function(std::string_view signature, std::span<const Kind> kinds,
                                     dl_any_fn address, bool is_static) {
    if (!ok_) return;
    Murvo_DL_Func function = parse_signature(signature);
    function.addr = address;
    // The address has lost its real signature by now, so this is the point where text and native
    // function are compared, before either import sees them.
    if (!matches(function, kinds)) return refuse(signature, "does not match its native function");
    if (query_) {
        const char *type = function.type.c_str(), *name = function.name.c_str();
        is_static ? query_->add_sfun(query_, reinterpret_cast<dl_sfun_fn>(address), type, name)
                  : query_->add_mfun(query_, reinterpret_cast<dl_mfun_fn>(address), type, name);
        // The arguments are sent after their function and in order, as the query takes them one by
        // one.
        for (const Murvo_DL_Value& arg : function.args)
            query_->add_arg(query_, arg.type.c_str(), arg.name.c_str());
    } else {
        ok_ = is_static ? type_engine_import_sfun(env_, function) : type_engine_import_mfun(env_, function);
    }
}

void Class_Declaration::add_control(std::string_view control, std::span<const Kind> kinds,
                                    dl_mfun_fn address) {
    // "gain" with a Float result and one visible argument becomes "float gain(float value)"; with
    // no visible argument it becomes "float gain()". The built text then passes the same check as
    // any other function.
    Murvo_DL_Value value = parse_declaration(control);
    if (value.type.empty()) value.type = kinds[0] == Kind::Int ? "int" : "float";
    const std::string argument = visible_arguments(kinds).empty() ? "" : value.type + " value";
    add_function(value.type + ' ' + value.name + '(' + argument + ')', kinds,
                 reinterpret_cast<dl_any_fn>(address), false);
}

void Class_Declaration::add_member(std::string_view declaration, uint32_t* offset) {
    const Murvo_DL_Value value = parse_declaration(declaration);
    // After an earlier failure the import is skipped and `*offset` stays untouched; a failed
    // import leaves `kInvalidOffset` there.
    ok_ = ok_ && (*offset = type_engine_import_mvar(env_, value.type, value.name, false)) != kInvalidOffset;
}

void Class_Declaration::add_constant(std::string_view declaration, Slot value) {
    const Murvo_DL_Value constant = parse_declaration(declaration);
    // The value is copied into the environment because its address is handed on as the storage,
    // and the parameter ends with this call.
    Slot* storage = &env_.constants.emplace_back(value);
    if (query_) return query_->add_svar(query_, constant.type.c_str(), constant.name.c_str(), true, storage);
    ok_ = ok_ && type_engine_import_svar(env_, constant.type, constant.name, true, storage);
}

bool Class_Declaration::end() {
    // The closing call comes before the look at `ok_`, so a class that was opened is closed even
    // after a failure. With a null `type_` and no query there is nothing to close.
    return (query_ ? query_->end_class(query_) : type_ && type_engine_import_class_end(env_)) && ok_;
}

Binding<void> declare_builtin(Murvo_Env& env, Murvo_Type* type, dl_ctor_fn ctor) {
    return Binding<void>({env, type_engine_import_class_begin(env, type, env.global(), ctor), {}});
}

namespace binding {

Class_Declaration begin_class(Murvo_Env& env, std::string_view name, std::string_view parent,
                              const State_Info& state) {
    return {env, type_engine_import_class_begin(env, name, parent, env.global(), state.ctor, state.dtor),
            state};
}

Class_Declaration begin_ugen(Murvo_Env& env, std::string_view name, std::string_view parent,
                             const State_Info& state) {
    return {env,
            type_engine_import_ugen_begin(env, name, parent, env.global(), state.ctor, state.dtor, state.tick,
                                          state.pmsg),
            state};
}

Class_Declaration begin_uana(Murvo_Env& env, std::string_view name, std::string_view parent,
                             const State_Info& state) {
    return {env,
            type_engine_import_uana_begin(env, name, parent, env.global(), state.ctor, state.dtor, state.tick,
                                          state.tock, state.pmsg),
            state};
}

// Gives the tag of the nearest type that has one, starting with `type` itself, or null when the
// chain has none. A null `type` is allowed, which covers a class without a parent.
const void* state_tag_of(const Murvo_Type* type) {
    while (type && !type->native_state) type = type->parent;
    return type ? type->native_state : nullptr;
}

// Does not return: the message is given first, then the process ends.
void misplaced_base(const Murvo_Object& object) {
    EM_error2(0, "internal error: the state of '%s' does not begin with its base",
              object.type_ref->name.c_str());
    std::abort();
}

void give_text(Slot* result, std::string text) {
    give(result, make_string(std::move(text)));
}

}  // namespace binding
}  // namespace murvo
