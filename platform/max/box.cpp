// A box's messages, outlets and editor.

#include "platform/max/box.h"

#include <cstdarg>

#include "platform/max/atoms.h"

namespace murvo::max {

// Box::save lends this to the object's handler for one call, and binbuf_vinsert adds a line to it
// each time.
struct t_binbuf {
    std::string lines;
};

namespace {

Editor& as_editor(t_object* object) {
    return *static_cast<Editor*>(object);
}

}  // namespace

Box::~Box() {
    // The object's own destructor runs while its memory, outlets and editor still exist; the
    // members of the box go after this body.
    type_.destructor.call(object_);
    sysmem_freeptr(object_);
}

t_object* newobject(t_class* type) {
    auto* object = static_cast<t_object*>(sysmem_newptr(type->size));
    // The link is set before the object is handed out, because outlet_new and object_new find the
    // box through it.
    if (object) object->box = new Box(*type, object);
    return object;
}

void Box::send(Atoms message, int inlet) {
    if (message.empty()) return;
    if (inlet < 0 || inlet >= inlets()) return error("%s: there is no inlet %d", type_.name.c_str(), inlet);
    // Handlers are not passed the inlet, so it is stored in the object before the call. The cast
    // holds just for classes that make signals.
    if (type_.makes_signals) static_cast<t_pxobject*>(object_)->inlet = inlet;

    if (const auto integer = std::get_if<long>(&message[0])) return notify("int", *integer);
    if (const auto real = std::get_if<float>(&message[0])) return notify("float", double{*real});

    // A message that starts with a comma, semicolon or variable is looked up under an empty name.
    // Private handlers are refused here, but notify still reaches them.
    const auto known = type_.messages.find(name_of(message[0]));
    if (known == type_.messages.end() || known->second.arguments == Arguments::kPrivate) {
        return error("%s: no such message: %s", type_.name.c_str(), format_atoms(message.first(1)).c_str());
    }
    const auto& [handler, arguments] = known->second;
    if (arguments == Arguments::kNone) return handler.call(object_);
    handler.call(object_, std::get<t_symbol*>(message[0]), message.subspan(1));
}

std::string Box::assistance(long kind, long index) {
    std::string text;
    notify("assist", this, kind, index, &text);
    return text;
}

t_outlet* outlet_new(t_object* object, const char* type) {
    const bool is_signal = type && type == std::string_view("signal");
    // Each new outlet goes to the left of the earlier ones: creating A and then B gives B, A.
    // Adding at the front of a deque leaves pointers to its other elements valid.
    return &object->box->outlets_.emplace_front(t_outlet{object->box, is_signal});
}

void outlet_bang(t_outlet* outlet) {
    const t_atom bang[] = {gensym("bang")};
    outlet->box->on_outlet(bang);
}

void outlet_list(t_outlet* outlet, Atoms atoms) {
    outlet->box->on_outlet(atoms);
}

std::string Box::save() {
    t_binbuf buffer;
    notify("save", &buffer);
    return buffer.lines;
}

void binbuf_vinsert(t_binbuf* buffer, const char* kinds, ...) {
    std::vector<t_atom> atoms;
    va_list values;
    va_start(values, kinds);
    for (const char kind : std::string_view(kinds)) {
        // Every letter but s reads a long, so callers must pass a real long and not an int.
        atoms.push_back(kind == 's' ? t_atom(va_arg(values, t_symbol*)) : t_atom(va_arg(values, long)));
    }
    va_end(values);
    buffer->lines += format_atoms(atoms) + '\n';
}

void Box::double_click() {
    notify("dblclick");
}

void Box::close_editor() {
    if (!editor_) return;
    std::string prompt;
    int16_t answer = 0;
    notify("okclose", &prompt, &answer);
    // Any other answer asks for the user's consent, and there is nobody to give it.
    if (answer != kCloseAndKeepText) return;
    // The box gives up the editor before the handler runs, so editor() is already null there and a
    // call to freeobject finds nothing to destroy. The text lasts until this function returns.
    const std::unique_ptr<Editor> closing = std::move(editor_);
    notify("edclose", std::string_view(closing->text));
}

t_object* object_new(t_symbol* name_space, t_symbol* type, t_object* owner) {
    if (name_space->name != "nobox" || type->name != "jed") return nullptr;
    // Assigning here destroys an editor that the box already had, and pointers to that one become
    // invalid.
    auto& editor = owner->box->editor_ = std::make_unique<Editor>();
    editor->box = owner->box;
    return editor.get();
}

void freeobject(t_object* editor) {
    // The box owns the editor, so it is released there, and the pointer passed in must not be used
    // afterwards.
    editor->box->editor_.reset();
}

void object_method(t_object* editor, t_symbol* message, std::string_view text, t_symbol*) {
    if (message->name == "settext") as_editor(editor).text = text;
}

void object_attr_setsym(t_object* editor, t_symbol* attribute, t_symbol* value) {
    if (attribute->name == "title") as_editor(editor).title = value->name;
}

void object_attr_setchar(t_object* editor, t_symbol* attribute, char value) {
    if (attribute->name == "visible") as_editor(editor).visible = value;
}

}  // namespace murvo::max
