// The classes UGen, UAna and UAnaBlob.
#include "base/murvo_errmsg.h"
#include "compiler/binding.h"
#include "compiler/murvo_lang.h"
#include "vm/murvo_vm.h"

namespace murvo {
namespace {

constexpr int kInitialBlobSize = 8;

// Places of the script-visible members inside their objects. The member rows in init_class_blob
// and init_class_uana fill them in, and they are zero before that, so no blob or analysis unit may
// be constructed or read until both functions have run.
uint32_t uana_offset_blob, uanablob_offset_when, uanablob_offset_fvals, uanablob_offset_cvals;

// The default tick passes its input through unchanged and reports success every time. The two
// buffers must not overlap, as __restrict promises, and a count of 0 copies nothing.
bool ugen_tick(Murvo_UGen*, const float* __restrict in, float* __restrict out, size_t count, double) {
    // A single sample is the common case in feedback loops, and not worth a call of the library's copy.
    count == 1 ? void(*out = *in) : void(std::copy_n(in, count, out));
    return true;
}

// The tick is installed before the binding is returned, so the caller can go on chaining rows onto
// it. Each type gets an info record of its own, and a null ctor means that there is no native
// constructor to run.
Binding<void> declare_builtin_ugen(Murvo_Env& env, Murvo_Type* type, dl_ctor_fn ctor = nullptr) {
    const Binding<void> binding = declare_builtin(env, type, ctor);
    type->ugen_info = env.context->new_Murvo_UGen_Info();
    type->ugen_info->tick = ugen_tick;
    return binding;
}

/// Sets a field of a unit and of its channels.
template <class Value, Value Murvo_UGen::*field>
void set_throughout(Murvo_UGen& ugen, Value value) {
    // A unit without channels has an empty list, so this assignment is then the only one. The loop
    // reaches direct channels only and does not descend into channels of channels.
    ugen.*field = value;
    for (const Ref<Murvo_UGen>& channel : ugen.m_multi_chan) (*channel).*field = value;
}

// The control row pairs a setter with a getter, so this setter exists to refuse: it ignores the
// requested number, leaves the channels alone and returns 0.
int ugen_numChannels(Murvo_UGen&, int) {
    EM_error3("setting .numChannels is not yet supported (use the command line)...");
    return 0;
}

// A unit with a single channel keeps no list, so an empty one counts as 1, while a list of two
// gives 2. The cast is needed because std::max wants both arguments to have one type.
int ugen_cget_numChannels(Murvo_UGen& ugen) {
    return std::max(1, static_cast<int>(ugen.m_multi_chan.size()));
}

// The limit is the count reported to scripts, so a unit with an empty list still accepts index 0.
// With two channels, 0 and 1 give a unit, while -1 and 2 give null.
Murvo_UGen* ugen_chan(Murvo_UGen& ugen, int index) {
    return index >= 0 && index < ugen_cget_numChannels(ugen) ? &ugen.channel(index) : nullptr;
}

Murvo_Array8* uanablob_fvals(Murvo_Object& blob) {
    return load<Murvo_Array8*>(&blob.member(uanablob_offset_fvals));
}

Murvo_Array16* uanablob_cvals(Murvo_Object& blob) {
    return load<Murvo_Array16*>(&blob.member(uanablob_offset_cvals));
}

/// Zero where there is no such element.
template <class Element>
Element element_of(Murvo_ArrayOf<Element>* array, int index) {
    // The result of get is ignored, so this zero is what comes back when the array is null or get
    // stores nothing.
    Element value{};
    if (array) array->get(index, value);
    return value;
}

// Each Ref from make_array ends with its own statement, so from then on the array depends on the
// blob's slot to keep it.
void uanablob_ctor(Murvo_Object* blob, const Slot*, Murvo_VM_Shred*) {
    assign(blob->member(uanablob_offset_fvals), make_array<Murvo_Array8>(kInitialBlobSize, t_float).get());
    assign(blob->member(uanablob_offset_cvals), make_array<Murvo_Array16>(kInitialBlobSize, t_complex).get());
}

// One blob is reachable in two ways: through the member slot that scripts see, and through the
// proxy that the native methods use. Both must refer to the same object, or results written
// through the proxy would not show in the script's member.
void uana_ctor(Murvo_Object* self, const Slot*, Murvo_VM_Shred* shred) {
    const Ref<Murvo_Object> blob = construct_native(t_uanablob, shred);
    assign(self->member(uana_offset_blob), blob.get());
    // The offsets are copied into the layout at construction, so they must already hold their
    // final values.
    const Murvo_UAnaBlobLayout layout{uanablob_offset_when, uanablob_offset_fvals, uanablob_offset_cvals};
    static_cast<Murvo_UAna*>(self)->m_blob.emplace(blob, layout);
}

// The unit is brought up to the scheduler's current system time first, so the blob is handed out
// after that computation. The result is the unit's own blob and not a snapshot: a script that
// keeps it sees what later calls write there.
Murvo_Object* uana_upmurvo(Murvo_UAna& uana, Caller caller) {
    uana.system_tock(caller.shred.vm_ref->shreduler().now_system);
    return &uana.blobProxy().blob();
}

}  // namespace

bool init_class_ugen(Murvo_Env& env, Murvo_Type* type) {
    EM_log(LOG_SEVERE, "class 'ugen'");
    return declare_builtin_ugen(env, type)
        .control<set_throughout<float, &Murvo_UGen::m_gain>, &Murvo_UGen::m_gain>("gain")
        .method<&Murvo_UGen::m_current>("float last()")
        .control<set_throughout<int, &Murvo_UGen::m_op>, &Murvo_UGen::m_op>("op")
        .control<ugen_numChannels, ugen_cget_numChannels>("channels")
        .method<ugen_chan>("UGen chan(int num)")
        .method("int isConnectedTo(UGen right)",
                [](Murvo_UGen& self, Murvo_UGen& right) { return right.is_connected_from(self); })
        .end();
}

// The constructor is named before the member rows have set the offsets. That works because it
// reads them only when a blob is built, and the accessors likewise read them at each call.
bool init_class_blob(Murvo_Env& env, Murvo_Type* type) {
    EM_log(LOG_SEVERE, "class 'uanablob'");
    return declare_builtin(env, type, uanablob_ctor)
        .member("time m_when", uanablob_offset_when)
        .member("float[] m_fvals", uanablob_offset_fvals)
        .member("complex[] m_cvals", uanablob_offset_cvals)
        .method("time when()", [](Murvo_Object& blob) { return blob.member(uanablob_offset_when).real; })
        .method<uanablob_fvals>("float[] fvals()")
        .method<uanablob_cvals>("complex[] cvals()")
        .method("float fval(int index)",
                [](Murvo_Object& blob, int i) { return element_of(uanablob_fvals(blob), i); })
        .method("complex cval(int index)",
                [](Murvo_Object& blob, int i) { return element_of(uanablob_cvals(blob), i); })
        .end();
}

// Here the arrays are reached through the proxy, whereas the blob's own methods go through the
// member offsets. The connection test is turned round: the right-hand unit is asked whether this
// one feeds it.
bool init_class_uana(Murvo_Env& env, Murvo_Type* type) {
    EM_log(LOG_SEVERE, "class 'uana'");
    return declare_builtin_ugen(env, type, uana_ctor)
        .member("UAnaBlob m_blob", uana_offset_blob)
        .method<uana_upmurvo>("UAnaBlob upmurvo()")
        .method("float[] fvals()", [](Murvo_UAna& self) { return self.blobProxy().fvals(); })
        .method("complex[] cvals()", [](Murvo_UAna& self) { return self.blobProxy().cvals(); })
        .method("float fval(int index)",
                [](Murvo_UAna& self, int i) { return element_of(self.blobProxy().fvals(), i); })
        .method("complex cval(int index)",
                [](Murvo_UAna& self, int i) { return element_of(self.blobProxy().cvals(), i); })
        .method("int isUpConnectedTo(UAna right)",
                [](Murvo_UAna& self, Murvo_UAna& right) { return right.is_up_connected_from(self); })
        .end();
}

}  // namespace murvo
