// The run loop, generated from the lists of instructions and of their fused sequences.
#include <array>

#include "vm/instr/arrays.h"
#include "vm/instr/control.h"
#include "vm/instr/fusion_list.h"
#include "vm/instr/objects.h"
#include "vm/instr/streams.h"
#include "vm/instr/strings.h"
#include "vm/instr/timing.h"

namespace murvo {
namespace {

using namespace instr;
using enum Opcode;

template <Opcode>
struct Class_Of;

#define X(name, effect, shows, ...)                                    \
    struct Murvo_Instr_##name {                                        \
        STEP static Flow step(Registers& r) { return __VA_ARGS__(r); } \
    };                                                                 \
    template <>                                                        \
    struct Class_Of<name> : Murvo_Instr_##name {};
MURVO_INSTRUCTIONS(X)
#undef X

/// Performs instructions in a row, for as long as each falls through to the next.
template <Opcode first, Opcode... rest>
STEP Flow perform(Registers& r) {
    const Flow flow = Class_Of<first>::step(r);
    if (flow != Flow::Next) return flow;
    ++r.ip;
    if constexpr (sizeof...(rest) > 0) return perform<rest...>(r);
    return flow;
}

constexpr size_t kLongestFusion = 5;

struct Fusion {
    template <class... Opcodes>
    constexpr Fusion(Opcodes... members) : opcodes{members...}, length(sizeof...(members)) {}

    std::array<Opcode, kLongestFusion> opcodes;
    size_t length;
};

#define X(...) +1
constexpr size_t kOpcodes = MURVO_INSTRUCTIONS(X);
#undef X

#define F(...) {__VA_ARGS__},
constexpr Fusion kFusions[] = {MURVO_FUSIONS(F)};
#undef F

/// Instructions that differ only in their listing are fused as one.
Opcode same_step(Opcode opcode) {
    switch (opcode) {
    case Reg_Push_Imm2: return Reg_Push_Imm;
    case Reg_Push_Mem2:
    case Reg_Push_Deref: return Reg_Push_Mem;
    case Reg_Push_This: return Reg_Push_Mem_Object;
    case Reg_Pop_Word2: return Reg_Pop_Word;
    case Alloc_Word2: return Alloc_Word;
    case Alloc_Member_Word2: return Alloc_Member_Word;
    case Assign_Primitive2: return Assign_Primitive;
    default: return opcode;
    }
}

#define LABEL_OF(a, b, c, d, e, ...) do_##a##_##b##_##c##_##d##_##e
#define LABEL(...) LABEL_OF(__VA_ARGS__, , , , , )
#define X(name, ...) F(name)

/// Runs a shred. Only this function can name its labels, so it returns them: first the opcodes', then the
/// fusions'. Without a shred it does nothing else.
const void* const* run_loop(Murvo_VM_Shred* shred) {
#define F(...) &&LABEL(__VA_ARGS__),
    static const void* const kEntries[] = {MURVO_INSTRUCTIONS(X) MURVO_FUSIONS(F)};
#undef F
    if (!shred) return kEntries;

    const std::atomic<bool>& interrupt = shred->vm_ref->interrupt();
    Registers r{.shred = shred};
    restore(r);
    goto* r.ip->entry;

    // Each entry ends in a jump of its own, which the processor predicts better than a shared one. A shred
    // cannot run for long without jumping, so that is where it looks for an interrupt.
#define F(...)                                                     \
    LABEL(__VA_ARGS__) : switch (perform<__VA_ARGS__>(r)) {        \
    case Flow::Next: goto* r.ip->entry;                            \
    case Flow::Jump:                                               \
        if (!interrupt.load(std::memory_order_relaxed)) [[likely]] \
            goto* r.ip->entry;                                     \
        [[fallthrough]];                                           \
    case Flow::Stop: goto stop;                                    \
    }
    MURVO_INSTRUCTIONS(X)
    MURVO_FUSIONS(F)
#undef F

stop:
    save(r);
    return kEntries;
}
#undef X

}  // namespace

void interpret(Murvo_VM_Shred& shred) {
    run_loop(&shred);
}

/// Works back from the end, choosing at each instruction the form that leaves the fewest dispatches.
void Murvo_VM_Code::link() {
    const void* const* entries = run_loop(nullptr);
    std::vector<Opcode> steps;
    for (const Murvo_Instr& instruction : instr) steps.push_back(same_step(instruction.opcode));

    std::vector<size_t> dispatches(instr.size() + 1);
    for (size_t i = instr.size(); i-- > 0;) {
        instr[i].entry = entries[static_cast<size_t>(instr[i].opcode)];
        dispatches[i] = 1 + dispatches[i + 1];
        for (const Fusion& fusion : kFusions) {
            if (fusion.opcodes[0] != steps[i]) continue;
            const size_t end = i + fusion.length;
            if (end > instr.size() || dispatches[end] >= dispatches[i]) continue;
            if (!std::equal(steps.begin() + i, steps.begin() + end, fusion.opcodes.begin())) continue;
            instr[i].entry = entries[kOpcodes + (&fusion - kFusions)];
            dispatches[i] = 1 + dispatches[end];
        }
    }
}

void Murvo_Instr::execute(Murvo_VM_Shred& shred) const {
    shred.registers.ip = this;
    switch (opcode) {
#define X(name, ...) \
    case name: perform<name>(shred.registers); break;
        MURVO_INSTRUCTIONS(X)
#undef X
    }
}

}  // namespace murvo
