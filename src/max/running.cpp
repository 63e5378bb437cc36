// Running scripts from messages and from buffers, with the variables $1 to $9 filled in. Compiling takes
// time, so it is always left to the main thread's low-priority queue.

#include <cctype>

#include "base/util_string.h"
#include "max/murvo_object.h"

namespace murvo::max {
namespace {

// Keeps number - 1 inside vars and var_set. set_variable does not check for itself, so its callers
// must.
bool is_variable(long number) {
    return number >= 1 && number <= kMaxVariables;
}

/// A value that is no number leaves the old one, but the variable counts as set.
void set_variable(t_murvo* x, long number, const t_atom& value) {
    // The value is stored before the flag, so a thread that sees the flag set also finds the
    // value. A symbol given to a variable never set before leaves it at its initial 0.
    if (const auto integer = std::get_if<long>(&value)) x->vars[number - 1] = static_cast<float>(*integer);
    if (const auto real = std::get_if<float>(&value)) x->vars[number - 1] = *real;
    x->var_set[number - 1] = true;
}

std::optional<std::string> variable_text(const t_murvo* x, int number) {
    // Covers numbers outside 1 to 9 too, which a message's Dollar atom may carry.
    if (!is_variable(number) || !x->var_set[number - 1]) return std::nullopt;
    return format("%f", x->vars[number - 1].load());
}

/// The variable with which the text begins, or 0. Any other dollar sign is the language's cast.
int leading_variable(std::string_view text) {
    // std::isdigit is undefined for negative values, which a plain char can have for bytes beyond
    // ASCII.
    const auto digit = [&](size_t i) {
        return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
    };
    // "$3+" gives 3. "$12" gives 0 because a second digit follows, and "$0" gives 0 because its
    // digit is itself zero.
    return text.starts_with('$') && digit(1) && !digit(2) ? text[1] - '0' : 0;
}

/// Nothing, after a report, when a variable has no value yet.
std::optional<std::string> expand_buffer(const t_murvo* x, std::string_view script) {
    std::string text;
    for (size_t i = 0; i < script.size(); ++i) {
        const int variable = leading_variable(script.substr(i));
        if (!variable) {
            text += script[i] == '\r' ? '\n' : script[i];
        } else if (const auto value = variable_text(x, variable)) {
            text += *value;
            // Skips the digit, while the loop's own step skips the dollar sign. With $3 set to 2,
            // "a$3;" becomes "a2.000000;".
            ++i;
        } else {
            error("variable $%d has not been set yet!  Not running...", variable);
            return std::nullopt;
        }
    }
    return text;
}

std::optional<std::string> expand_message(const t_murvo* x, Atoms atoms) {
    std::string text;
    // Empty until the first symbol has been added, so that one gets no leading space while later
    // symbols do. Numbers and variables bring their own space, and separators have none: the atoms
    // a , 3 b give "a, 3 b".
    const char* before_symbol = "";
    for (const t_atom& atom : atoms) {
        if (const auto integer = std::get_if<long>(&atom)) {
            text += format(" %ld", *integer);
        } else if (const auto real = std::get_if<float>(&atom)) {
            text += format(" %f", *real);
        } else if (const auto symbol = std::get_if<t_symbol*>(&atom)) {
            text += before_symbol + (*symbol)->name;
            before_symbol = " ";
        } else if (const auto variable = std::get_if<Dollar>(&atom)) {
            const auto value = variable_text(x, variable->number);
            if (!value) {
                error("variable $%d has not been set yet!   Not running...", variable->number);
                return std::nullopt;
            }
            text += ' ' + *value;
        } else {
            text += std::holds_alternative<Semicolon>(atom) ? ';' : ',';
        }
    }
    return text;
}

void run(t_murvo* x, const std::string& text) {
    // Without a parse_score function in the engine copy the text is dropped with no report.
    if (x->engine.parse_score_fn && x->engine.parse_score_fn(text.c_str()) != 0) {
        error("problem parsing Murvo script");
    }
}

void murvo_dotext(t_murvo* x, t_symbol*, Atoms atoms) {
    // Checked when the queue gets here, not when the message arrived, as audio may have been
    // switched off in between.
    if (!sys_getdspstate()) return;
    if (const auto text = expand_message(x, atoms)) run(x, *text);
}

void murvo_dogoscript(t_murvo* x, t_symbol*, Atoms atoms) {
    if (atoms.empty()) return error("murvo~: goscript needs a buffer number [0-19]");
    if (!sys_getdspstate()) return;
    // The buffer becomes current as well, so a later bang runs it again.
    const int number = x->current = script_number(atoms);
    const std::string& script = x->scripts[number];
    if (script.empty()) return post("murvo~: you are triggering a 0-length script!");

    // A script already over the limit skips expansion and goes on to the size check below, so it
    // is reported as too large and not for an unset variable. The check is still needed after
    // expansion, which makes text grow: "$1" is two characters, "0.500000" eight.
    const auto text = script.size() > kMaxScriptLength ? script : expand_buffer(x, script);
    if (!text) return;
    if (text->size() > kMaxScriptLength) return error("murvo~: script %d is too large!", number);
    run(x, *text);
}

}  // namespace

void murvo_text(t_murvo* x, t_symbol* selector, Atoms atoms) {
    defer_low(x, murvo_dotext, selector, atoms);
}

void murvo_murvo(t_murvo* x, t_symbol* selector, Atoms atoms) {
    murvo_text(x, selector, atoms);
}

void murvo_goscript(t_murvo* x, t_symbol* selector, Atoms atoms) {
    defer_low(x, murvo_dogoscript, selector, atoms);
}

void murvo_bang(t_murvo* x) {
    // The number is taken now, so a setscript that arrives before the queue runs does not change
    // which buffer this bang starts.
    const t_atom number[] = {long{x->current}};
    defer_low(x, murvo_dogoscript, nullptr, number);
}

void murvo_var(t_murvo* x, t_symbol*, Atoms atoms) {
    // Atoms are taken in pairs: "1 0.5 2 7" sets $1 to 0.5 and $2 to 7. A last atom without a
    // partner is ignored. A bad number ends the loop, but the pairs before it stay set.
    for (; atoms.size() >= 2; atoms = atoms.subspan(2)) {
        const long number = integer_of(atoms[0]).value_or(0);
        if (!is_variable(number)) return error("only vars $1 - $9 are allowed");
        set_variable(x, number, atoms[1]);
    }
}

void murvo_varlist(t_murvo* x, t_symbol*, Atoms atoms) {
    if (atoms.size() > kMaxVariables) {
        error("asking for too many variables, only setting the first 9 ($1-$9)");
        atoms = atoms.first(kMaxVariables);
    }
    long number = 0;
    // The position picks the variable: "10 20" sets $1 and $2 and leaves the rest as they were. A
    // symbol still uses up its position.
    for (const t_atom& value : atoms) set_variable(x, ++number, value);
}

}  // namespace murvo::max
