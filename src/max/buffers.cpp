// The script buffers: choosing one, and editing it in the host's window.

#include "base/numeric.h"
#include "base/util_string.h"
#include "max/murvo_object.h"

namespace murvo::max {
namespace {

// Needs an open window, which both callers check. The number is noted because murvo_edclose stores
// the window's text in x->edited.
void show_in_editor(t_murvo* x, int number) {
    x->edited = number;
    object_method(x->editor, gensym("settext"), x->scripts[number], gensym("utf-8"));
}

}  // namespace

std::optional<long> integer_of(const t_atom& atom) {
    if (const auto integer = std::get_if<long>(&atom)) return *integer;
    // A plain cast of a float beyond the range of long would be undefined.
    if (const auto real = std::get_if<float>(&atom)) return saturate<long>(*real);
    return std::nullopt;
}

int limit_script_number(long number) {
    if (number >= kMaxScripts) {
        error("murvo~: only %d scripts available, setting to script number %d", kMaxScripts, kMaxScripts - 1);
        return kMaxScripts - 1;
    }
    if (number < 0) {
        error("murvo~: the script number should be > 0!  Resetting to script number 0");
        return 0;
    }
    return static_cast<int>(number);
}

int script_number(Atoms atoms) {
    long number = 0;
    // An atom that is no number keeps the value so far: "4 foo 7" gives 7, and "foo" alone gives
    // 0. Only the final number is checked against the range.
    for (const t_atom& atom : atoms) number = integer_of(atom).value_or(number);
    return limit_script_number(number);
}

void set_script(t_murvo* x, int number, std::string text) {
    x->scripts[number] = std::move(text);
    // No chunk may be appended to a text set as a whole. The restoring code sets its own count
    // after this call.
    x->restore_missing[number] = 0;
    // Otherwise closing the window would bring the old text back.
    if (x->editor && x->edited == number) show_in_editor(x, number);
}

void murvo_setscript(t_murvo* x, t_symbol*, Atoms atoms) {
    if (atoms.empty()) return error("murvo~: setscript needs a buffer number [0-19]");
    x->current = script_number(atoms);
}

void murvo_openscript(t_murvo* x, t_symbol*, Atoms atoms) {
    if (atoms.empty()) return error("murvo~: openscript needs a buffer number [0-19]");
    x->current = script_number(atoms);
    murvo_dblclick(x);
}

void murvo_dblclick(t_murvo* x) {
    const int number = x->current;
    // A window that shows this buffer already may hold edits that are not in it yet.
    const bool shown = x->editor && x->edited == number;
    if (!x->editor) {
        x->editor = object_new(gensym("nobox"), gensym("jed"), x);
        if (!x->editor) return;
        object_attr_setsym(x->editor, gensym("title"), gensym(format("script_%d", number)));
    }
    // A new window is filled even when x->edited equals the number, as it does at first for buffer
    // 0, because shown was worked out before the window was made.
    if (!shown) show_in_editor(x, number);
    object_attr_setchar(x->editor, gensym("visible"), 1);
}

void murvo_okclose(t_murvo*, std::string*, int16_t* result) {
    *result = kCloseAndKeepText;
}

void murvo_edclose(t_murvo* x, std::string_view text) {
    // The host disposes of the window.
    x->editor = nullptr;
    // The text belongs to the buffer the window held; setscript may have changed x->current
    // meanwhile.
    set_script(x, x->edited, std::string(text));
}

}  // namespace murvo::max
