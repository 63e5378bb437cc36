// The class murvo~: its set-up, and the making and freeing of its objects.

#include <algorithm>
#include <new>

#include "max/murvo_object.h"

namespace murvo::max {
namespace {

constexpr char kExternalVersion[] = "1.6";
constexpr char kLanguageVersion[] = "1.2.1.3";

t_class* murvo_class = nullptr;

/// The lines that follow an object's own in a patch go to whatever is bound here.
t_object*& patch_receiver() {
    // gensym gives the same symbol for the same name, so the reference lets callers read and
    // replace the one binding.
    return gensym("#X")->thing;
}

t_object* murvo_new(long channels, long value_inlets) {
    // The lines of an object that is refused must not reach the one before it.
    patch_receiver() = nullptr;
    value_inlets = std::max(value_inlets, 0L);
    // At least two inlets are reserved for audio: with 0 or 2 channels up to 8 value inlets pass,
    // with 4 channels up to 6. Subtracting from the limit avoids the overflow that adding to a
    // huge value_inlets could cause.
    if (value_inlets > kMaxInlets - std::max<long>(channels, t_murvo::num_ins)) {
        error("sorry, only %d total inlets are allowed!", kMaxInlets);
        return nullptr;
    }
    // Only a report: the object is still made, with two channels.
    if (channels > 0 && channels != t_murvo::num_ins) error("sorry, murvo~ only does stereo i/o right now.");

    auto* memory = static_cast<t_pxobject*>(newobject(murvo_class));
    if (!memory) return nullptr;
    // Construction starts a new object in the same memory, so the header that newobject prepared
    // is copied out first and handed to the constructor.
    const t_pxobject header = *memory;
    auto* x = new (memory) t_murvo(header);
    patch_receiver() = x;

    x->num_valins = static_cast<int>(value_inlets);
    z_dsp_setup(x, x->num_ins + x->num_valins);
    // Outlets are created from right to left, so the info outlet, made first, ends up to the right
    // of the signal outlets. murvo_assist counts on this order.
    x->info_outlet = outlet_new(x, nullptr);
    for (int i = 0; i < x->num_outs; ++i) outlet_new(x, "signal");
    x->engine.bind(EngineCopy::Occasion::kCreation);
    return x;
}

void murvo_free(t_murvo* x) {
    if (x->editor) freeobject(x->editor);
    // Takes the object out of the signal chain before the engine is left, since the audio thread
    // must be out of the copy by then.
    z_dsp_free(x);
    x->engine.leave();
    // A newer object may be bound by now, and its lines must keep reaching it.
    if (patch_receiver() == x) patch_receiver() = nullptr;
    // The record was built by placement new in the host's memory, so its destructor is called by
    // hand and nothing is deleted here.
    x->~t_murvo();
}

void murvo_assist(t_murvo* x, Box*, long kind, long index, std::string* text) {
    if (kind == kAssistInlet) *text = index == 0 ? "signal/text (score commands) in" : "signal/inletvals in";
    if (kind == kAssistOutlet) *text = index < x->num_outs ? "signal out" : "info out";
}

void murvo_version(t_murvo*) {
    post("murvo~, v. %s (Murvo v. %s)", kExternalVersion, kLanguageVersion);
}

void set_up_class() {
    using enum Arguments;
    // Comes first: it makes the class to which the calls below add their handlers.
    setup(&murvo_class, "murvo~", murvo_new, murvo_free, sizeof(t_murvo));
    addmess(murvo_dsp, "dsp", kPrivate);
    addmess(murvo_assist, "assist", kPrivate);
    addmess(murvo_version, "version", kNone);
    addmess(murvo_text, "text", kList);
    addmess(murvo_murvo, "murvo", kList);
    addmess(murvo_var, "var", kList);
    addmess(murvo_varlist, "varlist", kList);
    addfloat(murvo_float);
    addint(murvo_int);
    addbang(murvo_bang);
    addmess(murvo_edclose, "edclose", kPrivate);
    addmess(murvo_dblclick, "dblclick", kPrivate);
    addmess(murvo_goscript, "goscript", kList);
    addmess(murvo_openscript, "openscript", kList);
    addmess(murvo_setscript, "setscript", kList);
    addmess(murvo_read, "read", kList);
    addmess(murvo_okclose, "okclose", kPrivate);
    addmess(murvo_write, "savescript", kList);
    addmess(murvo_writeas, "savescriptas", kList);
    addmess(murvo_save, "save", kPrivate);
    addmess(murvo_restore, "restore", kList);
    z_add_signalmethod();

    // Must precede the first murvo_new, whose engine.bind builds its path from the folder found
    // here.
    locate_engine_folder();
    post("murvo~ -- Murvo music language, v. %s (Murvo v. %s)", kExternalVersion, kLanguageVersion);
}

}  // namespace
}  // namespace murvo::max

/// The host calls this when it loads the external.
[[gnu::visibility("default")]] int main() {
    murvo::max::set_up_class();
    return 1;
}
