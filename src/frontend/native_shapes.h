// The shapes of native functions, as the type records hold them and the machine calls them.
// Modules do not write these by hand: compiler/binding.h makes them from ordinary C++ functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/numeric.h"

namespace murvo {

class Murvo_Object;
class Murvo_UAna;
class Murvo_UAnaBlobProxy;
class Murvo_UGen;
class Murvo_VM_Shred;

/// One cell of a stack, a variable or an object's data. A complex or polar value takes two.
union Slot {
    uint64_t bits;
    int32_t integer;
    double real;
    Murvo_Object* object;
    Slot* address;
    const void* record;
};

/// Where a native function leaves its result; zeroed before each call. An object is returned without a
/// count: the call takes one before it releases the arguments.
struct Murvo_DL_Return {
    Slot slots[2];
};

// Arguments come in declaration order and are borrowed.
using dl_ctor_fn = void (*)(Murvo_Object* self, const Slot* args, Murvo_VM_Shred* shred);
using dl_dtor_fn = void (*)(Murvo_Object* self, Murvo_VM_Shred* shred);
using dl_mfun_fn = void (*)(Murvo_Object* self, const Slot* args, Murvo_DL_Return* result,
                            Murvo_VM_Shred* shred);
using dl_sfun_fn = void (*)(const Slot* args, Murvo_DL_Return* result, Murvo_VM_Shred* shred);

/// Turns `count` input samples into output samples, the first at time `now`. They do not overlap.
/// Returns whether the output is valid.
using dl_tick_fn = bool (*)(Murvo_UGen* self, const float* in, float* out, size_t count, double now);
using dl_pmsg_fn = bool (*)(Murvo_Object* self, const char* message, const Slot* args, Murvo_VM_Shred* shred);
using dl_tock_fn = bool (*)(Murvo_UAna* self, Murvo_UAnaBlobProxy* blob);
/// Tells a unit generator that the shred which made it has ended.
using dl_orphan_fn = void (*)(Murvo_UGen* self);

/// The address of a native function of any of the shapes above.
using dl_any_fn = void (*)();

}  // namespace murvo
