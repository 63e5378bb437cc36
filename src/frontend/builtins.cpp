#include "frontend/builtins.h"

#include "base/numeric.h"

namespace murvo {
namespace {

/// Every built-in type but that of null.
constexpr Murvo_Type* kNamedTypes[] = {
    &t_void,   &t_int,   &t_float, &t_time,     &t_dur,   &t_complex, &t_polar,    &t_object,
    &t_string, &t_ugen,  &t_uana,  &t_uanablob, &t_shred, &t_thread,  &t_function, &t_class,
    &t_array,  &t_event, &t_io,    &t_fileio,   &t_mzout, &t_mzerr,
};

Murvo_Value* enter_value(Murvo_Env& env, std::string_view name, Murvo_Type& type, NameMeaning meaning,
                         Slot content = {}) {
    Murvo_Value* value = env.context->new_Murvo_Value(&type, name);
    value->meaning = meaning;
    value->is_const = meaning != NameMeaning::Maybe;
    value->addr = &env.constants.emplace_back(content);
    env.global()->value_scope.add(name, value);
    return value;
}

void reserve(std::set<S_Symbol>& table, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) table.insert(insert_symbol(name));
}

}  // namespace

void enter_builtin_types(Murvo_Env& env) {
    env.global()->name = "global";
    for (Murvo_Type* type : kNamedTypes) env.global()->type_scope.add(type->name, type);
}

void enter_global_values(Murvo_Env& env, double sample_rate) {
    using enum NameMeaning;
    const auto enter_float = [&](std::string_view name, Murvo_Type& type, double number) {
        return enter_value(env, name, type, FloatConstant, {.real = number});
    };
    enter_value(env, "null", t_null, Null);
    enter_value(env, "NULL", t_null, Null);
    enter_float("t_zero", t_time, 0)->name = "time_zero";
    enter_float("d_zero", t_dur, 0)->name = "dur_zero";
    enter_float("samp", t_dur, 1);
    enter_float("ms", t_dur, sample_rate / 1000);
    enter_float("second", t_dur, sample_rate);
    enter_float("minute", t_dur, sample_rate * 60);
    enter_float("hour", t_dur, sample_rate * 60 * 60);
    enter_float("day", t_dur, sample_rate * 60 * 60 * 24);
    enter_float("week", t_dur, sample_rate * 60 * 60 * 24 * 7);
    enter_value(env, "true", t_int, IntConstant, {.integer = 1});
    enter_value(env, "false", t_int, IntConstant, {.integer = 0});
    enter_value(env, "maybe", t_int, Maybe);
    enter_float("pi", t_float, kPi);
    enter_value(env, "global", t_class, Class, {.record = env.global()});
    enter_value(env, "mzout", t_io, Mzout);
    enter_value(env, "mzerr", t_io, Mzerr);
}

void reserve_names(Murvo_Env& env) {
    reserve(env.reserved_words,
            {"for", "while", "until", "if", "else", "spork", "return", "class", "extends", "implements",
             "function", "fun", "public", "protected", "private", "static", "pure", "break", "continue"});
    reserve(env.reserved_values,
            {"now",    "true",  "false", "maybe", "pi",     "this",
             "super",  "me",    "samp",  "ms",    "second", "minute",
             "hour",   "day",   "week",  "adc",   "dac",    "blackhole",
             "global", "mzout", "mzerr", "null",  "NULL",   "newlineEx2VistaHWNDVisualFoxProA"});
    reserve(env.reserved_types, {"void", "same", "int", "float"});
}

void forget_builtin_members() {
    for (Murvo_Type* type : kNamedTypes)
        *type = Murvo_Type(type->type_id, type->name, type->parent, type->size);
    g_t_dac = g_t_adc = nullptr;
}

}  // namespace murvo
