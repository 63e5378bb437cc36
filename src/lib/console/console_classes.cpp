/*
 * Declares three console classes to the type system by tying script signatures to C++ methods or
 * small lambdas. Keys and lines are kept by `KBHit` and `LineEvent`, and words by `StrTok`; the
 * code here adapts null strings, return values and overloads. The two input classes derive from
 * Event, so a script can wait on them.
 */
#include "lib/console/console_classes.h"

#include "compiler/binding.h"
#include "frontend/murvo_lookup.h"
#include "lib/console/keyboard.h"
#include "lib/console/line_event.h"
#include "lib/console/string_tokenizer.h"

namespace murvo {
namespace {

// A null script string reads as empty text, so the callers need no check. The view points into the
// string object and must not outlive it.
std::string_view text_or_empty(const Murvo_String* text) {
    return text ? text->str : std::string_view();
}

// `hit` gives back the event itself for the script to wait on. `can_wait` is bound to `empty`:
// waiting makes sense once no key is left to read.
bool declare_kbhit(Murvo_Env& env) {
    return declare_class<KBHit>(env, "KBHit", "Event")
        .method<&KBHit::on>("void on()")
        .method<&KBHit::off>("void off()")
        .method<&KBHit::state>("int state()")
        .method("Event hit()", [](Murvo_Event& self) { return &self; })
        .method("int more()", [](KBHit& keys) { return !keys.empty(); })
        .method<&KBHit::getch>("int getchar()")
        .method<&KBHit::empty>("int can_wait()")
        .end();
}

// Returns the object it was called on, so a script can prompt and wait in one expression. The
// overload without text passes null, which prompts with nothing printed.
Murvo_Object* prompt(LineEvent& lines, const Murvo_String* text, Self self) {
    lines.prompt(text_or_empty(text));
    return &self.object;
}

bool declare_console_input(Murvo_Env& env) {
    type_engine_register_deprecate(env, "Quon", "ConsoleInput");
    return declare_class<LineEvent>(env, "ConsoleInput", "Event")
        .method("Event prompt()", [](LineEvent& lines, Self self) { return prompt(lines, nullptr, self); })
        .method<&prompt>("Event prompt(string what)")
        .method<&LineEvent::more>("int more()")
        .method<&LineEvent::getLine>("string getLine()")
        .method<&LineEvent::can_wait>("int can_wait()")
        .end();
}

/// Stores the word in `out` and returns that. A literal keeps its text, so a new string stands in for it.
Ref<Murvo_String> deliver(std::string word, Murvo_String* out) {
    // Without a target there is nowhere to put the word, and the result is null. The word has been
    // fetched from the tokenizer by then.
    if (!out) return nullptr;
    if (out->is_literal) return make_string(std::move(word));
    out->str = std::move(word);
    return out;
}

bool declare_tokenizer(Murvo_Env& env) {
    type_engine_register_deprecate(env, "VUQ", "StringTokenizer");
    // The overloads with `out` write into the caller's string through `deliver`; those without it
    // are bound straight to `StrTok`.
    return declare_class<StrTok>(env, "StringTokenizer")
        .method("void set(string line)",
                [](StrTok& words, Murvo_String* line) { words.set(text_or_empty(line)); })
        .method<&StrTok::reset>("void reset()")
        .method<&StrTok::more>("int more()")
        .method<&StrTok::next>("string next()")
        .method("string next(string out)",
                [](StrTok& words, Murvo_String* out) { return deliver(words.next(), out); })
        .method<&StrTok::get>("string get(int index)")
        .method("string get(int index, string out)",
                [](StrTok& words, int index, Murvo_String* out) { return deliver(words.get(index), out); })
        .method<&StrTok::size>("int size()")
        .end();
}

}  // namespace

bool declare_console_classes(Murvo_Env& env) {
    // Stops at the first declaration that fails, so the later classes are then not declared.
    return declare_kbhit(env) && declare_console_input(env) && declare_tokenizer(env);
}

}  // namespace murvo
